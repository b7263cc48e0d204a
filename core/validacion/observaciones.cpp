#include "core/validacion/observaciones.h"

#include <string_view>

#include "core/datos/esquemas.h"
#include "core/validacion/formularios.h"

namespace quelvara::validacion {

std::pair<size_t, size_t> Observaciones::lugar(uint32_t recno) const {
  if (!tiene(recno)) return {0, 0};
  const size_t k = grupo_[recno] - 1;
  return {desde_[k], desde_[k + 1]};
}

Observaciones::Fila Observaciones::fila(size_t i) const {
  const auto& [recno, falla] = fallas_.at(i);
  const size_t k = grupo_[recno] - 1;
  Fila f;
  formar_fila(formula_, recno, std::string_view(referencias_).substr(k * ancho_, ancho_), falla, f);
  return f;
}

std::vector<Observaciones::Fila> Observaciones::de(uint32_t recno) const {
  std::vector<Fila> r;
  const auto [desde, hasta] = lugar(recno);
  for (size_t i = desde; i < hasta; ++i) r.push_back(fila(i));
  return r;
}

std::optional<Observaciones> observar_presentacion(const Contexto& c, const tabla::Tabla& t,
                                                   const std::atomic<bool>* cancelar) {
  std::vector<std::string> registro, anterior;
  en_blanco(t.estructura(), anterior);
  const Contexto k{c.formula, c.catalogos, c.busquedas, c.c_redhas, {}, registro, anterior, 0, c.ncoef_aforo};
  const std::vector<uint32_t> orden = t.recorrido_por(datos::formulario(c.formula).etiqueta_presentacion);
  std::optional<Hallazgos> h = hallar_presentacion(k, t, orden, cancelar);
  if (!h) return std::nullopt;

  // The failures of a record follow one another: one group per record, with
  // the reference its rows carry.
  Observaciones o;
  o.formula_ = c.formula;
  o.fallas_ = std::move(h->fallas);
  o.grupo_.assign(static_cast<size_t>(t.total()) + 1, 0);
  o.ancho_ = static_cast<size_t>(t.estructura().campos.at(1).ancho);
  for (size_t i = 0; i < o.fallas_.size(); ++i) {
    const uint32_t recno = o.fallas_[i].first;
    if (i > 0 && recno == o.fallas_[i - 1].first) continue;
    o.registros_.push_back(recno);
    o.desde_.push_back(static_cast<uint32_t>(i));
    o.grupo_[recno] = static_cast<uint32_t>(o.registros_.size());
    o.referencias_.append(t.valor(recno, 1));
  }
  o.desde_.push_back(static_cast<uint32_t>(o.fallas_.size()));
  return o;
}

}  // namespace quelvara::validacion
