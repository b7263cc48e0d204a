// The pass phrase setting: environment variable first, then the owner-only
// settings file of the installation folder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>

#include "apoyo/carpeta_temporal.h"
#include "apoyo/entorno.h"
#include "apoyo/permisos.h"
#include "core/app/configuracion.h"
#include "core/comun/texto.h"
#include "platform/propietario.h"

#ifndef _WIN32
#include <unistd.h>
#endif

using quelvara::leer_clavecifrado;
namespace fs = std::filesystem;

namespace {

class Configuracion : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const char* v = std::getenv(quelvara::variable_clavecifrado)) previa_ = v;
    quelvara::prueba::quitar_variable(quelvara::variable_clavecifrado);
#ifdef _WIN32
    // Wine derives a file's access list from its POSIX mode and does not
    // keep one that is set: there the owner-only file cannot be made.
    const fs::path prueba = dir / "acceso.conf";
    { std::ofstream(prueba) << "x"; }
    if (!quelvara::prueba::solo_para_el_duenio(prueba) || !quelvara::plataforma::solo_del_propietario(prueba))
      GTEST_SKIP() << "este sistema no guarda la lista de acceso de un archivo";
#endif
  }
  void TearDown() override {
    if (previa_) quelvara::prueba::fijar_variable(quelvara::variable_clavecifrado, *previa_);
    else quelvara::prueba::quitar_variable(quelvara::variable_clavecifrado);
  }

  void variable(const std::string& valor) { quelvara::prueba::fijar_variable(quelvara::variable_clavecifrado, valor); }

  fs::path escribir(const std::string& contenido, fs::perms permisos = fs::perms::owner_read | fs::perms::owner_write,
                    const fs::path& carpeta = {}) {
    const fs::path archivo = (carpeta.empty() ? dir.ruta() : carpeta) / "quelvara.conf";
    { std::ofstream(archivo, std::ios::binary) << contenido; }
#ifdef _WIN32
    // Windows keeps who may use a file in its access list: a file meant for
    // the owner alone gets a list with the owner alone; any other keeps the
    // list it inherits, which lets others in.
    if ((permisos & (fs::perms::group_all | fs::perms::others_all)) == fs::perms::none) {
      EXPECT_TRUE(quelvara::prueba::solo_para_el_duenio(archivo));
    }
#else
    fs::permissions(archivo, permisos);
#endif
    return archivo;
  }

  quelvara::prueba::CarpetaTemporal dir;

 private:
  std::optional<std::string> previa_;
};

}  // namespace

TEST_F(Configuracion, LaVariableDeEntornoGana) {
  escribir("clavecifrado=archivoo\n");
  variable("variable");
  EXPECT_EQ(leer_clavecifrado(dir.ruta()), "variable");
  // An empty variable counts as not set.
  variable("");
  EXPECT_EQ(leer_clavecifrado(dir.ruta()), "archivoo");
}

TEST_F(Configuracion, LeeElArchivoDeLaInstalacion) {
  // As scripts/run writes it, and as an editor may leave it.
  escribir("clavecifrado=qwertyui\n");
  EXPECT_EQ(leer_clavecifrado(dir.ruta()), "qwertyui");
  escribir("# frase del cifrado\r\n\r\notra=1\r\n  clavecifrado = zxcvbnma  \r\n");
  EXPECT_EQ(leer_clavecifrado(dir.ruta()), "zxcvbnma");
  escribir("clavecifrado=qwertyui");  // no final end of line
  EXPECT_EQ(leer_clavecifrado(dir.ruta()), "qwertyui");
}

TEST_F(Configuracion, ArchivoAbiertoAOtrosSeRechaza) {
  using fs::perms;
  const perms propio = perms::owner_read | perms::owner_write;
  for (perms extra : {perms::group_read, perms::group_write, perms::others_read, perms::others_exec}) {
    escribir("clavecifrado=qwertyui\n", propio | extra);
    EXPECT_FALSE(leer_clavecifrado(dir.ruta())) << static_cast<int>(extra);
  }
  // The refusal says what is wrong with the file, not that the cipher is missing.
  std::string problema;
  escribir("clavecifrado=qwertyui\n", propio | perms::group_read);
  EXPECT_FALSE(leer_clavecifrado(dir.ruta(), &problema));
  EXPECT_EQ(quelvara::texto::utf8(problema),
            "El archivo " + (dir / "quelvara.conf").string() + " debe ser legible solo por su dueño (permisos 600).");
  escribir("clavecifrado=qwertyui\n", perms::owner_read);
  EXPECT_EQ(leer_clavecifrado(dir.ruta(), &problema), "qwertyui");
  EXPECT_EQ(problema, "");
  // A malformed value is not a problem of the file's permissions.
  escribir("clavecifrado=qwerty\n");
  EXPECT_FALSE(leer_clavecifrado(dir.ruta(), &problema));
  EXPECT_EQ(problema, "");
}

TEST_F(Configuracion, ArchivoDeOtroUsuarioSeRechaza) {
#ifdef _WIN32
  GTEST_SKIP() << "changing a file's owner needs POSIX";
#else
  if (geteuid() != 0) GTEST_SKIP() << "changing a file's owner needs root";
  const fs::path archivo = escribir("clavecifrado=qwertyui\n");
  ASSERT_EQ(chown(archivo.c_str(), geteuid() + 4242, static_cast<gid_t>(-1)), 0);
  std::string problema;
  EXPECT_FALSE(leer_clavecifrado(dir.ruta(), &problema));
  EXPECT_EQ(quelvara::texto::utf8(problema),
            "El archivo " + archivo.string() + " debe pertenecer al usuario que ejecuta la aplicación.");
#endif
}

TEST_F(Configuracion, ValoresMalFormadosNoDanNada) {
  const std::string malos[] = {"qwertyu", "qwertyuio", "Qwertyui", "qwerty1i", "qwer tyu", "qwert\xE1ui", "qwertyu\t"};
  for (const auto& v : malos) {
    // A wrong variable is not replaced by a good file.
    escribir("clavecifrado=asdfghjk\n");
    variable(v);
    EXPECT_FALSE(leer_clavecifrado(dir.ruta())) << "variable " << v.size();
    quelvara::prueba::quitar_variable(quelvara::variable_clavecifrado);
    escribir("clavecifrado=" + v + "\n");
    EXPECT_FALSE(leer_clavecifrado(dir.ruta())) << "archivo " << v.size();
  }
  const std::string archivos[] = {
      "", "clavecifrado=\n", "clavecifrado\n", "clave=qwertyui\n", "#clavecifrado=qwertyui\n",
      "clavecifrado=qwertyui\nclavecifrado=asdfghjk\n",  // two values: which one is unknown
  };
  for (const auto& a : archivos) {
    escribir(a);
    EXPECT_FALSE(leer_clavecifrado(dir.ruta())) << a;
  }
}

TEST_F(Configuracion, SinArchivoNoHayFrase) {
  EXPECT_FALSE(leer_clavecifrado(dir.ruta()));
  // The data folder is not the installation folder.
  fs::create_directories(dir / "datos");
  escribir("clavecifrado=qwertyui\n", fs::perms::owner_read | fs::perms::owner_write, dir / "datos");
  EXPECT_FALSE(leer_clavecifrado(dir.ruta()));
}
