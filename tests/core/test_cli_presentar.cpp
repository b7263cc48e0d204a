// quelvara-cli presentar end to end: the files it writes compared byte for
// byte with lines laid out by hand and with what the application writes from
// the same batch files; the error rows of failed imports; wrong calls.
#include <fstream>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#endif

#include "apoyo/cli.h"
#include "apoyo/instalacion.h"
#include "core/comun/texto.h"

namespace quelvara {
namespace {

namespace fs = std::filesystem;
using datos::Formula;

using prueba::Corrida;

Corrida correr(const std::vector<std::string>& args, const fs::path& carpeta) {
  return prueba::correr_cli(args, carpeta);
}

// All text fields already in upper case, so that the stored record is the
// batch line as read.
prueba::Registro mayusculas(prueba::Registro r) {
  for (auto& c : r.campos) c = texto::mayusculas(c);
  return r;
}

const std::string kSello =
    "00123"
    "20260101"
    "20261231";
const std::string kVersion = "2.00      ";

class CliPresentar : public ::testing::Test {
 protected:
  prueba::CarpetaTemporal dir;

  fs::path lote(const std::string& nombre, const std::vector<prueba::Registro>& rs) {
    prueba::escribir_lote(dir / nombre, rs);
    return dir / nombre;
  }

  std::vector<std::string> pedido(const fs::path& salida, const std::vector<std::string>& archivos) {
    std::vector<std::string> a = {"presentar", "--entidad", "123", "--desde", "20260101", "--hasta", "20261231"};
    a.insert(a.end(), archivos.begin(), archivos.end());
    a.push_back("--salida");
    a.push_back(salida.string());
    return a;
  }
};

TEST_F(CliPresentar, EscribeLasLineasSelladasEnElOrdenGuardado) {
  // The import stores records in reference order, whatever the file's order.
  auto a1 = mayusculas(prueba::registro_2929(1));
  auto a2 = mayusculas(prueba::registro_2929(2)).con(14, "00000000301");
  auto b1 = mayusculas(prueba::registro_3055(1, 'P'));
  auto b2 = mayusculas(prueba::registro_3055(2)).con(27, "30500010912").con(28, "A");
  auto c1 = prueba::registro_9999(3, 1, "CASA QUINTA");
  auto c2 = prueba::registro_9999(3, 2, "CON PILETA");
  const fs::path salida = dir / "nueva" / "salida";  // created when missing

  Corrida r = correr(pedido(salida, {"--f2929", lote("a.txt", {a2, a1}).string(), "--f3055",
                                     lote("b.txt", {b2, b1}).string(), "--f9999", lote("c.txt", {c2, c1}).string()}),
                     dir.ruta());
  ASSERT_EQ(r.estado, 0) << r.salida << r.errores;
  EXPECT_EQ(r.salida, "");

  const std::string blancos(12, ' ');
  EXPECT_EQ(prueba::leer_archivo(salida / "p2929.txt"),
            kSello + a1.linea() + blancos + "00000000200" + kVersion + "\r\n" +      // 300 / 1.50
                kSello + a2.linea() + blancos + "00000000201" + kVersion + "\r\n");  // 301 / 1.50 = 200.67
  EXPECT_EQ(prueba::leer_archivo(salida / "p3055.txt"),
            kSello + b1.linea() + "00000000006" + kVersion + "\r\n" +  // 7 / 1.25 = 5.6
                kSello + b2.linea() + "00000000006" + kVersion + "\r\n");
  EXPECT_EQ(prueba::leer_archivo(salida / "p9999.txt"),
            kSello + c1.linea() + kVersion + "\r\n" + kSello + c2.linea() + kVersion + "\r\n");
  for (const char* temporal : {"p2929.txt.tmp", "p3055.txt.tmp"}) EXPECT_FALSE(fs::exists(salida / temporal));

  // A second run replaces the files; a form without a file gives an empty one.
  r = correr(pedido(salida, {"--f9999", (dir / "c.txt").string()}), dir.ruta());
  ASSERT_EQ(r.estado, 0) << r.errores;
  EXPECT_EQ(prueba::leer_archivo(salida / "p2929.txt"), "");
  EXPECT_EQ(prueba::leer_archivo(salida / "p3055.txt"), "");
  EXPECT_EQ(prueba::leer_lineas(salida / "p9999.txt").size(), 2u);
}

TEST_F(CliPresentar, LosMismosBytesQueLaAplicacion) {
  std::vector<prueba::Registro> a, b, c;
  for (int i : {5, 3, 9, 1}) a.push_back(prueba::registro_2929(i, i % 2 ? 'G' : 'T'));
  for (int i : {4, 2, 7}) b.push_back(prueba::registro_3055(i, "HPN"[i % 3]));
  c = {prueba::registro_9999(8, 1, texto::latin1("terreno en Córdoba (lote 4)")), prueba::registro_9999(2)};
  const fs::path la = lote("a.txt", a), lb = lote("b.txt", b), lc = lote("c.txt", c);

  Corrida r = correr(pedido(dir / "cli", {"--f2929", la.string(), "--f3055", lb.string(), "--f9999", lc.string()}),
                     dir.ruta());
  ASSERT_EQ(r.estado, 0) << r.salida << r.errores;

  prueba::Instalacion inst;
  inst.oapp->codent = "00123";
  inst.oapp->espacio_libre = [](const fs::path&) { return uint64_t{1} << 40; };
  inst.importar(&pramel::valida_lote2929, la);
  inst.importar(&pramel::valida_lote3055, lb);
  inst.importar(&pramel::valida_lote9999, lc);
  ASSERT_EQ(inst.mensajes_de("Lote valido.").size(), 3u);
  inst.oapp->genera_presentacion('R');
  const fs::path present = fs::absolute(inst.dir.ruta()) / "present";
  ASSERT_TRUE(fs::is_directory(present));
  const fs::path dia = fs::directory_iterator(present)->path();
  for (const char* n : {"p2929.txt", "p3055.txt", "p9999.txt"}) {
    const std::string app = prueba::leer_archivo(dia / n);
    EXPECT_FALSE(app.empty()) << n;
    EXPECT_EQ(prueba::leer_archivo(dir / "cli" / n), app) << n;
  }
}

TEST_F(CliPresentar, ConErroresDeLoteMuestraLasFilasYNoEscribeNada) {
  auto a = mayusculas(prueba::registro_2929(1));
  auto b = prueba::registro_3055(2);
  const fs::path la = lote("a.txt", {a, a});                                    // a duplicate of the record stored
  const fs::path lb = lote("b.txt", {b, prueba::registro_3055(3).con(7, "")});  // a blank name
  const fs::path lc = lote("c.txt", {prueba::registro_9999(1)});
  const fs::path salida = dir / "salida";

  Corrida r = correr(pedido(salida, {"--f9999", lc.string(), "--f3055", lb.string(), "--f2929", la.string()}),
                     dir.ruta());
  EXPECT_EQ(r.estado, 1) << r.errores;
  EXPECT_FALSE(fs::exists(salida));

  // The rows of each form with errors, 2929 first, as `validar` gives them.
  std::string esperado;
  for (const auto& [formula, archivo] : {std::pair{"2929", la}, std::pair{"3055", lb}}) {
    Corrida v = correr({"validar", "--formula", formula, "--hasta", "20261231", archivo.string()}, dir.ruta());
    EXPECT_EQ(v.estado, 1);
    esperado += v.salida;
  }
  EXPECT_EQ(r.salida, esperado);
  EXPECT_EQ(r.salida.rfind("2929\t2\t0\tRegistro duplicado.   Nro. Ref. 000001\n", 0), 0u) << r.salida;
  EXPECT_NE(r.salida.find("\n3055\t2\t7\t"), std::string::npos) << r.salida;
}

// A batch that imports cleanly but fails the presentation check (a
// description that the import's cleaning leaves blank): the check's rows, and
// nothing written, not even the output folders, although the writing began
// while the check ran.
TEST_F(CliPresentar, ConErroresDePresentacionMuestraLasFilasYNoEscribeNada) {
  const fs::path la = lote("a.txt", {mayusculas(prueba::registro_2929(1))});
  const fs::path lc = lote("c.txt", {prueba::registro_9999(1, 1, "CASA"), prueba::registro_9999(2, 1, "#@#")});
  const fs::path salida = dir / "nueva" / "salida";
  Corrida r = correr(pedido(salida, {"--f2929", la.string(), "--f9999", lc.string()}), dir.ruta());
  EXPECT_EQ(r.estado, 1) << r.salida << r.errores;
  EXPECT_EQ(r.salida.rfind("9999\t2\t7\tDescripción no informado.", 0), 0u) << r.salida;
  EXPECT_FALSE(fs::exists(dir / "nueva"));
}

// An output folder that cannot be made (a file stands where a folder goes):
// status 2, the reason in Spanish with the path, and the file untouched.
TEST_F(CliPresentar, CarpetaDeSalidaImposibleLoDiceEnCastellano) {
  const fs::path la = lote("a.txt", {mayusculas(prueba::registro_2929(1))});
  std::ofstream(dir / "ocupado", std::ios::binary) << "no es una carpeta";
  Corrida r = correr(pedido(dir / "ocupado" / "salida", {"--f2929", la.string()}), dir.ruta());
  EXPECT_EQ(r.estado, 2) << r.errores;
  EXPECT_EQ(r.errores.rfind("quelvara-cli presentar: no se pudieron escribir los archivos en ", 0), 0u) << r.errores;
  EXPECT_NE(r.errores.find("ocupado"), std::string::npos) << r.errores;
  for (const char* ingles : {"filesystem error", "Not a directory", "cannot create"})
    EXPECT_EQ(r.errores.find(ingles), std::string::npos) << r.errores;
  EXPECT_EQ(prueba::leer_archivo(dir / "ocupado"), "no es una carpeta");

#ifdef _WIN32
  // A drive that does not exist is said to be missing, not a name too long.
  const DWORD unidades = GetLogicalDrives();
  char letra = 0;
  for (char l = 'Z'; l >= 'D' && !letra; --l)
    if (!(unidades & (1u << (l - 'A')))) letra = l;
  ASSERT_NE(letra, 0) << "no queda una letra de unidad libre";
  const std::string salida = std::string(1, letra) + ":\\salida";
  r = correr(pedido(salida, {"--f2929", la.string()}), dir.ruta());
  EXPECT_EQ(r.estado, 2) << r.errores;
  EXPECT_NE(r.errores.find("No existe la unidad o la carpeta: " + salida), std::string::npos) << r.errores;
#endif
}

// A batch file whose name begins with a dash, a "--" among the options.
TEST_F(CliPresentar, ArchivoQueEmpiezaConGuion) {
  lote("-a.txt", {mayusculas(prueba::registro_2929(1))});
  const fs::path antes = fs::current_path();
  fs::current_path(dir.ruta());
  const Corrida r = correr(pedido(dir / "salida", {"--", "--f2929", "-a.txt"}), dir.ruta());
  fs::current_path(antes);
  EXPECT_EQ(r.estado, 0) << r.errores;
  EXPECT_EQ(prueba::leer_archivo(dir / "salida" / "p2929.txt").size(), 280u);
}

#ifndef _WIN32
// A refusal of the system other than a denied access (EPERM: an immutable
// folder) is told in Spanish as the failure to write it is, not as an
// unexpected error.
TEST_F(CliPresentar, OperacionNoPermitidaLoDiceEnCastellano) {
  const fs::path la = lote("a.txt", {mayusculas(prueba::registro_2929(1))});
  const fs::path salida = dir / "salida";
  fs::create_directories(salida);
  const std::string fijar = "chattr +i '" + salida.string() + "' 2>/dev/null";
  if (std::system(fijar.c_str()) != 0) GTEST_SKIP() << "no se puede fijar la carpeta (chattr)";
  const Corrida r = correr(pedido(salida, {"--f2929", la.string()}), dir.ruta());
  const std::string soltar = "chattr -i '" + salida.string() + "'";
  EXPECT_EQ(std::system(soltar.c_str()), 0);
  EXPECT_EQ(r.estado, 2) << r.errores;
  EXPECT_EQ(r.errores.rfind("quelvara-cli presentar: no se pudieron escribir los archivos en ", 0), 0u) << r.errores;
  EXPECT_NE(r.errores.find("Operación no permitida"), std::string::npos) << r.errores;
  EXPECT_EQ(r.errores.find("inesperado"), std::string::npos) << r.errores;
}
#endif

TEST_F(CliPresentar, LlamadasErroneas) {
  const fs::path ok = lote("a.txt", {prueba::registro_2929(1)});
  const std::string s = (dir / "salida").string();
  const std::vector<std::vector<std::string>> casos = {
      {"presentar", "--entidad", "123", "--desde", "20260101", "--hasta", "20261231"},                 // no --salida
      {"presentar", "--entidad", "123", "--desde", "20260101", "--hasta", "20261231", "--salida", s},  // no batch
      {"presentar", "--entidad", "123456", "--desde", "20260101", "--hasta", "20261231", "--salida", s},
      {"presentar", "--entidad", "12a", "--desde", "20260101", "--hasta", "20261231", "--salida", s},
      {"presentar", "--entidad", "0", "--desde", "20260101", "--hasta", "20261231", "--salida", s},
      {"presentar", "--entidad", "00000", "--desde", "20260101", "--hasta", "20261231", "--salida", s},
      {"presentar", "--entidad", "123", "--desde", "20260230", "--hasta", "20261231", "--salida", s},
      {"presentar", "--entidad", "123", "--desde", "20261231", "--hasta", "20260101", "--salida", s},
      {"presentar", "--entidad", "123", "--desde", "20260101", "--hasta", "20261231", "--salida", s, "--f3055"},
      {"presentar", "--entidad", "123", "--desde", "20260101", "--hasta", "20261231", "--salida", s, "--otra", "x"},
      {"presentar", "--entidad", "123", "--desde", "20260101", "--hasta", "20261231", "--salida", s, "--f2929",
       ok.string(), "--f2929", ok.string()},
      {"presentar", "--entidad", "123", "--desde", "20260101", "--hasta", "20261231", "--salida", s, "--f2929",
       ok.string(), "--f3055", (dir / "no_existe.txt").string()},
      {"presentar", "--entidad", "123", "--desde", "20260101", "--hasta", "20261231", "--salida", s, "--f9999",
       dir.ruta().string()},  // a folder
  };
  for (const auto& c : casos) {
    std::string todo;
    for (const auto& x : c) todo += x + " ";
    Corrida r = correr(c, dir.ruta());
    EXPECT_EQ(r.estado, 2) << todo;
    EXPECT_EQ(r.salida, "") << todo;
    EXPECT_FALSE(r.errores.empty()) << todo;
    EXPECT_EQ(r.errores.find('\n'), r.errores.size() - 1) << "una sola línea: " << r.errores;
    EXPECT_FALSE(fs::exists(s)) << todo;
  }
  Corrida ayuda = correr({"--help"}, dir.ruta());
  EXPECT_EQ(ayuda.estado, 0);
  EXPECT_NE(ayuda.salida.find("presentar --entidad"), std::string::npos) << ayuda.salida;
}

}  // namespace
}  // namespace quelvara
