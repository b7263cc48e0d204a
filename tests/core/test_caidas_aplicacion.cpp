// The application's stored changes cut short by a crash: a new presentation
// empties the three forms as one step (the next start finishes it), and a
// batch import stores all its records or none.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <set>

#include "apoyo/hijo.h"
#include "apoyo/instalacion.h"
#include "apoyo/matar_al_azar.h"
#include "apoyo/volcados_simulados.h"
#include "core/presentacion/carpeta.h"
#include "core/tabla/vaciado.h"
#include "platform/plataforma.h"
#include "platform/pruebas.h"

namespace quelvara {
namespace {

namespace fs = std::filesystem;

void llenar(tabla::Tabla& t, int cuantos) {
  tabla::Tabla::Lote lote(t);
  for (int i = 1; i <= cuantos; ++i) lote.agregar({"x", texto::ceros(i, 6)});
  lote.confirmar();
}

void copiar_carpeta(const fs::path& de, const fs::path& a) {
  fs::remove_all(a);
  fs::create_directories(a);
  for (const auto& e : fs::directory_iterator(de)) fs::copy_file(e.path(), a / e.path().filename());
}

}  // namespace

// The emptying left half done (the intent written, one table emptied) is
// finished by the next completar_vaciado(); tables it does not name stay.
TEST(VaciadoJunto, SeTerminaAlVolverAAbrir) {
  const prueba::VolcadosSimulados volcados(0);  // what is tested is the order of the steps
  prueba::CarpetaTemporal tmp;
  tabla::Estructura e{{tabla::C("a", 1), tabla::C("b", 6)}, {}};
  const fs::path pendiente = tmp / "vaciado.pendiente";
  auto a = tabla::Tabla::crear(tmp / "a.dbf", e);
  auto b = tabla::Tabla::crear(tmp / "b.dbf", e);
  auto c = tabla::Tabla::crear(tmp / "c.dbf", e);
  auto vacia = tabla::Tabla::crear(tmp / "vacia.dbf", e);
  for (auto* t : {a.get(), b.get(), c.get()}) llenar(*t, 3);

  tabla::vaciar_juntas({a.get(), b.get(), vacia.get()}, pendiente);
  EXPECT_EQ(a->total() + b->total(), 0u);
  EXPECT_EQ(c->total(), 3u);
  EXPECT_FALSE(fs::exists(pendiente));

  // As a crash after the first table would leave it.
  llenar(*a, 2);
  llenar(*b, 2);
  plataforma::escribir_archivo(pendiente, "a.dbf\nb.dbf\n");
  a->vaciar();
  EXPECT_FALSE(tabla::completar_vaciado(tmp / "otro.pendiente", {a.get(), b.get(), c.get()}));
  EXPECT_EQ(b->total(), 2u);
  EXPECT_TRUE(tabla::completar_vaciado(pendiente, {a.get(), b.get(), c.get()}));
  EXPECT_EQ(a->total() + b->total(), 0u);
  EXPECT_EQ(c->total(), 3u);
  EXPECT_FALSE(fs::exists(pendiente));
}

// "Nueva" answered No, killed at random moments in a child process, and cut
// by a power failure at each of its file operations: the next start
// (controlar_archivos) shows the three forms all full or all empty.
TEST(VaciadoJunto, NuevaMatadaOCortadaDejaLasTresIgualesAlArrancar) {
  if (prueba::es_hijo()) {
    // The child: "Nueva" answered No in the installation named.
    const prueba::VolcadosSimulados volcados(400);
    prueba::InteraccionGuionada ui;
    ui.respuestas = {Respuesta::No};
    ui.periodos = {false};
    pramel oapp(prueba::argumento_hijo(), ui);
    if (!oapp.controlar_archivos()) std::_Exit(2);
    prueba::avisar_listo();
    oapp.nueva_presentacion();
    std::_Exit(0);
  }
  prueba::CarpetaTemporal tmp;
  // The flushes only cost time when the process is killed (its writes stay
  // in the system's cache): each is a fixed pause instead.
  const prueba::VolcadosSimulados volcados(400);
  const fs::path modelo = tmp / "modelo";
  {
    prueba::Instalacion inst;
    llenar(*inst.oapp->f3055, 4000);
    llenar(*inst.oapp->f2929, 4000);
    llenar(*inst.oapp->f9999, 4000);
    inst.oapp.reset();
    copiar_carpeta(inst.dir / "datos", modelo);
  }
  prueba::CarpetaTemporal inst_dir;
  const fs::path datos = inst_dir / "datos";
  auto cantidades = [&](std::vector<uint32_t>& r) {
    prueba::InteraccionGuionada ui;
    pramel oapp(inst_dir.ruta(), ui);
    ASSERT_TRUE(oapp.controlar_archivos()) << prueba::mostrados(ui.mensajes());
    r = {oapp.f3055->total(), oapp.f2929->total(), oapp.f9999->total()};
  };

  // How long "Nueva" takes, from one run left alone.
  copiar_carpeta(modelo, datos);
  std::chrono::microseconds dura{};
  {
    prueba::InteraccionGuionada ui;
    ui.respuestas = {Respuesta::No};
    ui.periodos = {false};
    pramel oapp(inst_dir.ruta(), ui);
    ASSERT_TRUE(oapp.controlar_archivos()) << prueba::mostrados(ui.mensajes());
    auto t0 = std::chrono::steady_clock::now();
    oapp.nueva_presentacion();
    dura = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - t0);
    ASSERT_EQ(oapp.f3055->total() + oapp.f2929->total() + oapp.f9999->total(), 0u);
  }
  std::mt19937 azar(99);
  int llenas = 0, vacias = 0;
  for (int prueba = 0; prueba < 24; ++prueba) {
    copiar_carpeta(modelo, datos);
    prueba::matar_al_azar(inst_dir.ruta().string(), dura * 5 / 4 + std::chrono::microseconds(200), azar);

    std::vector<uint32_t> n;
    cantidades(n);
    if (HasFatalFailure()) return;
    const bool todas_llenas = n == std::vector<uint32_t>{4000, 4000, 4000};
    const bool todas_vacias = n == std::vector<uint32_t>{0, 0, 0};
    ASSERT_TRUE(todas_llenas || todas_vacias) << "prueba " << prueba << ": " << n[0] << " " << n[1] << " " << n[2];
    (todas_llenas ? llenas : vacias)++;
    EXPECT_FALSE(fs::exists(datos / "vaciado.pendiente"));
  }
  std::printf("Nueva: %d llenas, %d vacias\n", llenas, vacias);

#ifndef _WIN32  // only the POSIX side of the platform layer can cut the power
  plataforma::simular_volcados(0);
  bool hecho = false;
  long k = 0;
  for (; k < 300 && !hecho; ++k) {
    copiar_carpeta(modelo, datos);
    {
      prueba::InteraccionGuionada ui;
      ui.respuestas = {Respuesta::No};
      ui.periodos = {false};
      pramel oapp(inst_dir.ruta(), ui);
      ASSERT_TRUE(oapp.controlar_archivos()) << prueba::mostrados(ui.mensajes());
      plataforma::simular_corte_de_luz(k, static_cast<unsigned>(k) + 1);
      try {
        oapp.nueva_presentacion();
      } catch (const std::exception&) {
      }
      hecho = !plataforma::hubo_corte_de_luz();
      plataforma::simular_corte_de_luz(-1);
    }
    std::vector<uint32_t> n;
    cantidades(n);
    if (HasFatalFailure()) return;
    const bool todas_llenas = n == std::vector<uint32_t>{4000, 4000, 4000};
    const bool todas_vacias = n == std::vector<uint32_t>{0, 0, 0};
    ASSERT_TRUE(todas_llenas || todas_vacias)
        << "corte en la operacion " << k << ": " << n[0] << " " << n[1] << " " << n[2];
    EXPECT_FALSE(fs::exists(datos / "vaciado.pendiente"));
  }
  EXPECT_TRUE(hecho);
  EXPECT_GT(k, 10) << "Nueva writes its files in more steps than that";
#endif
}

