// The processors on Windows: the process's affinity mask within its processor
// group, and the thread's ideal processor, which the scheduler prefers
// without being bound to it.
#include <windows.h>

#include "platform/procesadores.h"

#include <algorithm>
#include <thread>

namespace quelvara::plataforma {

std::vector<int> procesadores() {
  DWORD_PTR proceso = 0, sistema = 0;
  if (!GetProcessAffinityMask(GetCurrentProcess(), &proceso, &sistema)) return {};
  constexpr int kBits = static_cast<int>(sizeof(DWORD_PTR) * 8);
  std::vector<int> r;
  const int aqui = static_cast<int>(GetCurrentProcessorNumber());
  const auto permitido = [&](int c) { return c >= 0 && c < kBits && ((proceso >> c) & 1) != 0; };
  if (permitido(aqui)) r.push_back(aqui);
  for (int c = 0; c < kBits; ++c)
    if (c != aqui && permitido(c)) r.push_back(c);
  return r;
}

unsigned procesadores_disponibles() {
  const size_t n = procesadores().size();
  if (n > 0) return static_cast<unsigned>(n);
  return std::max(1u, std::thread::hardware_concurrency());
}

int procesador_actual() noexcept { return static_cast<int>(GetCurrentProcessorNumber()); }

void situar_hilo(int p) noexcept {
  if (p < 0 || p >= static_cast<int>(sizeof(DWORD_PTR) * 8)) return;
  SetThreadIdealProcessor(GetCurrentThread(), static_cast<DWORD>(p));
}

}  // namespace quelvara::plataforma
