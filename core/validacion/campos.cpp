#include "core/validacion/campos.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "core/comun/texto.h"

namespace quelvara::validacion {

namespace {

bool es_digito(char c) { return c >= '0' && c <= '9'; }

}  // namespace

bool valida_numero(std::string_view t) {
  // One pass: blanks, digits, then nothing but blanks.
  size_t i = 0;
  while (i < t.size() && t[i] == ' ') ++i;
  while (i < t.size() && es_digito(t[i])) ++i;
  while (i < t.size() && t[i] == ' ') ++i;
  return i == t.size();
}

bool valor_cero(std::string_view t) {
  size_t i = 0;
  while (i < t.size() && t[i] == ' ') ++i;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
  for (; i < t.size() && es_digito(t[i]); ++i)
    if (t[i] != '0') return false;
  return true;
}

bool valida_cuit(std::string_view t) {
  if (t.size() != 11) return false;
  if (valor_cero(t)) return false;
  static constexpr std::string_view prefijos[] = {"20", "23", "24", "27", "30", "33", "34"};
  bool prefijo = false;
  for (std::string_view p : prefijos) prefijo = prefijo || t.substr(0, 2) == p;
  if (!prefijo) return false;
  const std::string_view medio = t.substr(2, 8);
  if (es_digito(medio[0]) && medio.find_first_not_of(medio[0]) == std::string_view::npos) return false;
  static constexpr int pesos[11] = {5, 4, 3, 2, 7, 6, 5, 4, 3, 2, 1};
  int suma = 0;
  for (size_t i = 0; i < 11; ++i) suma += (es_digito(t[i]) ? t[i] - '0' : 0) * pesos[i];
  return suma % 11 == 0;
}

bool valida_id_ff(std::string_view t) {
  if (texto::recortar_der(t) == "00000000000") return true;
  return valida_cuit(t);
}

bool valida_codpos(std::string_view texto_cp) {
  const std::string_view t = texto::recortar(texto_cp);
  if (t.size() != 4 && t.size() != 8) return false;
  // The new form: a letter, four digits that make at least 1000, and three
  // characters between "AAA" and "ZZZ" in upper case, no Ñ anywhere (a
  // four-character text has only three digits for it, below 1000).
  if (t.size() == 8) {
    const auto M = [&](size_t i) { return static_cast<unsigned char>(texto::mayuscula(t[i])); };
    const unsigned char u0 = M(0), u5 = M(5), u6 = M(6), u7 = M(7);
    const bool letra = u0 >= 'A' && u0 <= 'Z';
    const bool digitos = t[1] >= '1' && t[1] <= '9' && es_digito(t[2]) && es_digito(t[3]) && es_digito(t[4]);
    // Lexicographically: "AAA" <= u5 u6 u7 <= "ZZZ".
    const bool desde_aaa = u5 > 'A' || (u5 == 'A' && (u6 > 'A' || (u6 == 'A' && u7 >= 'A')));
    const bool hasta_zzz = u5 < 'Z' || (u5 == 'Z' && (u6 < 'Z' || (u6 == 'Z' && u7 <= 'Z')));
    const bool sin_enie = u5 != 0xD1 && u6 != 0xD1 && u7 != 0xD1;  // the other places hold a letter or digits
    if (letra && digitos && desde_aaa && hasta_zzz && sin_enie) return true;
  }
  const long long viejo = texto::valor_numerico(t);
  return viejo >= 1000 && viejo <= 9999;
}

bool fecha_valida(std::string_view f) {
  if (f.size() != 8) return false;
  // Eight digits, told on the eight bytes at once: each has 3 as its high
  // half, and adding 6 leaves it there.
  uint64_t v;
  std::memcpy(&v, f.data(), 8);
  constexpr uint64_t kAltas = 0xF0F0F0F0F0F0F0F0ULL, kTreses = 0x3030303030303030ULL, kSeises = 0x0606060606060606ULL;
  if ((v & kAltas) != kTreses || ((v + kSeises) & kAltas) != kTreses) return false;
  auto d = [&](size_t i) { return f[i] - '0'; };
  const int anio = d(0) * 1000 + d(1) * 100 + d(2) * 10 + d(3), mes = d(4) * 10 + d(5), dia = d(6) * 10 + d(7);
  if (anio < 1 || mes < 1 || mes > 12 || dia < 1) return false;
  static constexpr int dias[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (dia <= dias[mes - 1]) return true;
  const bool bisiesto = (anio % 4 == 0 && anio % 100 != 0) || anio % 400 == 0;
  return mes == 2 && dia == 29 && bisiesto;
}

namespace {

// Byte by byte: what each ISO 8859-1 character of a description becomes.
std::array<char, 256> tabla_limpieza() {
  std::array<char, 256> t{};
  for (int c = 0; c < 256; ++c) t[static_cast<size_t>(c)] = ' ';
  for (int c = 'A'; c <= 'Z'; ++c) t[static_cast<size_t>(c)] = static_cast<char>(c);
  for (int c = 'a'; c <= 'z'; ++c) t[static_cast<size_t>(c)] = static_cast<char>(c);
  for (int c = '0'; c <= '9'; ++c) t[static_cast<size_t>(c)] = static_cast<char>(c);
  for (unsigned char c : std::string_view("&-.,:;/+*%$?!")) t[c] = static_cast<char>(c);
  // Ñ ñ ¿ ¡ stay.
  for (int c : {0xD1, 0xF1, 0xBF, 0xA1}) t[static_cast<size_t>(c)] = static_cast<char>(c);
  // Vowels with acute, circumflex, diaeresis or grave accent, and the cedilla.
  struct Plano {
    char letra;
    unsigned char acentos[4];
  };
  static constexpr Plano planos[] = {
      {'A', {0xC0, 0xC1, 0xC2, 0xC4}}, {'E', {0xC8, 0xC9, 0xCA, 0xCB}}, {'I', {0xCC, 0xCD, 0xCE, 0xCF}},
      {'O', {0xD2, 0xD3, 0xD4, 0xD6}}, {'U', {0xD9, 0xDA, 0xDB, 0xDC}},
  };
  for (const Plano& p : planos)
    for (unsigned char a : p.acentos) {
      t[a] = p.letra;
      t[static_cast<unsigned char>(a + 0x20)] = static_cast<char>(p.letra + ('a' - 'A'));
    }
  t[0xC7] = 'C';
  t[0xE7] = 'c';
  return t;
}

}  // namespace

void limpiar_descripcion(char* desc, size_t largo) {
  static const std::array<char, 256> t = tabla_limpieza();
  for (char* fin = desc + largo; desc < fin; ++desc) *desc = t[static_cast<unsigned char>(*desc)];
}

void limpiar_descripcion(std::string& desc) { limpiar_descripcion(desc.data(), desc.size()); }

}  // namespace quelvara::validacion
