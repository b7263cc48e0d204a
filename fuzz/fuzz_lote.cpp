// The batch reader and the batch-mode scan on arbitrary bytes: the first byte
// chooses the form, the rest is the batch file. Every input must end in a
// result (valid, with errors) without crashing, and a valid batch stores as
// many records as the work table holds.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "core/app/pramel.h"
#include "core/app/sin_instalacion.h"
#include "core/carga/importacion.h"
#include "comun.h"

using namespace quelvara;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* datos, size_t largo) {
  if (largo == 0) return 0;
  const datos::Formula f = static_cast<datos::Formula>(datos[0] % 3);
  const auto archivo = fuzz::escribir("lote.txt",
                                      std::string_view(reinterpret_cast<const char*>(datos) + 1, largo - 1));
  SinUsuario ui;
  pramel oapp(fuzz::carpeta(), ui);
  oapp.c_redhas = "20261231";
  preparar_sin_instalacion(oapp);
  auto trabajo = carga::leer_lote(f, archivo);
  auto destino = tabla::Tabla::en_memoria(datos::formulario(f).esquema());
  validacion::Contexto c = oapp.contexto_validacion(f);
  const carga::Resultado r = carga::importar(c, *trabajo, destino.get());
  if (r == carga::Resultado::Valido && destino->cantidad() != trabajo->cantidad()) std::abort();
  if (r != carga::Resultado::Valido && !destino->vacia()) std::abort();  // all or nothing
  return 0;
}
