// Splitting work over threads: the thread count setting and the fan-out.
#include <gtest/gtest.h>

#include <stdlib.h>
#if !defined(_WIN32)
#include <sched.h>
#endif

#include <algorithm>
#include <atomic>
#include <fstream>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

#include "apoyo/carpeta_temporal.h"
#include "apoyo/entorno.h"
#include "platform/paralelo.h"
#include "platform/procesadores.h"

namespace quelvara {
namespace {

TEST(Paralelo, HilosSegunQuelvaraHilos) {
  const unsigned propios = plataforma::procesadores_disponibles();
  struct Caso {
    const char* valor;  // nullptr: unset
    unsigned tope, esperado;
  } casos[] = {
      {"3", 16, 3},
      {"40", 16, 16},
      {"1", 16, 1},
      {"0", 16, std::min(propios, 16u)},
      {"dos", 16, std::min(propios, 16u)},
      {"3x", 16, std::min(propios, 16u)},
      {"", 16, std::min(propios, 16u)},
      {nullptr, 2, std::min(propios, 2u)},
      {"5", 0, 1},
  };
  for (const Caso& c : casos) {
    if (c.valor) prueba::fijar_variable("QUELVARA_HILOS", c.valor);
    else prueba::quitar_variable("QUELVARA_HILOS");
    EXPECT_EQ(paralelo::hilos(c.tope), c.esperado) << (c.valor ? c.valor : "(sin valor)") << " tope " << c.tope;
  }
  prueba::quitar_variable("QUELVARA_HILOS");
}

TEST(Paralelo, CortesCubrenTodoSinSolaparse) {
  for (size_t n : {0u, 1u, 7u, 1000u})
    for (unsigned partes : {1u, 3u, 16u}) {
      EXPECT_EQ(paralelo::corte(n, 0, partes), 0u);
      EXPECT_EQ(paralelo::corte(n, partes, partes), n);
      for (unsigned k = 0; k < partes; ++k)
        EXPECT_LE(paralelo::corte(n, k, partes), paralelo::corte(n, k + 1, partes));
    }
}

TEST(Paralelo, EnHilosCorreCadaParteUnaVezYRelanzaLaFalla) {
  std::vector<std::atomic<int>> vistas(9);
  paralelo::en_hilos(9, [&](unsigned k) { ++vistas[k]; });
  for (auto& v : vistas) EXPECT_EQ(v.load(), 1);
  std::atomic<int> corridas{0};
  EXPECT_THROW(paralelo::en_hilos(4,
                                  [&](unsigned k) {
                                    ++corridas;
                                    if (k == 2) throw std::runtime_error("parte 2");
                                  }),
               std::runtime_error);
  EXPECT_EQ(corridas.load(), 4);  // the others still ran and were waited for
  paralelo::en_hilos(0, [](unsigned) { FAIL(); });
}

TEST(Paralelo, EnPartesCorreCadaParteUnaVezYParaTrasUnaFalla) {
  for (unsigned hilos : {1u, 3u, 8u}) {
    std::vector<std::atomic<int>> vistas(50);
    paralelo::en_partes(hilos, vistas.size(), [&](size_t k) { ++vistas[k]; });
    for (auto& v : vistas) EXPECT_EQ(v.load(), 1) << hilos;
  }
  // On one thread the parts go in order: none is begun after the one that fails.
  std::vector<size_t> corridas;
  EXPECT_THROW(paralelo::en_partes(1, 10,
                                   [&](size_t k) {
                                     corridas.push_back(k);
                                     if (k == 3) throw std::runtime_error("parte 3");
                                   }),
               std::runtime_error);
  EXPECT_EQ(corridas, (std::vector<size_t>{0, 1, 2, 3}));
  paralelo::en_partes(4, 0, [](size_t) { FAIL(); });
}

TEST(Paralelo, PartesParaHilos) {
  struct Caso {
    size_t n;
    unsigned hilos;
    size_t minimo, esperado;
  } casos[] = {
      {1000000, 1, 4096, 1},   // one thread: one part
      {1000000, 2, 4096, 64},  // at most 32 a thread
      {40000, 2, 4096, 9},     // none much below the least
      {5000, 4, 4096, 4},      // at least one a thread
      {0, 3, 4096, 3},        {1000000, 15, 4096, 244}, {100, 2, 0, 64},
  };
  for (const Caso& c : casos)
    EXPECT_EQ(paralelo::partes_para(c.n, c.hilos, c.minimo), c.esperado) << c.n << ' ' << c.hilos << ' ' << c.minimo;
}

// The processors the process may use, each once; a thread sent to one of
// them may still use them all afterwards (it is not left bound to it).
TEST(Paralelo, SituarHiloDejaLibresLosProcesadores) {
  const std::vector<int> todos = plataforma::procesadores();
  ASSERT_FALSE(todos.empty());
  const std::set<int> conjunto(todos.begin(), todos.end());
  EXPECT_EQ(conjunto.size(), todos.size());
  EXPECT_LE(todos.size(), std::max(1u, std::thread::hardware_concurrency()));
  std::thread([&] {
    for (int p : todos) {
      plataforma::situar_hilo(p);
      const std::vector<int> despues = plataforma::procesadores();
      EXPECT_EQ(std::set<int>(despues.begin(), despues.end()), conjunto) << p;
#if !defined(_WIN32)
      // Moved there at once (Windows only takes it as the thread's preference).
      bool llego = false;
      for (int intento = 0; intento < 3 && !llego; ++intento) {
        plataforma::situar_hilo(p);
        llego = plataforma::procesadores().front() == p;
      }
      EXPECT_TRUE(llego) << p;
#endif
    }
  }).join();
}

// Threads that start where another of the job is go to the first free
// processor; the others stay where they are.
TEST(Paralelo, RepartoMueveSoloAQuienEmpiezaJuntoAOtro) {
  plataforma::Reparto r({3, 0, 1, 2});  // the caller is on 3
  struct Paso {
    int actual, esperado;  // -1: stays
  } pasos[] = {
      {3, 0},   // beside the caller: to the first free one
      {2, -1},  // free: stays
      {0, 1},   // beside the one just moved there
      {9, -1},  // not one of the list: left alone
      {3, -1},  // every one held: nowhere better to go
  };
  for (const Paso& p : pasos) EXPECT_EQ(r.tomar(p.actual), p.esperado) << p.actual;
}

#if !defined(_WIN32)
// Under a mask of two processors (as `taskset -c 0,1` leaves it) the core
// takes two threads, not the machine's count.
TEST(Paralelo, HilosSegunLosProcesadoresPermitidos) {
  const std::vector<int> todos = plataforma::procesadores();
  if (todos.size() < 2 || plataforma::procesadores_disponibles() < 2) GTEST_SKIP() << "hacen falta dos procesadores";
  prueba::quitar_variable("QUELVARA_HILOS");
  std::thread([&] {
    cpu_set_t dos;
    CPU_ZERO(&dos);
    CPU_SET(todos[0], &dos);
    CPU_SET(todos[1], &dos);
    ASSERT_EQ(sched_setaffinity(0, sizeof dos, &dos), 0);
    EXPECT_EQ(plataforma::procesadores_disponibles(), 2u);
    EXPECT_EQ(paralelo::hilos(16), 2u);
    EXPECT_EQ(paralelo::hilos(1), 1u);
    prueba::fijar_variable("QUELVARA_HILOS", "5");  // the setting still wins
    EXPECT_EQ(paralelo::hilos(16), 5u);
    prueba::quitar_variable("QUELVARA_HILOS");
  }).join();
}

// The CPU quota of the process's control group, read from a tree laid out as
// /sys/fs/cgroup is: version 2 (cpu.max) and version 1 (cpu.cfs_*), the
// smallest of the group and those above it, rounded up to whole processors.
TEST(Paralelo, CuotaDelGrupoDeControl) {
  const auto escribir = [](const std::filesystem::path& archivo, const char* texto) {
    std::filesystem::create_directories(archivo.parent_path());
    std::ofstream(archivo) << texto;
  };
  struct Caso {
    const char* propio;                                         // /proc/self/cgroup
    std::vector<std::pair<const char*, const char*>> archivos;  // under the mount
    unsigned esperado;
  } casos[] = {
      {"0::/app.slice/q.scope\n", {{"app.slice/q.scope/cpu.max", "200000 100000\n"}}, 2},
      {"0::/app.slice/q.scope\n", {{"app.slice/q.scope/cpu.max", "150000 100000\n"}}, 2},  // 1.5: rounded up
      {"0::/app.slice/q.scope\n", {{"app.slice/q.scope/cpu.max", "max 100000\n"}}, 0},
      {"0::/a/b\n", {{"a/b/cpu.max", "max 100000\n"}, {"a/cpu.max", "300000 100000\n"}}, 3},  // from above
      {"0::/a/b\n", {{"a/b/cpu.max", "400000 100000\n"}, {"a/cpu.max", "800000 100000\n"}}, 4},
      {"0::/\n", {{"cpu.max", "50000 100000\n"}}, 1},  // a container's own group
      {"0::/a\n", {}, 0},                              // no files: no quota
      {"0::/a\n", {{"a/cpu.max", "basura\n"}}, 0},
      {"4:cpu,cpuacct:/docker/x\n3:memory:/docker/x\n",
       {{"cpu,cpuacct/docker/x/cpu.cfs_quota_us", "250000\n"}, {"cpu,cpuacct/docker/x/cpu.cfs_period_us", "100000\n"}},
       3},
      {"4:cpu,cpuacct:/docker/x\n",
       {{"cpu,cpuacct/docker/x/cpu.cfs_quota_us", "-1\n"}, {"cpu,cpuacct/docker/x/cpu.cfs_period_us", "100000\n"}},
       0},
      // Version 1 in a container: the group's folder is the mount itself.
      {"4:cpuacct,cpu:/docker/x\n", {{"cpu/cpu.cfs_quota_us", "100000\n"}, {"cpu/cpu.cfs_period_us", "100000\n"}}, 1},
      {"3:memory:/docker/x\n", {{"memory/cpu.cfs_quota_us", "100000\n"}}, 0},
  };
  for (const Caso& c : casos) {
    prueba::CarpetaTemporal montaje;
    for (const auto& [archivo, texto] : c.archivos) escribir(montaje / archivo, texto);
    EXPECT_EQ(plataforma::cuota_cgroup(montaje.ruta(), c.propio), c.esperado) << c.propio;
  }
}

// The threads of one job, the caller's included, begin on processors of
// their own.
TEST(Paralelo, EnHilosEmpiezaCadaHiloEnSuProcesador) {
  const unsigned cuantas = static_cast<unsigned>(std::min<size_t>(plataforma::procesadores().size(), 4));
  if (cuantas < 3) GTEST_SKIP() << "hacen falta tres procesadores";
  bool distintos = false;
  for (int intento = 0; intento < 3 && !distintos; ++intento) {
    std::vector<int> donde(cuantas, -1);
    paralelo::en_hilos(cuantas, [&](unsigned k) { donde[k] = plataforma::procesador_actual(); });
    distintos = std::set<int>(donde.begin(), donde.end()).size() == cuantas;
  }
  EXPECT_TRUE(distintos);
}
#endif

}  // namespace
}  // namespace quelvara
