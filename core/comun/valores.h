// Values as the clerk reads them: amounts in exact hundredths, the haircut
// coefficients of the catalogue in exact hundredths, days as dd/mm/yyyy.
// Texts are ISO 8859-1; amounts are shown the Argentine way (1.234,56).
#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quelvara::valores {

// A haircut coefficient in exact hundredths: 1.25 is 125.
class Coeficiente {
 public:
  constexpr Coeficiente() = default;
  static constexpr Coeficiente de_centesimos(long long c) {
    Coeficiente r;
    r.c_ = c;
    return r;
  }
  // The catalogue's text: digits with an optional point and at most two
  // decimals ("1.25", "2", "1.5"), blanks around it allowed; none for
  // anything else.
  static std::optional<Coeficiente> leer(std::string_view texto);
  constexpr long long centesimos() const { return c_; }
  // With a decimal comma: "1,25".
  std::string texto() const;
  friend constexpr bool operator==(Coeficiente, Coeficiente) = default;

 private:
  long long c_ = 0;
};

// An amount in exact hundredths of the currency unit.
class Importe {
 public:
  constexpr Importe() = default;
  constexpr explicit Importe(long long centesimos) : c_(centesimos) {}

  // A stored field (11 digits) as the checks read it: the number it begins
  // with after leading blanks, 0 when it begins with none.
  static Importe del_campo(std::string_view campo);
  // The text of an amount box: a comma before at most two decimals, points
  // between thousands; without a comma a last point before one or two digits
  // is the decimal mark ("1234.56" is 1.234,56). At most `enteros` whole
  // digits. None for anything else (empty text included).
  static std::optional<Importe> de_texto(std::string_view texto, int enteros = 9);

  constexpr long long centesimos() const { return c_; }
  // "1.234,56", "-0,05".
  std::string texto() const;
  // The stored field: the hundredths with leading zeros in `ancho` digits.
  std::string campo(size_t ancho = 11) const;

  // Divided by a coefficient, to the nearest hundredth, halves away from
  // zero; 0 for a coefficient not above zero.
  Importe aforado(Coeficiente coeficiente) const;

  constexpr Importe& operator+=(Importe o) {
    c_ += o.c_;
    return *this;
  }
  constexpr Importe& operator-=(Importe o) {
    c_ -= o.c_;
    return *this;
  }
  friend constexpr Importe operator+(Importe a, Importe b) { return a += b; }
  friend constexpr Importe operator-(Importe a, Importe b) { return a -= b; }
  friend constexpr auto operator<=>(Importe, Importe) = default;

 private:
  long long c_ = 0;
};

// The day of a YYYYMMDD text as dd/mm/yyyy, taken by position (characters
// 7-8, 5-6, 1-4); a shorter text is blank-padded first.
std::string dia(std::string_view yyyymmdd);

// True when the text is an optional sign followed by one or more digits.
bool es_entero(std::string_view s);

}  // namespace quelvara::valores
