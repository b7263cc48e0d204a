// The power-cut simulation needs the POSIX side's record of every file
// operation; on Windows it never cuts. Test build only, like the POSIX side.
#include "platform/pruebas.h"

namespace quelvara::plataforma {

void simular_corte_de_luz(long, unsigned) {}
bool hubo_corte_de_luz() { return false; }

}  // namespace quelvara::plataforma
