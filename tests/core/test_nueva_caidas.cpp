// A new presentation empties the three forms as one step: cut short by a
// crash, the next start finishes it; never one form empty beside full ones.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <thread>

#include "apoyo/instalacion.h"
#include "core/tabla/vaciado.h"
#include "platform/plataforma.h"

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

// "Nueva" answered No, killed at random moments in a child process; the next
// start (controlar_archivos) shows the three forms all full or all empty.
TEST(VaciadoJunto, NuevaMatadaAlAzarDejaLasTresIgualesAlArrancar) {
  prueba::CarpetaTemporal tmp;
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
    ASSERT_TRUE(oapp.controlar_archivos());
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
    ASSERT_TRUE(oapp.controlar_archivos());
    auto t0 = std::chrono::steady_clock::now();
    oapp.nueva_presentacion();
    dura = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - t0);
    ASSERT_EQ(oapp.f3055->total() + oapp.f2929->total() + oapp.f9999->total(), 0u);
  }
  std::mt19937 azar(99);
  int llenas = 0, vacias = 0;
  for (int prueba = 0; prueba < 24; ++prueba) {
    copiar_carpeta(modelo, datos);
    int tubo[2];
    ASSERT_EQ(pipe(tubo), 0);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      close(tubo[0]);
      try {
        prueba::InteraccionGuionada ui;
        ui.respuestas = {Respuesta::No};
        ui.periodos = {false};
        pramel oapp(inst_dir.ruta(), ui);
        if (!oapp.controlar_archivos()) _exit(4);
        if (write(tubo[1], "l", 1) != 1) _exit(3);
        oapp.nueva_presentacion();
      } catch (...) {
        _exit(2);
      }
      _exit(0);
    }
    close(tubo[1]);
    char listo = 0;
    ASSERT_EQ(read(tubo[0], &listo, 1), 1);
    close(tubo[0]);
    std::this_thread::sleep_for(std::chrono::microseconds(azar() % (dura.count() * 5 / 4 + 200)));
    kill(pid, SIGKILL);
    int st = 0;
    waitpid(pid, &st, 0);
    ASSERT_TRUE(WIFSIGNALED(st) || (WIFEXITED(st) && WEXITSTATUS(st) == 0));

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
}

}  // namespace quelvara
