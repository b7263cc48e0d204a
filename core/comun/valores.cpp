#include "core/comun/valores.h"

#include "core/comun/texto.h"

namespace quelvara::valores {

std::optional<Coeficiente> Coeficiente::leer(std::string_view t) {
  t = texto::recortar(t);
  const size_t punto = t.find('.');
  const std::string_view enteros = t.substr(0, punto);
  const std::string_view decimales = punto == std::string_view::npos ? std::string_view() : t.substr(punto + 1);
  if (enteros.empty() || enteros.size() > 15 || decimales.size() > 2 ||
      (punto != std::string_view::npos && decimales.empty()))
    return std::nullopt;
  long long c = 0;
  for (char d : enteros) {
    if (d < '0' || d > '9') return std::nullopt;
    c = c * 10 + (d - '0');
  }
  for (size_t i = 0; i < 2; ++i) {
    const char d = i < decimales.size() ? decimales[i] : '0';
    if (d < '0' || d > '9') return std::nullopt;
    c = c * 10 + (d - '0');
  }
  return de_centesimos(c);
}

std::string Coeficiente::texto() const { return Importe(c_).texto(); }

Importe Importe::del_campo(std::string_view campo) { return Importe(texto::valor_numerico(campo)); }

std::optional<Importe> Importe::de_texto(std::string_view t, int max_enteros) {
  size_t marca = t.find(',');
  if (marca != std::string_view::npos && t.find(',', marca + 1) != std::string_view::npos) return std::nullopt;
  if (marca == std::string_view::npos) {
    const size_t punto = t.rfind('.');
    if (punto != std::string_view::npos && t.size() - punto - 1 >= 1 && t.size() - punto - 1 <= 2) marca = punto;
  }
  const bool con_marca = marca != std::string_view::npos;
  long long enteros = 0;
  int digitos = 0, decimales = 0, centavos = 0;
  for (size_t i = 0; i < t.size(); ++i) {
    const char c = t[i];
    if (con_marca && i == marca) continue;
    if (c == '.') {
      if (con_marca && i > marca) return std::nullopt;  // a thousands point among the decimals
      continue;
    }
    if (c < '0' || c > '9') return std::nullopt;
    if (con_marca && i > marca) {
      if (++decimales > 2) return std::nullopt;
      centavos += (c - '0') * (decimales == 1 ? 10 : 1);
    } else {
      if (++digitos > max_enteros) return std::nullopt;
      enteros = enteros * 10 + (c - '0');
    }
  }
  if (digitos + decimales == 0) return std::nullopt;
  return Importe(enteros * 100 + centavos);
}

std::string Importe::texto() const {
  const bool negativo = c_ < 0;
  const unsigned long long v = negativo ? 0ULL - static_cast<unsigned long long>(c_)
                                        : static_cast<unsigned long long>(c_);
  std::string r = texto::con_miles(static_cast<long long>(v / 100));
  const unsigned cent = static_cast<unsigned>(v % 100);
  r.push_back(',');
  r.push_back(static_cast<char>('0' + cent / 10));
  r.push_back(static_cast<char>('0' + cent % 10));
  return negativo ? "-" + r : r;
}

std::string Importe::campo(size_t ancho) const { return texto::ceros(c_, ancho); }

Importe Importe::aforado(Coeficiente coeficiente) const {
  const long long c = coeficiente.centesimos();
  if (c <= 0) return Importe(0);
  // |importe| / (c / 100), rounded half away from zero: (2 * 100 * |a| + c) / (2c),
  // taken apart so that no product leaves 64 bits.
  const unsigned long long a = c_ < 0 ? 0ULL - static_cast<unsigned long long>(c_)
                                      : static_cast<unsigned long long>(c_);
  const unsigned long long cu = static_cast<unsigned long long>(c);
  const unsigned long long q = (a / cu) * 100 + ((a % cu) * 200 + cu) / (2 * cu);
  return Importe(c_ < 0 ? -static_cast<long long>(q) : static_cast<long long>(q));
}

std::string dia(std::string_view f) {
  const std::string s = texto::ajustar(f, 8);
  return s.substr(6, 2) + "/" + s.substr(4, 2) + "/" + s.substr(0, 4);
}

bool es_entero(std::string_view s) {
  if (!s.empty() && (s[0] == '-' || s[0] == '+')) s.remove_prefix(1);
  if (s.empty()) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

}  // namespace quelvara::valores
