// Backup files: the batch layout of a form table, and the free-space check.
#include <gtest/gtest.h>

#include <filesystem>

#include "apoyo/carpeta_temporal.h"
#include "apoyo/registros.h"
#include "core/carga/respaldo.h"
#include "core/datos/esquemas.h"
#include "core/tabla/tabla.h"

namespace quelvara {
namespace {

using datos::Formula;
using prueba::CarpetaTemporal;

TEST(Respaldo, VolumenDeLaRutaElegida) {
  struct Caso {
    const char* ruta;
    bool windows;
    const char* volumen;
  } casos[] = {
      {"C:\\Lotes\\BKF3055.TXT", true, "C:\\"},
      {"d:/copias/BKF2929.TXT", true, "d:\\"},
      {"/media/usb/copias/BKF9999.TXT", false, "/media/usb/copias"},
      {"BKF3055.TXT", false, "."},
      {"BKF3055.TXT", true, "."},  // no drive letter: the file's own folder
  };
  for (const auto& c : casos) EXPECT_EQ(carga::volumen_de(c.ruta, c.windows).string(), c.volumen) << c.ruta;
}

TEST(Respaldo, EspacioLibreDelVolumen) {
  CarpetaTemporal dir;
  EXPECT_TRUE(carga::hay_espacio(dir / "BKF3055.TXT", 10, 331));
  // A folder that does not exist yet counts on the volume that would hold it.
  EXPECT_TRUE(carga::hay_espacio(dir.ruta() / "nueva" / "BKF3055.TXT", 10, 331));
  EXPECT_FALSE(carga::hay_espacio(dir / "BKF3055.TXT", 4000000000ull, 1ull << 40));
  // A volume with no free bytes has no room even for one record.
  if (std::filesystem::exists("/proc/self")) {
    EXPECT_FALSE(carga::hay_espacio("/proc/BKF3055.TXT", 1, 331));
  }
}

// A f2929 table with three records stored out of reference order, the
// second marked deleted, each with its impafor.
std::unique_ptr<tabla::Tabla> tabla_2929(const CarpetaTemporal& dir) {
  auto t = tabla::Tabla::crear(dir / "f2929.dbf", datos::esquema_f2929());
  for (int refer : {30, 10, 20}) {
    auto campos = prueba::registro_2929(refer).campos;
    campos.push_back("00000000200");
    t->agregar(campos);
  }
  t->marcar_borrado(2);
  return t;
}

TEST(Respaldo, LineasDelLoteEnElOrdenActualSinBorradosNiImpafor) {
  CarpetaTemporal dir;
  auto t = tabla_2929(dir);
  const auto& f = datos::formulario(Formula::F2929);
  auto destino = dir / "BKF2929.TXT";
  prueba::escribir_lote(destino, {"contenido anterior"});

  t->fijar_orden("refmonsit");
  EXPECT_EQ(carga::escribir_respaldo(*t, f, destino), 2u);
  std::string esperado = prueba::registro_2929(20).linea() + "\r\n" + prueba::registro_2929(30).linea() + "\r\n";
  EXPECT_EQ(prueba::leer_archivo(destino), esperado);
  for (const auto& l : prueba::leer_lineas(destino)) EXPECT_EQ(l.size(), 224u);

  t->fijar_orden("");
  carga::escribir_respaldo(*t, f, destino);
  EXPECT_EQ(prueba::leer_lineas(destino),
            (std::vector<std::string>{prueba::registro_2929(30).linea(), prueba::registro_2929(20).linea()}));

  // Only the backup itself is left in the folder: no temporary file.
  int archivos = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir.ruta()))
    if (e.path().filename().string().rfind("BKF", 0) == 0) ++archivos;
  EXPECT_EQ(archivos, 1);
}

TEST(Respaldo, UnaFallaNoDejaArchivoAMedias) {
  CarpetaTemporal dir;
  auto t = tabla_2929(dir);
  const auto& f = datos::formulario(Formula::F2929);
  // The chosen name is a folder: the rename of the finished file fails.
  auto destino = dir / "BKF2929.TXT";
  std::filesystem::create_directory(destino);
  EXPECT_THROW(carga::escribir_respaldo(*t, f, destino), std::system_error);
  EXPECT_TRUE(std::filesystem::is_directory(destino));
  EXPECT_FALSE(std::filesystem::exists(dir / "BKF2929.TXT.tmp"));

  EXPECT_THROW(carga::escribir_respaldo(*t, f, dir.ruta() / "no_existe" / "BKF2929.TXT"), std::system_error);
  EXPECT_FALSE(std::filesystem::exists(dir.ruta() / "no_existe"));
}

}  // namespace
}  // namespace quelvara
