// The three forms' validation operations over the application object's record
// arrays: the rules applied by the shared frame, one error row per failure.
#include "core/validacion/formularios.h"

#include <string>
#include <vector>

#include "core/app/pramel.h"
#include "core/comun/texto.h"
#include "core/validacion/campos.h"
#include "core/validacion/reglas.h"

namespace quelvara::validacion {

namespace {

constexpr size_t kAnchoMensaje = 100;

// Writes the failures of one record as error rows: form code, record number,
// field number, and the rule's text with "   Nro. Ref. " and the reference.
void anotar(pramel& oapp, std::string_view codigo, const std::vector<std::string>& r,
            const std::vector<Falla>& fallas) {
  static thread_local std::vector<std::string> fila(4);
  const std::string_view referencia = Contexto::elemento(r, 2);
  for (const Falla& f : fallas) {
    fila[0].assign(codigo);
    fila[1] = std::to_string(oapp.nroreg);
    fila[2] = std::to_string(f.campo);
    std::string& m = fila[3];
    m.assign(*f.mensaje);
    m += "   Nro. Ref. ";
    m += referencia;
    if (m.size() > kAnchoMensaje) m.resize(kAnchoMensaje);
    if (oapp.berror_lote) oapp.berror_lote->agregar(fila);
    else if (oapp.berror) oapp.berror->agregar(fila);
  }
}

bool validar(pramel& oapp, const Reglamento& rg, const std::vector<std::string>& r,
             const std::vector<std::string>& ant, char modo) {
  Entorno e;
  e.provincias = oapp.provincias.get();
  e.aforo = oapp.aforo.get();
  e.c_redhas = oapp.c_redhas;
  e.modo = modo;
  e.ncoef_aforo = &oapp.ncoef_aforo;
  static thread_local std::vector<Falla> fallas;
  fallas.clear();
  const bool ok = aplicar(rg, Contexto{r, ant, e}, fallas);
  if (!ok) anotar(oapp, rg.codigo, r, fallas);
  return ok;
}

}  // namespace

bool valida_f2929(pramel& oapp, char modo) {
  return validar(oapp, reglas_2929(), oapp.r2929, oapp.r2929ant, modo);
}

bool valida_f3055(pramel& oapp, char modo) {
  return validar(oapp, reglas_3055(), oapp.r3055, oapp.r3055ant, modo);
}

bool valida_f9999(pramel& oapp, char modo) {
  const bool ok = validar(oapp, reglas_9999(), oapp.r9999, oapp.r9999ant, modo);
  // The description is cleaned after the rules, when it is not blank.
  if (oapp.r9999.size() >= 7 && !texto::en_blanco(oapp.r9999[6])) limpiar_descripcion(oapp.r9999[6]);
  return ok;
}

}  // namespace quelvara::validacion
