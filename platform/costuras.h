// The test seams of simular_disco_lleno() and simular_volcados() (pruebas.h),
// shared by both systems' sides of the platform layer. Private to platform/.
// Only the test build of the platform (QUELVARA_COSTURAS) has them; in the
// shipped build they are constants, and the checks fold away.
#pragma once

#include <cstddef>
#include <cstdint>

namespace quelvara::plataforma::costura {

#if defined(QUELVARA_COSTURAS)
// Called by every flush (of a file, or of a folder's entries), which it
// counts: true when the flush is only simulated (after the pause it asks for).
bool volcado_simulado(bool carpeta = false);

// Whether the full-disk simulation is on.
bool disco_lleno_simulado();
// One more write that grows a file: false once the simulated disk is full.
bool crecer();

// Whether a write of `largo` bytes at `posicion` may go on; `tamanio()` gives
// the file's size, asked only while the simulation is on (overwriting bytes
// already in the file always may).
template <class Tamanio>
bool cabe(uint64_t posicion, size_t largo, Tamanio tamanio) {
  if (!disco_lleno_simulado()) return true;
  if (posicion + largo <= tamanio()) return true;
  return crecer();
}
#else
constexpr bool volcado_simulado(bool = false) { return false; }
template <class Tamanio>
constexpr bool cabe(uint64_t, size_t, Tamanio) {
  return true;
}
#endif

}  // namespace quelvara::plataforma::costura
