#include "core/listados/formato.h"

#include "core/comun/texto.h"

namespace quelvara::listados {

using texto::recortar;

bool es_entero(std::string_view s) {
  if (!s.empty() && (s[0] == '-' || s[0] == '+')) s.remove_prefix(1);
  if (s.empty()) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

std::string importe(long long c) {
  bool negativo = c < 0;
  unsigned long long v = negativo ? 0ULL - static_cast<unsigned long long>(c) : static_cast<unsigned long long>(c);
  std::string r = texto::con_miles(static_cast<long long>(v / 100));
  unsigned cent = static_cast<unsigned>(v % 100);
  r.push_back(',');
  r.push_back(static_cast<char>('0' + cent / 10));
  r.push_back(static_cast<char>('0' + cent % 10));
  return negativo ? "-" + r : r;
}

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
    case Formato::Texto:
      return std::string(texto::recortar_der(valor));
    case Formato::Fecha:
      return digitos(t, 8) ? dia(t) : std::string(t);
    case Formato::Importe:
      return es_entero(t) ? importe(texto::valor_numerico(t)) : std::string(t);
    case Formato::Numero:
      return es_entero(t) ? std::to_string(texto::valor_numerico(t)) : std::string(t);
    case Formato::Cuit:
      return digitos(t, 11) ? std::string(t.substr(0, 2)) + "-" + std::string(t.substr(2, 8)) + "-" +
                                  std::string(t.substr(10))
                            : std::string(t);
  }
  return std::string(t);
}

std::string dia(std::string_view f) {
  std::string s = texto::ajustar(f, 8);
  return s.substr(6, 2) + "/" + s.substr(4, 2) + "/" + s.substr(0, 4);
}

std::string encabezado_entidad(std::string_view codent, std::string_view noment, std::string_view desde,
                               std::string_view hasta) {
  static const std::string prefijo = " - Periodo de Asistencia: ";
  return std::string(codent) + " " + std::string(recortar(noment)) + prefijo + dia(desde) + " - " + dia(hasta);
}

}  // namespace quelvara::listados
