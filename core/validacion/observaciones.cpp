#include "core/validacion/observaciones.h"

#include <string_view>

#include "core/datos/esquemas.h"
#include "core/validacion/formularios.h"

namespace quelvara::validacion {

std::span<const Observaciones::Fila> Observaciones::de(uint32_t recno) const {
  if (!tiene(recno)) return {};
  const size_t k = grupo_[recno] - 1;
  return std::span<const Fila>(filas_).subspan(desde_[k], desde_[k + 1] - desde_[k]);
}

std::optional<Observaciones> observar_presentacion(const Contexto& c, const tabla::Tabla& t,
                                                   const std::atomic<bool>* cancelar) {
  Observaciones o;
  std::vector<std::string> registro, anterior;
  en_blanco(t.estructura(), anterior);
  Contexto k{c.formula, c.catalogos, c.busquedas, c.c_redhas,   {nullptr, nullptr, &o.filas_},
             registro,  anterior,    0,           c.ncoef_aforo};
  const std::vector<uint32_t> orden = t.recorrido_por(datos::formulario(c.formula).etiqueta_presentacion);
  if (!verificar_presentacion(k, t, orden, cancelar)) return std::nullopt;

  // The rows of a record follow one another: one group per record.
  o.grupo_.assign(static_cast<size_t>(t.total()) + 1, 0);
  std::string_view previo;
  for (size_t i = 0; i < o.filas_.size(); ++i) {
    const std::string& nroreg = o.filas_[i][1];
    if (i > 0 && nroreg == previo) continue;
    previo = nroreg;
    const auto recno = static_cast<uint32_t>(std::stoul(nroreg));
    o.registros_.push_back(recno);
    o.desde_.push_back(static_cast<uint32_t>(i));
    if (recno < o.grupo_.size()) o.grupo_[recno] = static_cast<uint32_t>(o.registros_.size());
  }
  o.desde_.push_back(static_cast<uint32_t>(o.filas_.size()));
  return o;
}

}  // namespace quelvara::validacion
