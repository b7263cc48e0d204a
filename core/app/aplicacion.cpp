#include "core/app/pramel.h"
#include "core/comun/texto.h"

namespace quelvara {

aplicacion::~aplicacion() = default;

std::string aplicacion::titulo_ventana() const {
  return cmainwindcaption + texto::latin1(" - Versión: ") + version_app;
}

}  // namespace quelvara
