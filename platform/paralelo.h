// Splitting a long job over the processor's threads, none of them left to
// start beside another.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <exception>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/procesadores.h"

namespace quelvara::paralelo {

// How many threads to use, at least 1 and at most `tope`: the number in the
// environment variable QUELVARA_HILOS when it holds one (so that the tests run
// the parallel paths on a machine of one core, or a user keeps a core free),
// otherwise the processors the process may keep busy (its affinity mask, its
// CPU quota).
inline unsigned hilos(unsigned tope) {
  unsigned h = plataforma::procesadores_disponibles();
  if (const char* v = std::getenv("QUELVARA_HILOS")) {
    char* fin = nullptr;
    const long n = std::strtol(v, &fin, 10);
    if (fin != v && *fin == '\0' && n > 0) h = static_cast<unsigned>(std::min(n, 1024L));
  }
  return std::clamp(h, 1u, std::max(tope, 1u));
}

// Where part k of `partes` equal parts of `n` items begins (k = partes: n).
inline size_t corte(size_t n, unsigned k, unsigned partes) {
  return static_cast<size_t>(static_cast<unsigned long long>(n) * k / partes);
}

// Runs una(0) .. una(cuantas-1), each on a thread of its own but the first,
// which runs here (and so does any part that cannot get a thread); waits for
// all of them and rethrows the first failure. Where the process may use as
// many processors as there are parts, a thread that starts on a processor
// that another of the job holds is moved to a free one (plataforma::Reparto).
template <class F>
void en_hilos(unsigned cuantas, const F& una) {
  std::vector<std::thread> hilos;
  std::vector<std::exception_ptr> fallas(cuantas);
  std::optional<plataforma::Reparto> reparto;
  if (cuantas > 1)
    if (std::vector<int> lista = plataforma::procesadores(); lista.size() >= cuantas)
      reparto.emplace(std::move(lista));
  auto protegida = [&](unsigned k) {
    try {
      una(k);
    } catch (...) {
      fallas[k] = std::current_exception();
    }
  };
  unsigned k = 1;
  try {
    for (; k < cuantas; ++k)
      hilos.emplace_back(
          [&](unsigned j) {
            if (reparto)
              if (const int p = reparto->tomar(plataforma::procesador_actual()); p >= 0) plataforma::situar_hilo(p);
            protegida(j);
          },
          k);
  } catch (const std::system_error&) {
  }
  if (cuantas > 0) protegida(0);
  for (unsigned j = k; j < cuantas; ++j) protegida(j);
  for (auto& h : hilos) h.join();
  for (auto& f : fallas)
    if (f) std::rethrow_exception(f);
}

// Runs una(0) .. una(partes-1) on `cuantas` threads (the first here), each
// thread taking the next part that none has taken: a thread that shares its
// core with others (a writer, the system's) then does fewer parts instead of
// keeping the rest waiting for its share. After a failure no more parts are
// begun; waits for all and rethrows the first failure.
template <class F>
void en_partes(unsigned cuantas, size_t partes, const F& una) {
  std::atomic<size_t> siguiente{0};
  std::atomic<bool> fallida{false};
  en_hilos(static_cast<unsigned>(std::min<size_t>(cuantas, partes)), [&](unsigned) {
    for (size_t k; !fallida.load(std::memory_order_relaxed) && (k = siguiente.fetch_add(1)) < partes;) {
      try {
        una(k);
      } catch (...) {
        fallida = true;
        throw;
      }
    }
  });
}

// How many parts to cut `n` items into for `hilos` threads taking them as
// they go (en_partes): several for each thread (up to 32), none much below
// `minimo` items, and one for a single thread.
inline size_t partes_para(size_t n, unsigned hilos, size_t minimo) {
  if (hilos <= 1) return 1;
  const size_t por_tamanio = std::max<size_t>(1, n / std::max<size_t>(minimo, 1));
  return std::clamp<size_t>(por_tamanio, hilos, size_t{32} * hilos);
}

// Records of a part of a scan, at the least: below this the start of a part
// (its record before, its buffers) begins to count.
constexpr size_t kMinimoParte = 4096;

// `n` items cut as partes_para() says into parts of type P (a struct with
// members `desde` and `hasta`), each with its range [desde, hasta) set.
template <class P>
std::vector<P> partes_de(size_t n, unsigned hilos, size_t minimo = kMinimoParte) {
  std::vector<P> partes(partes_para(n, hilos, minimo));
  const unsigned cuantas = static_cast<unsigned>(partes.size());
  for (unsigned k = 0; k < cuantas; ++k) {
    partes[k].desde = corte(n, k, cuantas);
    partes[k].hasta = corte(n, k + 1, cuantas);
  }
  return partes;
}

}  // namespace quelvara::paralelo
