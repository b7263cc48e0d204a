#include "core/listados/formato.h"

#include "core/comun/texto.h"
#include "core/comun/valores.h"

namespace quelvara::listados {

using texto::recortar;
using valores::dia;
using valores::es_entero;
using valores::Importe;

static bool digitos(std::string_view s, size_t n) {
  if (s.size() != n) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

std::string formatear(std::string_view valor, Formato f) {
  std::string_view t = recortar(valor);
  if (t.empty()) return {};
  switch (f) {
    case Formato::Texto: return std::string(texto::recortar_der(valor));
    case Formato::Fecha: return digitos(t, 8) ? dia(t) : std::string(t);
    case Formato::Importe: return es_entero(t) ? Importe::del_campo(t).texto() : std::string(t);
    case Formato::Numero: return es_entero(t) ? std::to_string(texto::valor_numerico(t)) : std::string(t);
    case Formato::Cuit:
      return digitos(t, 11)
                 ? std::string(t.substr(0, 2)) + "-" + std::string(t.substr(2, 8)) + "-" + std::string(t.substr(10))
                 : std::string(t);
  }
  return std::string(t);
}

std::string encabezado_entidad(std::string_view codent, std::string_view noment, std::string_view desde,
                               std::string_view hasta) {
  static const std::string prefijo = " - Periodo de Asistencia: ";
  return std::string(codent) + " " + std::string(recortar(noment)) + prefijo + dia(desde) + " - " + dia(hasta);
}

}  // namespace quelvara::listados
