#include "core/validacion/campos.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

#include "core/comun/texto.h"

namespace quelvara::validacion {

namespace {

bool es_digito(char c) { return c >= '0' && c <= '9'; }

}  // namespace

bool valida_numero(std::string_view texto) {
  for (char c : texto::recortar(texto))
    if (!es_digito(c)) return false;
  return true;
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
  // The upper case in a buffer of its own: at most 8 characters.
  char mayus[8];
  std::copy(t.begin(), t.end(), mayus);
  texto::a_mayusculas(mayus, t.size());
  const std::string_view T(mayus, t.size());
  const std::string_view ultimas = T.substr(T.size() - 3);
  const std::string_view numero = t.substr(1, 4);
  const long long valor = texto::valor_numerico(numero);
  const bool forma_nueva = T[0] >= 'A' && T[0] <= 'Z' && ultimas >= "AAA" && ultimas <= "ZZZ" &&
                           T.find('\xD1') == std::string_view::npos && valida_numero(numero) && valor >= 1000 &&
                           valor <= 9999;
  if (forma_nueva) return true;
  const long long viejo = texto::valor_numerico(t);
  return viejo >= 1000 && viejo <= 9999;
}

bool fecha_valida(std::string_view f) {
  if (f.size() != 8) return false;
  for (char c : f)
    if (!es_digito(c)) return false;
  auto num = [&](size_t desde, size_t largo) {
    int n = 0;
    for (size_t i = desde; i < desde + largo; ++i) n = n * 10 + (f[i] - '0');
    return n;
  };
  const int anio = num(0, 4), mes = num(4, 2), dia = num(6, 2);
  if (anio < 1 || mes < 1 || mes > 12 || dia < 1) return false;
  static constexpr int dias[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool bisiesto = (anio % 4 == 0 && anio % 100 != 0) || anio % 400 == 0;
  return dia <= dias[mes - 1] + (mes == 2 && bisiesto ? 1 : 0);
}

long long importe_aforado(long long importe, long long c) {
  if (c <= 0) return 0;
  // |importe| / (c / 100), rounded half away from zero: (2 * 100 * |a| + c) / (2c).
  const unsigned long long a = importe < 0 ? 0ULL - static_cast<unsigned long long>(importe)
                                           : static_cast<unsigned long long>(importe);
  const unsigned long long cu = static_cast<unsigned long long>(c);
  const unsigned long long q = (a / cu) * 100 + ((a % cu) * 200 + cu) / (2 * cu);
  return importe < 0 ? -static_cast<long long>(q) : static_cast<long long>(q);
}

long long en_centesimos(double coeficiente) { return std::llround(coeficiente * 100.0); }

namespace {

// Byte by byte: what each ISO 8859-1 character of a description becomes.
std::array<char, 256> tabla_limpieza() {
  std::array<char, 256> t{};
  for (int c = 0; c < 256; ++c) t[static_cast<size_t>(c)] = ' ';
  for (int c = 'A'; c <= 'Z'; ++c) t[static_cast<size_t>(c)] = static_cast<char>(c);
  for (int c = 'a'; c <= 'z'; ++c) t[static_cast<size_t>(c)] = static_cast<char>(c);
  for (int c = '0'; c <= '9'; ++c) t[static_cast<size_t>(c)] = static_cast<char>(c);
  for (unsigned char c : std::string_view("&-.,:;/+*%$?!"))
    t[c] = static_cast<char>(c);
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
