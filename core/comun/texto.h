// Text helpers. All text in the core is single-byte ISO 8859-1 held in
// std::string; UTF-8 appears only in source literals (converted with latin1())
// and at the edges (utf8() for terminals and screens).
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace quelvara::texto {

// UTF-8 to ISO 8859-1. Characters outside Latin-1 become '?'. Bytes that are
// not valid UTF-8 are taken as Latin-1 already.
std::string latin1(std::string_view utf8);

// ISO 8859-1 to UTF-8.
std::string utf8(std::string_view latin1);
// The same, appended to `destino`.
void anexar_utf8(std::string& destino, std::string_view latin1);

// Blanks removed at both ends / at the left / at the right (only ' ').
std::string_view recortar(std::string_view s);
std::string_view recortar_izq(std::string_view s);
std::string_view recortar_der(std::string_view s);

// True when the text holds only blanks (or nothing). Eight bytes at a time,
// inline: the checks call this for nearly every field.
inline bool en_blanco(std::string_view s) {
  constexpr uint64_t kOchoBlancos = 0x2020202020202020ULL;
  size_t i = 0;
  for (; i + 8 <= s.size(); i += 8) {
    uint64_t v;
    std::memcpy(&v, s.data() + i, 8);
    if (v != kOchoBlancos) return false;
  }
  for (; i < s.size(); ++i)
    if (s[i] != ' ') return false;
  return true;
}

// Upper case of a Latin-1 text: a-z and the accented lower-case letters of
// ISO 8859-1 (à..þ except ÷); ß and ÿ have no single-byte upper case and stay.
// This is the one place where letter case is folded.
char mayuscula(char c);
std::string mayusculas(std::string_view s);
void a_mayusculas(char* s, size_t largo);  // in place
inline void a_mayusculas(std::string& s) { a_mayusculas(s.data(), s.size()); }
// In place, only the bytes whose mark is not 0 (`marcas` as long as `s`):
// the fields of a record turned in one pass over it.
void a_mayusculas_marcadas(char* s, const unsigned char* marcas, size_t largo);
// Lower case, the inverse over the same letters (À..Þ except ×).
char minuscula(char c);
std::string minusculas(std::string_view s);
// Equal letter by letter once both are in upper case (same length).
bool iguales_sin_caso(std::string_view a, std::string_view b);

// The text cut or blank-padded on the right to exactly `ancho` characters.
std::string ajustar(std::string_view s, size_t ancho);

// The number written right-aligned in `ancho` characters with leading zeros
// (a negative number keeps its sign first).
std::string ceros(long long n, size_t ancho);

// The number with a thousands point: 200000 -> "200.000", -1234 -> "-1.234".
std::string con_miles(long long n);

// The numeric value of a text as the checks read it: the number with which
// it begins after leading blanks (an optional sign followed by digits); 0 when
// it does not begin with one.
long long valor_numerico(std::string_view s);

// A text made safe as part of a file name on every system: ASCII lower case,
// the accented letters of ISO 8859-1 folded to their base letter (ñ -> n),
// blanks as '_', anything but letters, digits, '-' and '_' left out, and no
// '_' doubled or at either end. "Situación 1" -> "situacion_1".
std::string para_nombre_de_archivo(std::string_view s);

// Exact comparison with the shorter text extended with blanks.
bool iguales(std::string_view a, std::string_view b);
int comparar(std::string_view a, std::string_view b);

}  // namespace quelvara::texto
