// The presentation folder: the base folder found in the program's path, the
// volume named in the message, and the cleaning of the folder of the day,
// which must never reach outside it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <string>

#include "apoyo/carpeta_temporal.h"
#include "apoyo/registros.h"
#include "core/presentacion/carpeta.h"

namespace quelvara {
namespace {

namespace fs = std::filesystem;
using presentacion::carpeta_base;

TEST(CarpetaBase, HastaLaPrimeraCarpetaDeInstalacionEnCualquierCaso) {
  struct Caso {
    std::string ruta;
    std::optional<std::string> base;
  } casos[] = {
      {"D:\\Aplicaciones\\Quelvara_nordo\\programa", "D:\\Aplicaciones\\Quelvara_nordo"},
      {"d:\\aplicaciones\\QUELVARA_NORDO\\programa.exe", "d:\\aplicaciones\\QUELVARA_NORDO"},
      {"C:\\quelvara_nordo\\bin\\Quelvara_nordo\\q.exe", "C:\\quelvara_nordo"},
      {"C:\\Quelvara_nordo", "C:\\Quelvara_nordo"},
      {"/opt/Quelvara_Nordo/bin/quelvara", "/opt/Quelvara_Nordo"},
      {"/home/ana/quelvara_nordo/quelvara", "/home/ana/quelvara_nordo"},
      {"C:/Programas/Quelvara_nordo/bin/q.exe", "C:/Programas/Quelvara_nordo"},
      // The name must be a whole folder name, not part of one.
      {"D:\\Aplicaciones\\Quelvara_nordo2\\programa", std::nullopt},
      {"/opt/viejo_Quelvara_nordo/quelvara", std::nullopt},
      {"D:\\Aplicaciones\\Quelvara\\programa", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : casos) EXPECT_EQ(carpeta_base(c.ruta), c.base) << c.ruta;
}

TEST(CarpetaBase, LaUnidadEsLaLetraOLaCarpetaEntera) {
  EXPECT_EQ(presentacion::unidad("D:\\Aplicaciones\\Quelvara_nordo"), "D:");
  EXPECT_EQ(presentacion::unidad("c:/Quelvara_nordo"), "c:");
  EXPECT_EQ(presentacion::unidad("/opt/Quelvara_nordo"), "/opt/Quelvara_nordo");
  EXPECT_EQ(presentacion::unidad("\\\\servidor\\Quelvara_nordo"), "\\\\servidor\\Quelvara_nordo");
}

TEST(CarpetaBase, FechaDeLaCarpeta) {
  std::tm t{};
  t.tm_year = 2026 - 1900;
  t.tm_mon = 0;
  t.tm_mday = 5;
  EXPECT_EQ(presentacion::fecha_carpeta(t), "20260105");
  EXPECT_EQ(presentacion::fecha_de_hoy().size(), 8u);
}

void archivo(const fs::path& p, const std::string& contenido = "x") {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << contenido;
}

class CarpetaDelDia : public ::testing::Test {
 protected:
  prueba::CarpetaTemporal dir;
  fs::path base = dir / "Quelvara_nordo";
  fs::path dia = base / "present" / "20261222";
  fs::path afuera = dir / "afuera";

  void SetUp() override {
    archivo(afuera / "importante.txt", "no tocar");
    archivo(afuera / "sub" / "hondo.txt", "tampoco");
  }
  void afuera_intacto() {
    EXPECT_EQ(prueba::leer_archivo(afuera / "importante.txt"), "no tocar");
    EXPECT_EQ(prueba::leer_archivo(afuera / "sub" / "hondo.txt"), "tampoco");
  }
};

TEST_F(CarpetaDelDia, SeCreaConPresentCuandoFalta) {
  fs::path r = presentacion::carpeta_del_dia(base, "20261222");
  EXPECT_EQ(r, dia);
  EXPECT_TRUE(fs::is_directory(dia));
  EXPECT_TRUE(fs::is_empty(dia));
}

TEST_F(CarpetaDelDia, LaSegundaVezBorraArchivosYCarpetasDiskPeroNoLasDemas) {
  archivo(dia / "p2929.txt");
  archivo(dia / "p3055.txt");
  archivo(dia / "nota.doc");
  archivo(dia / "DISK1DE2" / "p3055.txt");
  archivo(dia / "disk2de2" / "p9999.txt");
  archivo(dia / "Disk3" / "sub" / "mas" / "hondo.txt");  // folders inside a DISK folder go too
  archivo(dia / "otros" / "guardado.txt");
  archivo(dia / "otros" / "DISK9" / "queda.txt");  // only entries directly in the folder count
  fs::create_directories(dia / "vacia");
  // Read-only files go too (Windows refuses to remove them as they are).
  for (const fs::path& p : {dia / "p3055.txt", dia / "disk2de2" / "p9999.txt"})
    fs::permissions(p, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);

  EXPECT_EQ(presentacion::carpeta_del_dia(base, "20261222"), dia);
  EXPECT_TRUE(fs::exists(dia / "nota.doc")) << "finding the folder cleans nothing";
  presentacion::limpiar_carpeta_del_dia(dia, {"p2929.txt"});

  std::set<std::string> quedan;
  for (const auto& e : fs::directory_iterator(dia)) quedan.insert(e.path().filename().string());
  // The new file written before the cleaning stays; what an earlier run left goes.
  EXPECT_EQ(quedan, (std::set<std::string>{"otros", "vacia", "p2929.txt"}));
  EXPECT_EQ(prueba::leer_archivo(dia / "otros" / "guardado.txt"), "x");
  EXPECT_TRUE(fs::exists(dia / "otros" / "DISK9" / "queda.txt"));
}

TEST_F(CarpetaDelDia, LosEnlacesSeQuitanComoEnlacesSinSeguirlos) {
  fs::create_directories(dia);
  std::error_code ec;
  fs::create_directory_symlink(afuera, dia / "DISK1DE2", ec);  // a DISK link to a folder outside
  if (ec) GTEST_SKIP() << "este sistema no deja crear enlaces simbólicos";
  fs::create_symlink(afuera / "importante.txt", dia / "diskarch");   // a DISK link to a file outside
  fs::create_symlink(afuera / "importante.txt", dia / "p2929.txt");  // a file link
  fs::create_symlink(dir / "no_existe", dia / "roto");               // a broken link
  fs::create_directory_symlink(afuera / "sub", dia / "otros");       // a link to a folder, not DISK
  fs::create_directories(dia / "DISK2");
  fs::create_directory_symlink(afuera, dia / "DISK2" / "adentro");  // a link inside a DISK folder
  fs::create_symlink(afuera / "importante.txt", dia / "DISK2" / "arch");

  presentacion::limpiar_carpeta_del_dia(dia);

  afuera_intacto();
  EXPECT_TRUE(fs::exists(afuera / "sub"));
  for (const char* n : {"DISK1DE2", "diskarch", "p2929.txt", "roto", "DISK2"})
    EXPECT_FALSE(fs::exists(fs::symlink_status(dia / n))) << n;
  EXPECT_TRUE(fs::is_symlink(dia / "otros"));
}

}  // namespace
}  // namespace quelvara
