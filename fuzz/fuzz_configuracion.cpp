// The settings file on arbitrary bytes: the input is quelvara.conf (its
// owner's alone, as it must be). Reading may find no pass phrase, but must
// never crash, and a pass phrase it finds is a valid one.
#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/app/configuracion.h"
#include "comun.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* datos, size_t largo) {
  ::unsetenv(quelvara::variable_clavecifrado);
  const auto archivo = quelvara::fuzz::escribir(quelvara::archivo_configuracion,
                                                std::string_view(reinterpret_cast<const char*>(datos), largo));
  if (::chmod(archivo.c_str(), 0600) != 0) std::abort();
  std::string problema;
  const auto clave = quelvara::leer_clavecifrado(quelvara::fuzz::carpeta(), &problema);
  if (clave && !quelvara::clavecifrado_valida(*clave)) std::abort();
  if (clave && !problema.empty()) std::abort();
  return 0;
}