// A batch import of Form 3055 (enough records for the parallel scan), killed
// at random moments: the table opened again holds none of its records or all.
TEST(ImportacionCaida, MatadaAlAzarGuardaTodoONada) {
  const prueba::VolcadosSimulados volcados(400);
  if (prueba::es_hijo()) {
    // The child: the import of the batch file named, in the installation named.
    const std::string arg = prueba::argumento_hijo();
    const size_t k = arg.find('|');
    prueba::InteraccionGuionada ui;
    ui.rutas = {std::filesystem::path(arg.substr(k + 1))};
    pramel oapp(arg.substr(0, k), ui);
    if (!oapp.controlar_archivos()) std::_Exit(2);
    oapp.c_reddes = prueba::periodo_desde;
    oapp.c_redhas = prueba::periodo_hasta;
    prueba::avisar_listo();
    oapp.valida_lote3055();
    std::_Exit(0);
  }
  constexpr int kLineas = 40000;
  prueba::CarpetaTemporal tmp;
  const fs::path modelo = tmp / "modelo";
  const fs::path lote = tmp / "lote.txt";
  {
    prueba::Instalacion inst;
    inst.oapp.reset();
    copiar_carpeta(inst.dir / "datos", modelo);
  }
  {
    std::vector<std::string> lineas;
    for (int i = 1; i <= kLineas; ++i) lineas.push_back(prueba::registro_3055(i).linea());
    prueba::escribir_lote(lote, lineas);
  }
  prueba::CarpetaTemporal inst_dir;
  const fs::path datos = inst_dir / "datos";
  prueba::InteraccionGuionada ui;
  std::unique_ptr<pramel> oapp;
  auto preparar = [&] {
    ui.rutas = {lote};
    oapp = std::make_unique<pramel>(inst_dir.ruta(), ui);
    if (!oapp->controlar_archivos()) throw std::runtime_error("controlar_archivos");
    oapp->c_reddes = prueba::periodo_desde;
    oapp->c_redhas = prueba::periodo_hasta;
  };
  auto guardados = [&] {
    prueba::InteraccionGuionada otra;
    pramel o(inst_dir.ruta(), otra);
    EXPECT_TRUE(o.controlar_archivos());
    return o.f3055->total();
  };

  // How long the import takes, from one run left alone.
  copiar_carpeta(modelo, datos);
  preparar();
  const auto t0 = std::chrono::steady_clock::now();
  oapp->valida_lote3055();
  const auto dura = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - t0);
  ASSERT_EQ(oapp->f3055->total(), static_cast<uint32_t>(kLineas)) << "el lote de prueba no es valido";
  oapp.reset();

  std::mt19937 azar(7);
  int ninguno = 0, todos = 0;
  for (int prueba = 0; prueba < 20; ++prueba) {
    copiar_carpeta(modelo, datos);
    prueba::matar_al_azar(inst_dir.ruta().string() + "|" + lote.string(),
                          dura * 5 / 4 + std::chrono::microseconds(200), azar);
    const uint32_t n = guardados();
    ASSERT_TRUE(n == 0 || n == static_cast<uint32_t>(kLineas)) << "prueba " << prueba << ": " << n;
    (n == 0 ? ninguno : todos)++;
  }
  std::printf("Importacion: %d sin registros, %d con todos\n", ninguno, todos);
}

}  // namespace quelvara

