// The system's errors reach the user in Spanish, with the file they concern.
#include <gtest/gtest.h>

#include <filesystem>
#include <system_error>

#ifdef _WIN32
#include <windows.h>
#endif

#include "apoyo/carpeta_temporal.h"
#include "core/comun/texto.h"
#include "platform/errores.h"
#include "platform/plataforma.h"
#include "platform/rutas.h"

namespace quelvara {
namespace {

TEST(ErroresDelSistema, EnCastellanoYConElArchivo) {
  const struct {
    std::errc codigo;
    const char* texto;
  } casos[] = {
      {std::errc::no_space_on_device, "No hay espacio suficiente en el disco"},
      {std::errc::permission_denied, "Permiso denegado"},
      {std::errc::not_a_directory, "Una parte de la ruta no es una carpeta"},
      {std::errc::text_file_busy, "El archivo está en uso por otro programa"},
      {std::errc::no_such_device, "No existe la unidad o la carpeta"},
  };
  for (const auto& c : casos) {
    const std::system_error e(std::make_error_code(c.codigo), "write /datos/f3055.dbf");
    EXPECT_EQ(texto::utf8(plataforma::describir(e)), std::string(c.texto) + ": /datos/f3055.dbf");
  }
  // An error without a text of its own still says nothing in English.
  EXPECT_EQ(texto::utf8(plataforma::texto_error(std::error_code(4242, std::generic_category()))),
            "Error del sistema operativo número 4242");
}

// The file is named as it is, also in a folder whose name has letters of
// ISO 8859-1 and beyond it (those come out as "?", as in every text of the
// program).
TEST(ErroresDelSistema, LosDeLaPlataformaYLosDeFilesystem) {
  prueba::CarpetaTemporal dir;
  const auto carpeta = dir.ruta() / plataforma::ruta_utf8("Begoña € Őrs");
  std::filesystem::create_directories(carpeta);
  const auto falta = carpeta / "no_esta.dbf";
  std::string nombre = plataforma::texto_utf8(falta);
  for (const std::string letra : {"€", "Ő"}) nombre.replace(nombre.find(letra), letra.size(), "?");
  try {
    plataforma::Mapa m(falta);
    FAIL() << "abrió un archivo que no existe";
  } catch (const std::system_error& e) {
    EXPECT_EQ(texto::utf8(plataforma::describir(e)), "No existe el archivo o la carpeta: " + nombre);
  }
  try {
    (void)std::filesystem::file_size(falta);
    FAIL();
  } catch (const std::filesystem::filesystem_error& e) {
    EXPECT_EQ(texto::utf8(plataforma::describir(e)), "No existe el archivo o la carpeta: " + nombre);
  }
}

#ifdef _WIN32
// What Windows says in its own codes (the standard library's errors carry
// them) is told as the platform layer tells it: a file another program holds
// is in use, not a refused permission; a quota reached is a full disk.
TEST(ErroresDelSistema, LosCodigosDeWindows) {
  const struct {
    DWORD codigo;
    const char* texto;
  } casos[] = {
      {ERROR_SHARING_VIOLATION, "El archivo está en uso por otro programa"},
      {ERROR_LOCK_VIOLATION, "El archivo está en uso por otro programa"},
      {ERROR_ACCESS_DENIED, "Permiso denegado"},
      {1295 /* ERROR_DISK_QUOTA_EXCEEDED */, "No hay espacio suficiente en el disco"},
      {ERROR_DISK_FULL, "No hay espacio suficiente en el disco"},
      {ERROR_INVALID_DRIVE, "No existe la unidad o la carpeta"},
      {ERROR_PATH_NOT_FOUND, "No existe el archivo o la carpeta"},
  };
  for (const auto& c : casos) {
    const std::error_code ec(static_cast<int>(c.codigo), std::system_category());
    EXPECT_EQ(texto::utf8(plataforma::texto_error(ec)), c.texto) << c.codigo;
  }
  EXPECT_TRUE(plataforma::es_sin_espacio(std::error_code(1295, std::system_category())));
  EXPECT_FALSE(plataforma::es_sin_espacio(std::error_code(ERROR_SHARING_VIOLATION, std::system_category())));
}

// A file another program opened without sharing it, as the user reads it.
TEST(ErroresDelSistema, ArchivoAbiertoPorOtroPrograma) {
  prueba::CarpetaTemporal dir;
  const auto tabla = dir / "f3055.dbf";
  plataforma::escribir_archivo(tabla, "datos");
  HANDLE ajeno = CreateFileW(tabla.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(ajeno, INVALID_HANDLE_VALUE);
  try {
    plataforma::Escritura w(tabla, false);
    ADD_FAILURE() << "abrió un archivo que otro programa no comparte";
  } catch (const std::system_error& e) {
    EXPECT_EQ(texto::utf8(plataforma::describir(e)), "El archivo está en uso por otro programa: " + tabla.string());
  }
  CloseHandle(ajeno);
}
#endif

}  // namespace
}  // namespace quelvara
