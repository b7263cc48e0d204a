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
#else
#include <windows.h>

#include <cstring>
#include <vector>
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
#ifdef _WIN32
  const std::string exigido = "en Propiedades > Seguridad, solo su usuario, SYSTEM y Administradores";
#else
  const std::string exigido = "permisos 600";
#endif
  EXPECT_EQ(quelvara::texto::utf8(problema), "El archivo " + (dir / "quelvara.conf").string() +
                                                 " debe ser legible solo por su dueño (" + exigido + ").");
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
      "",
      "clavecifrado=\n",
      "clavecifrado\n",
      "clave=qwertyui\n",
      "#clavecifrado=qwertyui\n",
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

#ifdef _WIN32
// The settings file's access list as Windows keeps it (built in memory: wine
// keeps no list set on a file). What counts is who may read or change it:
// every kind of entry that grants is examined; entries that grant nothing of
// the contents, denials and entries for what is created inside do not count.
namespace {

std::vector<BYTE> sid_conocido(WELL_KNOWN_SID_TYPE tipo) {
  std::vector<BYTE> s(SECURITY_MAX_SID_SIZE);
  DWORD n = static_cast<DWORD>(s.size());
  EXPECT_TRUE(CreateWellKnownSid(tipo, nullptr, s.data(), &n));
  s.resize(n);
  return s;
}

std::vector<BYTE> sid_del_usuario() {
  HANDLE token = nullptr;
  EXPECT_TRUE(OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token));
  DWORD largo = 0;
  GetTokenInformation(token, TokenUser, nullptr, 0, &largo);
  std::vector<BYTE> buf(largo);
  EXPECT_TRUE(GetTokenInformation(token, TokenUser, buf.data(), largo, &largo));
  CloseHandle(token);
  PSID s = reinterpret_cast<TOKEN_USER*>(buf.data())->User.Sid;
  return std::vector<BYTE>(static_cast<BYTE*>(s), static_cast<BYTE*>(s) + GetLengthSid(s));
}

struct Entrada {
  BYTE tipo;
  BYTE banderas;
  ACCESS_MASK derechos;
  std::vector<BYTE> sid;
};

// The bytes of an ACE: header, mask, for the object kinds their flags and
// one object type, then the SID.
std::vector<BYTE> ace(const Entrada& e) {
  const bool objeto = e.tipo == ACCESS_ALLOWED_OBJECT_ACE_TYPE || e.tipo == ACCESS_ALLOWED_CALLBACK_OBJECT_ACE_TYPE;
  std::vector<BYTE> b(sizeof(ACE_HEADER) + sizeof(ACCESS_MASK));
  if (objeto) {
    const DWORD flags = ACE_OBJECT_TYPE_PRESENT;
    b.insert(b.end(), reinterpret_cast<const BYTE*>(&flags), reinterpret_cast<const BYTE*>(&flags) + sizeof flags);
    b.insert(b.end(), sizeof(GUID), BYTE{0x5a});
  }
  b.insert(b.end(), e.sid.begin(), e.sid.end());
  ACE_HEADER cab{e.tipo, e.banderas, static_cast<WORD>(b.size())};
  std::memcpy(b.data(), &cab, sizeof cab);
  std::memcpy(b.data() + sizeof cab, &e.derechos, sizeof e.derechos);
  return b;
}

bool lista_admitida(const std::vector<Entrada>& entradas) {
  std::vector<BYTE> acl(4096);
  EXPECT_TRUE(InitializeAcl(reinterpret_cast<ACL*>(acl.data()), static_cast<DWORD>(acl.size()), ACL_REVISION_DS));
  for (const Entrada& e : entradas) {
    std::vector<BYTE> a = ace(e);
    EXPECT_TRUE(AddAce(reinterpret_cast<ACL*>(acl.data()), ACL_REVISION_DS, MAXDWORD, a.data(),
                       static_cast<DWORD>(a.size())));
  }
  return quelvara::plataforma::lista_solo_del_usuario(acl.data());
}

}  // namespace

TEST(ListaDeAccesoWindows, SoloElUsuarioSystemYAdministradoresPuedenLeerla) {
  const auto yo = sid_del_usuario();
  const auto sistema = sid_conocido(WinLocalSystemSid);
  const auto admins = sid_conocido(WinBuiltinAdministratorsSid);
  const auto todos = sid_conocido(WinWorldSid);
  const auto usuarios = sid_conocido(WinBuiltinUsersSid);
  const std::vector<Entrada> propia = {{ACCESS_ALLOWED_ACE_TYPE, 0, FILE_ALL_ACCESS, yo},
                                       {ACCESS_ALLOWED_ACE_TYPE, 0, FILE_ALL_ACCESS, sistema},
                                       {ACCESS_ALLOWED_ACE_TYPE, 0, FILE_ALL_ACCESS, admins}};
  const struct {
    const char* que;
    Entrada extra;
    bool admitida;
  } casos[] = {
      {"esperar y leer la lista, a todos", {ACCESS_ALLOWED_ACE_TYPE, 0, SYNCHRONIZE | READ_CONTROL, todos}, true},
      {"leer, a todos", {ACCESS_ALLOWED_ACE_TYPE, 0, FILE_GENERIC_READ, todos}, false},
      {"leer los datos, condicional", {ACCESS_ALLOWED_CALLBACK_ACE_TYPE, 0, FILE_READ_DATA, usuarios}, false},
      {"leer, de objeto", {ACCESS_ALLOWED_OBJECT_ACE_TYPE, 0, GENERIC_READ, todos}, false},
      {"leer, condicional de objeto", {ACCESS_ALLOWED_CALLBACK_OBJECT_ACE_TYPE, 0, FILE_READ_DATA, todos}, false},
      {"cambiar la lista, a todos", {ACCESS_ALLOWED_ACE_TYPE, 0, WRITE_DAC, todos}, false},
      {"escribir, a los usuarios", {ACCESS_ALLOWED_ACE_TYPE, 0, FILE_WRITE_DATA, usuarios}, false},
      {"leer, solo para lo que se cree dentro", {ACCESS_ALLOWED_ACE_TYPE, INHERIT_ONLY_ACE, GENERIC_ALL, todos}, true},
      {"leer, negado a todos", {ACCESS_DENIED_ACE_TYPE, 0, FILE_GENERIC_READ, todos}, true},
      {"una entrada compuesta", {ACCESS_ALLOWED_COMPOUND_ACE_TYPE, 0, FILE_READ_DATA, todos}, false},
  };
  EXPECT_TRUE(lista_admitida(propia));
  for (const auto& c : casos) {
    std::vector<Entrada> lista = propia;
    lista.push_back(c.extra);
    EXPECT_EQ(lista_admitida(lista), c.admitida) << c.que;
  }
  EXPECT_FALSE(quelvara::plataforma::lista_solo_del_usuario(nullptr));  // no list: everyone may

  // The owner: the user, or the Administrators (an installer run with their rights).
  EXPECT_TRUE(quelvara::plataforma::duenio_admitido(yo.data()));
  EXPECT_TRUE(quelvara::plataforma::duenio_admitido(admins.data()));
  EXPECT_FALSE(quelvara::plataforma::duenio_admitido(usuarios.data()));
  EXPECT_FALSE(quelvara::plataforma::duenio_admitido(todos.data()));
}
#endif
