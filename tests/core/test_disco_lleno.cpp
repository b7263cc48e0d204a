// A disk that fills up part-way through each operation that writes files of
// its own (the backups of a new presentation, the presentation files, the
// error log): the error is the one of a full disk (number 56) and nothing is
// left half-written.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "apoyo/instalacion.h"
#include "core/app/erro_res.h"
#include "core/presentacion/carpeta.h"
#include "platform/plataforma.h"
#include "platform/pruebas.h"

namespace quelvara {
namespace {

namespace fs = std::filesystem;

// The files in a folder and below it, as names relative to it.
std::set<std::string> archivos(const fs::path& carpeta) {
  std::set<std::string> r;
  if (!fs::exists(carpeta)) return r;
  for (const auto& e : fs::recursive_directory_iterator(carpeta))
    if (e.is_regular_file()) r.insert(fs::relative(e.path(), carpeta).string());
  return r;
}

class DiscoLleno : public ::testing::Test, public prueba::Instalacion {
 protected:
  void SetUp() override {
    std::vector<std::string> l3055, l2929;
    for (int i = 1; i <= 30; ++i) l3055.push_back(prueba::registro_3055(i).linea());
    for (int i = 1; i <= 20; ++i) l2929.push_back(prueba::registro_2929(i).linea());
    importar(&pramel::valida_lote3055, lote("l3055.txt", l3055));
    importar(&pramel::valida_lote2929, lote("l2929.txt", l2929));
    ASSERT_EQ(oapp->f3055->cantidad(), 30u);
    ui.eventos.clear();
  }
  void TearDown() override { plataforma::simular_disco_lleno(-1); }

  // Runs `operacion` with a disk that has room for n more growing writes, for
  // n = 0, 1, 2, ... until it succeeds; after each failure `sin_rastros`
  // checks what was left. Returns how many failed.
  int hasta_que_alcance(const std::function<void()>& operacion, const std::function<void(int)>& sin_rastros) {
    for (int n = 0; n < 200; ++n) {
      plataforma::simular_disco_lleno(n);
      try {
        operacion();
        plataforma::simular_disco_lleno(-1);
        return n;
      } catch (...) {
        plataforma::simular_disco_lleno(-1);
        EXPECT_EQ(describir_error(std::current_exception(), "prueba").numero, error_sin_espacio) << "n=" << n;
        sin_rastros(n);
      }
    }
    ADD_FAILURE() << "la operación no terminó con espacio para 200 escrituras";
    return -1;
  }
};

// Each trial on an installation of its own: a new presentation cut by the
// full disk either emptied nothing (the backups whole or absent) or had begun
// emptying, which the next start finishes for all three forms.
TEST(DiscoLlenoNueva, CopiasYVaciadoDeLaNuevaPresentacion) {
  int fallas = 0, empezadas = 0;
  for (int n = 0; n < 200; ++n) {
    prueba::Instalacion i;
    std::vector<std::string> l3055, l2929;
    for (int k = 1; k <= 30; ++k) l3055.push_back(prueba::registro_3055(k).linea());
    for (int k = 1; k <= 20; ++k) l2929.push_back(prueba::registro_2929(k).linea());
    i.importar(&pramel::valida_lote3055, i.lote("l3055.txt", l3055));
    i.importar(&pramel::valida_lote2929, i.lote("l2929.txt", l2929));
    ASSERT_EQ(i.oapp->f3055->cantidad(), 30u);
    i.ui.respuestas = {Respuesta::Si};
    i.ui.rutas = {i.dir / "BKF3055.TXT", i.dir / "BKF2929.TXT"};
    i.ui.periodos = {false};
    plataforma::simular_disco_lleno(n);
    try {
      i.oapp->nueva_presentacion();
      plataforma::simular_disco_lleno(-1);
      EXPECT_TRUE(i.oapp->f3055->vacia());
      EXPECT_EQ(prueba::leer_lineas(i.dir / "BKF3055.TXT").size(), 30u);
      EXPECT_EQ(prueba::leer_lineas(i.dir / "BKF2929.TXT").size(), 20u);
      break;
    } catch (...) {
      plataforma::simular_disco_lleno(-1);
      ++fallas;
      EXPECT_EQ(describir_error(std::current_exception(), "prueba").numero, error_sin_espacio) << "n=" << n;
    }
    for (const auto& a : archivos(i.dir.ruta())) EXPECT_EQ(a.find(".tmp"), std::string::npos) << a << " n=" << n;
    for (const char* b : {"BKF3055.TXT", "BKF2929.TXT"})
      if (fs::exists(i.dir / b)) {
        EXPECT_EQ(prueba::leer_lineas(i.dir / b).size(), b[3] == '3' ? 30u : 20u) << b << " n=" << n;
      }
    if (fs::exists(i.oapp->vaciado_pendiente())) {
      // Begun: the next start empties all three.
      ++empezadas;
      i.oapp.reset();
      pramel otra(i.dir.ruta(), i.ui);
      ASSERT_TRUE(otra.controlar_archivos());
      EXPECT_TRUE(otra.f3055->vacia()) << "n=" << n;
      EXPECT_TRUE(otra.f2929->vacia()) << "n=" << n;
    } else {
      EXPECT_EQ(i.oapp->f3055->cantidad(), 30u) << "n=" << n;
      EXPECT_EQ(i.oapp->f2929->cantidad(), 20u) << "n=" << n;
    }
  }
  EXPECT_GT(fallas, 0);
  EXPECT_GT(empezadas, 0) << "the disk never filled while the tables were being emptied";
}

TEST_F(DiscoLleno, ArchivosDeLaPresentacion) {
  if (presentacion::carpeta_base(plataforma::ruta_programa().string()))
    GTEST_SKIP() << "el programa de prueba está dentro de una carpeta Quelvara_nordo";
  oapp->codent = "00123";
  oapp->espacio_libre = [](const fs::path&) { return uint64_t{1} << 40; };
  const fs::path present = fs::absolute(dir.ruta()) / "present";
  // An earlier generation of the same day, to be replaced only by a whole new one.
  const fs::path dia = present / presentacion::fecha_de_hoy();
  fs::create_directories(dia / "DISK1");
  prueba::escribir_lote(dia / "p3055.txt", {"de antes"});
  prueba::escribir_lote(dia / "DISK1" / "p2929.txt", {"de antes"});
  const auto antes = archivos(dia);
  const int fallas = hasta_que_alcance([&] { oapp->genera_presentacion('R'); },
                                       [&](int n) { EXPECT_EQ(archivos(dia), antes) << "n=" << n; });
  EXPECT_GT(fallas, 0);
  EXPECT_EQ(archivos(dia), (std::set<std::string>{"p2929.txt", "p3055.txt", "p9999.txt"}));
  EXPECT_EQ(prueba::leer_lineas(dia / "p3055.txt").size(), 30u);
}

TEST_F(DiscoLleno, RenglonDeErrores) {
  const uint32_t antes = oapp->errores->total();
  datos_error d;
  d.numero = 1;
  d.mensaje = "una falla";
  d.programa = "prueba";
  // After a failure the table is let go; read again from its file, it holds
  // the rows it had.
  const auto filas_en_disco = [&] {
    if (oapp->errores) return oapp->errores->total();
    return tabla::Tabla::abrir(oapp->datos() / "errores.dbf")->total();
  };
  const int fallas = hasta_que_alcance([&] { registrar_error(*oapp, d); },
                                       [&](int n) { EXPECT_EQ(filas_en_disco(), antes) << "n=" << n; });
  EXPECT_EQ(filas_en_disco(), antes + 1);
  EXPECT_GE(fallas, 1);
}

}  // namespace
}  // namespace quelvara

