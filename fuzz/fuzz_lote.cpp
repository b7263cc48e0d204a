// The batch reader and the batch-mode scan on arbitrary bytes: the first byte
// chooses the form, the rest is the batch file. Every input must end in a
// result (valid, with errors) without crashing, and a valid batch stores as
// many records as the work table holds. Every record then formed as the
// import stores it and checked as the presentation checks the table gets
// the same rows from the check of that record alone.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/app/pramel.h"
#include "core/app/sin_instalacion.h"
#include "core/carga/detalle.h"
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

  std::unique_ptr<tabla::Tabla>& almacen = oapp.tabla_formulario(f);
  almacen = tabla::Tabla::en_memoria(datos::formulario(f).esquema());
  carga::formar_registros(f, oapp.busquedas(), *trabajo, *almacen);
  if (almacen->cantidad() != trabajo->cantidad()) std::abort();
  oapp.verifica_presentacion(f);
  using Filas = std::vector<std::pair<int, std::string>>;
  std::vector<Filas> de_la_tabla(almacen->total() + 1);
  const tabla::Tabla& b = *oapp.berror;
  for (uint32_t n = 1; n <= b.total(); ++n)
    de_la_tabla.at(static_cast<size_t>(b.numero(n, 1)))
        .emplace_back(static_cast<int>(b.numero(n, 2)), std::string(carga::texto_regla(b.valor(n, 3))));
  // The first records, so that a long batch stays quick.
  for (uint32_t n = 1; n <= almacen->total() && n <= 64; ++n) {
    Filas solo;
    for (const auto& o : oapp.observaciones_presentacion(f, std::span<const uint32_t>(&n, 1)))
      solo.emplace_back(o.campo, std::string(o.mensaje));
    if (solo != de_la_tabla[n]) std::abort();
  }
  return 0;
}