namespace quelvara {
namespace {

// The presentation killed at random moments: the presentation tables open as
// well-formed tables, each presentation file is whole (the old one or the new
// one, never cut), and the next generation leaves exactly the three new files.
TEST(PresentacionCaida, MatadaAlAzarDejaCadaArchivoEntero) {
  const prueba::VolcadosSimulados volcados(400);
  constexpr int kRegistros = 3000;
  if (prueba::es_hijo()) {
    prueba::InteraccionGuionada ui;
    pramel oapp(prueba::argumento_hijo(), ui);
    if (!oapp.controlar_archivos()) std::_Exit(2);
    oapp.codent = "00123";
    oapp.c_reddes = prueba::periodo_desde;
    oapp.c_redhas = prueba::periodo_hasta;
    oapp.espacio_libre = [](const fs::path&) { return uint64_t{1} << 40; };
    prueba::avisar_listo();
    oapp.genera_presentacion('R');
    std::_Exit(0);
  }
  prueba::Instalacion inst;
  if (presentacion::carpeta_base(plataforma::ruta_programa().string()))
    GTEST_SKIP() << "el programa de prueba está dentro de una carpeta Quelvara_nordo";
  {
    std::vector<std::string> lineas;
    for (int i = 1; i <= kRegistros; ++i) lineas.push_back(prueba::registro_3055(i).linea());
    inst.importar(&pramel::valida_lote3055, inst.lote("l3055.txt", lineas));
    ASSERT_EQ(inst.oapp->f3055->cantidad(), static_cast<uint32_t>(kRegistros));
  }
  inst.oapp->codent = "00123";
  inst.oapp->espacio_libre = [](const fs::path&) { return uint64_t{1} << 40; };
  const auto t0 = std::chrono::steady_clock::now();
  inst.oapp->genera_presentacion('R');
  const auto dura = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - t0);
  const fs::path dia = fs::absolute(inst.dir.ruta()) / "present" / presentacion::fecha_de_hoy();
  const std::string completo = prueba::leer_archivo(dia / "p3055.txt");
  ASSERT_EQ(prueba::leer_lineas(dia / "p3055.txt").size(), static_cast<size_t>(kRegistros));
  inst.oapp.reset();  // the child opens the tables

