#include "platform/costuras.h"

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/plataforma.h"
#include "platform/pruebas.h"

namespace quelvara::plataforma {

namespace {
std::atomic<long> g_crecer_permitidas{-1};                       // simular_disco_lleno(): -1 when off
std::atomic<long> g_pausa_volcado{-1};                           // simular_volcados(): -1 for real flushes
std::atomic<long> g_volcados_archivo{0}, g_volcados_carpeta{0};  // flushes asked, real or simulated
}  // namespace

void simular_volcados(long pausa_us) { g_pausa_volcado = pausa_us < 0 ? -1 : pausa_us; }

Volcados volcados_pedidos() { return {g_volcados_archivo.load(), g_volcados_carpeta.load()}; }

void simular_disco_lleno(long escrituras) { g_crecer_permitidas = escrituras < 0 ? -1 : escrituras; }

namespace costura {

bool volcado_simulado(bool carpeta) {
  ++(carpeta ? g_volcados_carpeta : g_volcados_archivo);
  const long p = g_pausa_volcado.load();
  if (p < 0) return false;
  if (p > 0) std::this_thread::sleep_for(std::chrono::microseconds(p));
  return true;
}

bool disco_lleno_simulado() { return g_crecer_permitidas.load() >= 0; }

bool crecer() {
  long quedan = g_crecer_permitidas.load();
  while (quedan > 0 && !g_crecer_permitidas.compare_exchange_weak(quedan, quedan - 1)) {
  }
  return quedan != 0;
}

}  // namespace costura

}  // namespace quelvara::plataforma
