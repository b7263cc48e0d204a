// The processors on Linux: the thread's affinity mask. A thread is moved by
// narrowing its mask to one processor, which moves it there at once, and
// widening it back, which leaves it where it is.
#include "platform/procesadores.h"

#include <sched.h>

namespace quelvara::plataforma {

std::vector<int> procesadores() {
  cpu_set_t permitidos;
  CPU_ZERO(&permitidos);
  if (sched_getaffinity(0, sizeof permitidos, &permitidos) != 0) return {};
  std::vector<int> r;
  const int aqui = sched_getcpu();
  if (aqui >= 0 && aqui < CPU_SETSIZE && CPU_ISSET(aqui, &permitidos)) r.push_back(aqui);
  for (int c = 0; c < CPU_SETSIZE; ++c)
    if (c != aqui && CPU_ISSET(c, &permitidos)) r.push_back(c);
  return r;
}

int procesador_actual() noexcept { return sched_getcpu(); }

void situar_hilo(int p) noexcept {
  if (p < 0 || p >= CPU_SETSIZE) return;
  cpu_set_t permitidos, solo;
  CPU_ZERO(&permitidos);
  if (sched_getaffinity(0, sizeof permitidos, &permitidos) != 0 || !CPU_ISSET(p, &permitidos)) return;
  CPU_ZERO(&solo);
  CPU_SET(p, &solo);
  if (sched_setaffinity(0, sizeof solo, &solo) == 0) sched_setaffinity(0, sizeof permitidos, &permitidos);
}

}  // namespace quelvara::plataforma
