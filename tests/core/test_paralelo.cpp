// Splitting work over threads: the thread count setting and the fan-out.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

#include "apoyo/entorno.h"
#include "core/comun/paralelo.h"

namespace quelvara {
namespace {

TEST(Paralelo, HilosSegunQuelvaraHilos) {
  const unsigned propios = std::max(1u, std::thread::hardware_concurrency());
  struct Caso {
    const char* valor;  // nullptr: unset
    unsigned tope, esperado;
  } casos[] = {
      {"3", 16, 3}, {"40", 16, 16}, {"1", 16, 1}, {"0", 16, std::min(propios, 16u)},
      {"dos", 16, std::min(propios, 16u)}, {"3x", 16, std::min(propios, 16u)}, {"", 16, std::min(propios, 16u)},
      {nullptr, 2, std::min(propios, 2u)}, {"5", 0, 1},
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
      for (unsigned k = 0; k < partes; ++k) EXPECT_LE(paralelo::corte(n, k, partes), paralelo::corte(n, k + 1, partes));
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
      {1000000, 1, 4096, 1},    // one thread: one part
      {1000000, 2, 4096, 64},   // at most 32 a thread
      {40000, 2, 4096, 9},      // none much below the least
      {5000, 4, 4096, 4},       // at least one a thread
      {0, 3, 4096, 3},          {1000000, 15, 4096, 244},
      {100, 2, 0, 64},
  };
  for (const Caso& c : casos)
    EXPECT_EQ(paralelo::partes_para(c.n, c.hilos, c.minimo), c.esperado) << c.n << ' ' << c.hilos << ' ' << c.minimo;
}

}  // namespace
}  // namespace quelvara