#ifdef __linux__
#include <sys/mount.h>
#include <unistd.h>

namespace quelvara {
namespace {

// The same on a real small disk, where the test may mount one (as root): an
// import that does not fit fails with the full-disk error and leaves the
// table as it was.
TEST(DiscoLlenoReal, ImportacionEnUnDiscoChico) {
  prueba::CarpetaTemporal dir;
  const fs::path disco = dir / "disco";
  fs::create_directories(disco);
  if (geteuid() != 0 || ::mount("tmpfs", disco.c_str(), "tmpfs", 0, "size=256k") != 0)
    GTEST_SKIP() << "no se puede montar un disco chico aquí";
  struct Desmontar {
    fs::path p;
    ~Desmontar() { ::umount2(p.c_str(), MNT_DETACH); }
  } desmontar{disco};
  fs::create_directories(disco / "datos");
  prueba::InteraccionGuionada ui;
  pramel oapp(disco, ui);
  ASSERT_TRUE(oapp.controlar_archivos()) << prueba::mostrados(ui.mensajes());
  oapp.c_reddes = prueba::periodo_desde;
  oapp.c_redhas = prueba::periodo_hasta;
  std::vector<std::string> pocas, muchas;
  for (int k = 1; k <= 20; ++k) pocas.push_back(prueba::registro_3055(k).linea());
  for (int k = 21; k <= 2000; ++k) muchas.push_back(prueba::registro_3055(k).linea());
  prueba::escribir_lote(dir / "pocas.txt", pocas);
  prueba::escribir_lote(dir / "muchas.txt", muchas);  // outside the small disk
  ui.rutas = {dir / "pocas.txt"};
  oapp.valida_lote3055();
  ASSERT_EQ(oapp.f3055->cantidad(), 20u);
  const std::string antes = prueba::leer_archivo(disco / "datos" / "f3055.dbf");
  ui.rutas = {dir / "muchas.txt"};
  try {
    oapp.valida_lote3055();
    FAIL() << "2.000 registros cupieron en 256 KB";
  } catch (...) {
    EXPECT_EQ(describir_error(std::current_exception(), "prueba").numero, error_sin_espacio);
  }
  oapp.f3055.reset();
  auto t = tabla::Tabla::abrir(disco / "datos" / "f3055.dbf");
  EXPECT_EQ(t->cantidad(), 20u);
  t.reset();
  EXPECT_EQ(prueba::leer_archivo(disco / "datos" / "f3055.dbf"), antes);
}

}  // namespace
}  // namespace quelvara
#endif
