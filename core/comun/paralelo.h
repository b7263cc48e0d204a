// Splitting a long job over the processor's threads.
#pragma once

#include <algorithm>
#include <exception>
#include <system_error>
#include <thread>
#include <vector>

namespace quelvara::paralelo {

// How many threads to use: the processor's, at least 1 and at most `tope`.
inline unsigned hilos(unsigned tope) {
  const unsigned h = std::thread::hardware_concurrency();
  return std::clamp(h, 1u, tope);
}

// Runs una(0) .. una(cuantas-1), each on a thread of its own but the first,
// which runs here (and so does any part that cannot get a thread); waits for
// all of them and rethrows the first failure.
template <class F>
void en_hilos(unsigned cuantas, const F& una) {
  std::vector<std::thread> hilos;
  std::vector<std::exception_ptr> fallas(cuantas);
  auto protegida = [&](unsigned k) {
    try {
      una(k);
    } catch (...) {
      fallas[k] = std::current_exception();
    }
  };
  unsigned k = 1;
  try {
    for (; k < cuantas; ++k) hilos.emplace_back(protegida, k);
  } catch (const std::system_error&) {
  }
  if (cuantas > 0) protegida(0);
  for (unsigned j = k; j < cuantas; ++j) protegida(j);
  for (auto& h : hilos) h.join();
  for (auto& f : fallas)
    if (f) std::rethrow_exception(f);
}

}  // namespace quelvara::paralelo