  std::mt19937 azar(5);
  for (int prueba = 0; prueba < 20; ++prueba) {
    prueba::matar_al_azar(inst.dir.ruta().string(), dura * 5 / 4 + std::chrono::microseconds(200), azar);
    // Every file whole: the three presentation files of one generation have
    // the same content whatever run wrote them.
    for (const char* f : {"p2929.txt", "p3055.txt", "p9999.txt"}) {
      if (!fs::exists(dia / f)) continue;  // moved aside at the moment of the kill
      if (std::string(f) == "p3055.txt") {
        EXPECT_EQ(prueba::leer_archivo(dia / f), completo) << "prueba " << prueba;
      } else {
        EXPECT_TRUE(prueba::leer_archivo(dia / f).empty()) << f << " prueba " << prueba;
      }
    }
    prueba::InteraccionGuionada ui;
    pramel o(inst.dir.ruta(), ui);
    ASSERT_TRUE(o.controlar_archivos()) << "prueba " << prueba;
  }
  // The next generation, left alone, leaves exactly the three new files.
  prueba::InteraccionGuionada ui;
  pramel o(inst.dir.ruta(), ui);
  ASSERT_TRUE(o.controlar_archivos());
  o.codent = "00123";
  o.c_reddes = prueba::periodo_desde;
  o.c_redhas = prueba::periodo_hasta;
  o.espacio_libre = [](const fs::path&) { return uint64_t{1} << 40; };
  o.genera_presentacion('R');
  std::set<std::string> quedan;
  for (const auto& e : fs::directory_iterator(dia)) quedan.insert(e.path().filename().string());
  EXPECT_EQ(quedan, (std::set<std::string>{"p2929.txt", "p3055.txt", "p9999.txt"}));
  EXPECT_EQ(prueba::leer_archivo(dia / "p3055.txt"), completo);
}

}  // namespace
}  // namespace quelvara
