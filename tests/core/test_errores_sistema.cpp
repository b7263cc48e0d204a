// The system's errors reach the user in Spanish, with the file they concern.
#include <gtest/gtest.h>

#include <filesystem>
#include <system_error>

#include "apoyo/carpeta_temporal.h"
#include "core/comun/texto.h"
#include "platform/errores.h"
#include "platform/plataforma.h"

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
  };
  for (const auto& c : casos) {
    const std::system_error e(std::make_error_code(c.codigo), "write /datos/f3055.dbf");
    EXPECT_EQ(texto::utf8(plataforma::describir(e)), std::string(c.texto) + ": /datos/f3055.dbf");
  }
  // An error without a text of its own still says nothing in English.
  EXPECT_EQ(texto::utf8(plataforma::texto_error(std::error_code(4242, std::generic_category()))),
            "Error del sistema operativo número 4242");
}

TEST(ErroresDelSistema, LosDeLaPlataformaYLosDeFilesystem) {
  prueba::CarpetaTemporal dir;
  const auto falta = dir / "no_esta.dbf";
  try {
    plataforma::Mapa m(falta);
    FAIL() << "abrió un archivo que no existe";
  } catch (const std::system_error& e) {
    EXPECT_EQ(texto::utf8(plataforma::describir(e)), "No existe el archivo o la carpeta: " + falta.string());
  }
  try {
    (void)std::filesystem::file_size(falta);
    FAIL();
  } catch (const std::filesystem::filesystem_error& e) {
    EXPECT_EQ(texto::utf8(plataforma::describir(e)), "No existe el archivo o la carpeta: " + falta.string());
  }
}

}  // namespace
}  // namespace quelvara
