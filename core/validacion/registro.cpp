// The presentation check of single stored records: the rule rows applied to
// each record against the one before it in the presentation order, as the
// check of the whole table applies them, with the rows named and shaped.
#include "core/validacion/registro.h"

#include <algorithm>

#include "core/comun/texto.h"
#include "core/comun/valores.h"
#include "core/datos/esquemas.h"
#include "core/validacion/formularios.h"

namespace quelvara::validacion {

const Regla* regla_de(datos::Formula f, const Falla& x) {
  // A failure points at its row's own message.
  if (x.mensaje == &regla_duplicado().mensaje) return &regla_duplicado();
  for (const Regla& r : reglamento(f).reglas)
    if (x.mensaje == &r.mensaje) return &r;
  return nullptr;
}

std::string esperado(const Regla& r, std::string_view c_redhas) {
  std::string e = texto::latin1(r.esperado);
  if (const size_t p = e.find("{hasta}"); p != std::string::npos) e.replace(p, 7, valores::dia(c_redhas));
  return e;
}

std::vector<Observacion> observaciones(const Contexto& c, tabla::Tabla& t, std::span<const uint32_t> recnos) {
  std::vector<Observacion> r;
  const datos::Formulario& form = datos::formulario(c.formula);
  const tabla::Estructura& e = t.estructura();
  const std::vector<uint32_t> orden = t.recorrido_por(form.etiqueta_presentacion);
  // Before the first record of the order, a blank one.
  std::vector<std::string> blanco;
  en_blanco(e, blanco);
  std::vector<std::string> registro, anterior;
  std::vector<std::string_view> vr, va;
  std::vector<Falla> fallas;
  for (const uint32_t recno : recnos) {
    const auto en = std::find(orden.begin(), orden.end(), recno);
    if (en == orden.end()) continue;
    t.leer(recno, registro);
    if (en == orden.begin()) anterior = blanco;
    else t.leer(*(en - 1), anterior);
    vistas(registro, vr);
    vistas(anterior, va);
    fallas.clear();
    valores::Coeficiente ncoef;
    aplicar_reglas(c, vr, va, Modo::presentacion, fallas, &ncoef);
    for (const Falla& x : fallas) {
      Observacion o;
      o.recno = recno;
      o.campo = x.campo;
      const auto& campos = form.esquema().campos;
      o.nombre = x.campo >= 1 && static_cast<size_t>(x.campo) <= campos.size()
                     ? std::string_view(campos[static_cast<size_t>(x.campo - 1)].nombre)
                     : std::string_view("registro");
      o.mensaje = *x.mensaje;
      if (const Regla* regla = regla_de(c.formula, x)) o.esperado = esperado(*regla, c.c_redhas);
      r.push_back(std::move(o));
    }
  }
  return r;
}

}  // namespace quelvara::validacion
