// The three forms' validation operations over the application object's record
// arrays: the rules applied by the shared frame, one error row per failure.
#include "core/validacion/formularios.h"

#include <string>
#include <vector>

#include "core/app/pramel.h"
#include "core/comun/texto.h"
#include "core/datos/catalogos.h"
#include "core/datos/esquemas.h"
#include "core/validacion/campos.h"

namespace quelvara::validacion {

namespace {

constexpr size_t kAnchoMensaje = 100;

const Reglamento& reglamento(datos::Formula f) {
  switch (f) {
    case datos::Formula::F2929: return reglas_2929();
    case datos::Formula::F3055: return reglas_3055();
    case datos::Formula::F9999: return reglas_9999();
  }
  return reglas_3055();
}

bool validar(pramel& oapp, datos::Formula f, std::vector<std::string>& r, const std::vector<std::string>& ant,
             char modo) {
  static thread_local std::vector<Falla> fallas;
  fallas.clear();
  const bool ok = aplicar_reglas(oapp, f, r, ant, modo, fallas);
  if (!ok) anotar(oapp, f, Contexto::elemento(r, 2), fallas);
  return ok;
}

}  // namespace

bool aplicar_reglas(pramel& oapp, datos::Formula f, std::vector<std::string>& r,
                    const std::vector<std::string>& ant, char modo, std::vector<Falla>& fallas) {
  Entorno e;
  e.provincias = oapp.provincias.get();
  e.aforo = oapp.aforo.get();
  e.c_redhas = oapp.c_redhas;
  e.modo = modo;
  e.ncoef_aforo = &oapp.ncoef_aforo;
  const bool ok = aplicar(reglamento(f), Contexto{r, ant, e}, fallas);
  limpiar_registro(f, r);
  return ok;
}

void limpiar_registro(datos::Formula f, std::vector<std::string>& r) {
  // Form 9999: the description is cleaned after the rules, when it is not blank.
  if (f == datos::Formula::F9999 && r.size() >= 7 && !texto::en_blanco(r[6])) limpiar_descripcion(r[6]);
}

void anotar(pramel& oapp, datos::Formula f, std::string_view referencia, const std::vector<Falla>& fallas) {
  static thread_local std::vector<std::string> fila(4);
  for (const Falla& x : fallas) {
    fila[0].assign(datos::formulario(f).codigo);
    fila[1] = std::to_string(oapp.nroreg);
    fila[2] = std::to_string(x.campo);
    std::string& m = fila[3];
    m.assign(*x.mensaje);
    m += "   Nro. Ref. ";
    m += referencia;
    if (m.size() > kAnchoMensaje) m.resize(kAnchoMensaje);
    if (oapp.berror_lote) oapp.berror_lote->agregar(fila);
    else if (oapp.berror) oapp.berror->agregar(fila);
  }
}

void preparar_catalogos(const pramel& oapp) {
  if (oapp.provincias) datos::provincia_valida(*oapp.provincias, "00");
  if (oapp.aforo) oapp.aforo->recorrido();
}

bool valida_f2929(pramel& oapp, char modo) { return validar(oapp, datos::Formula::F2929, oapp.r2929, oapp.r2929ant, modo); }
bool valida_f3055(pramel& oapp, char modo) { return validar(oapp, datos::Formula::F3055, oapp.r3055, oapp.r3055ant, modo); }
bool valida_f9999(pramel& oapp, char modo) { return validar(oapp, datos::Formula::F9999, oapp.r9999, oapp.r9999ant, modo); }

}  // namespace quelvara::validacion
