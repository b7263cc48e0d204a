// Flushes to the disk simulated by a pause while the object lives (see
// plataforma::simular_volcados), for tests where only the order of the
// writes matters and the disk's speed would otherwise set their time.
#pragma once

#include "platform/plataforma.h"
#include "platform/pruebas.h"

namespace quelvara::prueba {

struct VolcadosSimulados {
  explicit VolcadosSimulados(long pausa_us) { plataforma::simular_volcados(pausa_us); }
  ~VolcadosSimulados() { plataforma::simular_volcados(-1); }
  VolcadosSimulados(const VolcadosSimulados&) = delete;
  VolcadosSimulados& operator=(const VolcadosSimulados&) = delete;
};

}  // namespace quelvara::prueba
