// The shared field checks and the small computations of the rules.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>

#include "apoyo/registros.h"
#include "core/app/pramel.h"
#include "core/comun/texto.h"
#include "core/validacion/campos.h"

namespace quelvara {
namespace {

using texto::latin1;

TEST(ValidaCuit, Casos) {
  const std::string ok = prueba::cuit_valido(7);
  ASSERT_TRUE(pramel::valida_cuit(ok));
  // A valid number with its check digit changed, and one with a letter that
  // counts 0 in the sum: replacing a 0 digit by a letter keeps the sum.
  std::string otro_digito = ok;
  otro_digito[10] = static_cast<char>('0' + (ok[10] - '0' + 1) % 10);
  std::string con_cero = "20" + std::string("30000000");
  int suma = 0;
  const int pesos[10] = {5, 4, 3, 2, 7, 6, 5, 4, 3, 2};
  for (int i = 0; i < 10; ++i) suma += (con_cero[static_cast<size_t>(i)] - '0') * pesos[i];
  const int dv = (11 - suma % 11) % 11;
  ASSERT_NE(dv, 10);
  con_cero += static_cast<char>('0' + dv);
  ASSERT_TRUE(pramel::valida_cuit(con_cero));
  std::string con_letra = con_cero;
  con_letra[5] = 'X';  // was a 0

  struct Caso {
    std::string texto;
    bool esperado;
  } casos[] = {
      {ok, true},
      {otro_digito, false},
      {con_letra, true},
      {ok.substr(0, 10), false},  // 10 characters
      {ok + "0", false},          // 12 characters
      {ok.substr(0, 10) + " ", false},
      {"00000000000", false},
      {"21" + ok.substr(2), false},
      {"25" + ok.substr(2), false},
      {"20000000001", false},  // middle 00000000
      {"27111111110", false},  // middle 11111111, even though the sum would do
      {"20-12345678", false},
  };
  for (const auto& c : casos) EXPECT_EQ(pramel::valida_cuit(c.texto), c.esperado) << c.texto;

  // Every accepted prefix, the middle part and check digit recomputed.
  for (std::string p : {"20", "23", "24", "27", "30", "33", "34"}) {
    bool alguno = false;
    for (int k = 0; k < 20 && !alguno; ++k) {
      std::string s = p + texto::ceros(12345678 + k, 8);
      int sm = 0;
      for (int i = 0; i < 10; ++i) sm += (s[static_cast<size_t>(i)] - '0') * pesos[i];
      const int d = (11 - sm % 11) % 11;
      if (d == 10) continue;
      alguno = pramel::valida_cuit(s + static_cast<char>('0' + d));
    }
    EXPECT_TRUE(alguno) << p;
  }
}

TEST(ValidaIdFf, OnceCerosOCuit) {
  EXPECT_TRUE(pramel::valida_id_ff("00000000000"));
  EXPECT_TRUE(pramel::valida_id_ff("00000000000  "));
  EXPECT_FALSE(pramel::valida_cuit("00000000000"));
  EXPECT_TRUE(pramel::valida_id_ff(prueba::cuit_valido(3)));
  EXPECT_FALSE(pramel::valida_id_ff("0000000000"));
  EXPECT_FALSE(pramel::valida_id_ff("21000000001"));
}

TEST(ValidaCodpos, Casos) {
  struct Caso {
    std::string texto;
    bool esperado;
  } casos[] = {
      {"C1425ABC", true},
      {"c1425abc", true},
      {"1425", true},
      {"  1425  ", true},
      {"0999", false},
      {"C0999ABC", false},
      {"C1425AB1", true},
      {"1425ABCD", true},
      {"14255", false},
      {"142555", false},
      {"1425555", false},
      {"", false},
      {latin1("Ñ1425ABC"), false},
      {latin1("C1425AÑC"), false},
      {latin1("c1425añc"), false},
      {"C1425AB", false},
      {"9999", true},
      {"10000", false},
      {"C 425ABC", false},
      {"11111111", false},
      {"A999ABCD", false},
  };
  for (const auto& c : casos) EXPECT_EQ(pramel::valida_codpos(c.texto), c.esperado) << c.texto;
}

TEST(ValorCero, ComoElValorNumerico) {
  for (const char* t : {"",   "   ",  "0",   "000", " 00 ",        "+0",          "-00",
                        "0a", "00 1", "0-1", "1",   " 01",         "-1",          "+10",
                        "1a", "a1",   "- 1", "--1", "00000000000", "00000000001", "99999999999999999999999999"})
    EXPECT_EQ(validacion::valor_cero(t), texto::valor_numerico(t) == 0) << '[' << t << ']';
}

TEST(ValidaNumero, Casos) {
  struct Caso {
    std::string texto;
    bool esperado;
  } casos[] = {{"", true},     {"   ", true}, {" 12 ", true}, {"0012", true},
               {"1 2", false}, {"-1", false}, {"1,5", false}, {"12a", false}};
  for (const auto& c : casos) EXPECT_EQ(pramel::valida_numero(c.texto), c.esperado) << '[' << c.texto << ']';
}

TEST(FechaValida, Casos) {
  struct Caso {
    std::string texto;
    bool esperado;
  } casos[] = {{"20240229", true},  {"20230229", false}, {"21000229", false}, {"20000229", true},
               {"19000229", false}, {"20241231", true},  {"20241301", false}, {"20240001", false},
               {"20240100", false}, {"20240431", false}, {"00010101", true},  {"00000101", false},
               {"        ", false}, {"2024011", false},  {"2024 101", false}, {"2024a101", false}};
  for (const auto& c : casos) EXPECT_EQ(validacion::fecha_valida(c.texto), c.esperado) << c.texto;
}

// The checks as first written, plainly: the fast ones must agree with them.
namespace simple {

bool digitos(std::string_view t) {
  for (char c : t)
    if (c < '0' || c > '9') return false;
  return true;
}

bool valida_numero(std::string_view t) { return digitos(texto::recortar(t)); }

bool valida_codpos(std::string_view texto_cp) {
  const std::string_view t = texto::recortar(texto_cp);
  if (t.size() != 4 && t.size() != 8) return false;
  std::string T(t);
  for (char& c : T) c = texto::mayuscula(c);  // the table, byte by byte
  const std::string_view ultimas = std::string_view(T).substr(T.size() - 3);
  const std::string_view numero = t.substr(1, 4);
  const long long valor = texto::valor_numerico(numero);
  if (T[0] >= 'A' && T[0] <= 'Z' && ultimas >= "AAA" && ultimas <= "ZZZ" && T.find('\xD1') == std::string::npos &&
      valida_numero(numero) && valor >= 1000 && valor <= 9999)
    return true;
  const long long viejo = texto::valor_numerico(t);
  return viejo >= 1000 && viejo <= 9999;
}

bool fecha_valida(std::string_view f) {
  if (f.size() != 8 || !digitos(f)) return false;
  const int anio = std::stoi(std::string(f.substr(0, 4))), mes = std::stoi(std::string(f.substr(4, 2))),
            dia = std::stoi(std::string(f.substr(6, 2)));
  static constexpr int dias[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool bisiesto = (anio % 4 == 0 && anio % 100 != 0) || anio % 400 == 0;
  return anio >= 1 && mes >= 1 && mes <= 12 && dia >= 1 && dia <= dias[mes - 1] + (mes == 2 && bisiesto ? 1 : 0);
}

}  // namespace simple

// Texts drawn from the characters at the edges of what the checks tell apart.
std::string al_azar(std::mt19937& g, std::string_view alfabeto, size_t largo) {
  std::string s(largo, ' ');
  for (char& c : s) c = alfabeto[std::uniform_int_distribution<size_t>(0, alfabeto.size() - 1)(g)];
  return s;
}

TEST(ChequeosRapidos, ComoLosSimples) {
  std::mt19937 g(3055);
  // Every text of up to five characters from a small alphabet.
  const std::string_view chico = " 09a-/";
  for (size_t largo = 0; largo <= 5; ++largo) {
    size_t total = 1;
    for (size_t k = 0; k < largo; ++k) total *= chico.size();
    for (size_t n = 0; n < total; ++n) {
      std::string s;
      for (size_t k = 0, m = n; k < largo; ++k, m /= chico.size()) s += chico[m % chico.size()];
      ASSERT_EQ(validacion::valida_numero(s), simple::valida_numero(s)) << '[' << s << ']';
      ASSERT_EQ(validacion::valida_codpos(s), simple::valida_codpos(s)) << '[' << s << ']';
    }
  }
  // Postal codes: letters of both cases and their neighbours, Ñ ñ, digits, sign, blanks.
  const std::string codpos = latin1(" 0189@AZ[`az{+-ÑñÁá") + std::string("\xC0\xDE\xFE\xFF", 4);
  for (int k = 0; k < 300000; ++k) {
    std::string s = al_azar(g, codpos, 8);
    // Mostly near the new form, so that its last tests are reached.
    if (k % 2 == 0) s.replace(1, 4, al_azar(g, "0123456789", 4));
    if (k % 4 == 0) s[0] = 'C';
    ASSERT_EQ(validacion::valida_codpos(s), simple::valida_codpos(s)) << '[' << s << ']';
    const std::string padded = "  " + s.substr(0, static_cast<size_t>(k % 9)) + " ";
    ASSERT_EQ(validacion::valida_codpos(padded), simple::valida_codpos(padded)) << '[' << padded << ']';
  }
  // Dates: every day of years around the leap rules, and texts with a byte off.
  for (int anio : {0, 1, 4, 100, 1900, 1999, 2000, 2023, 2024, 2100, 2400, 9999})
    for (int mes = 0; mes <= 13; ++mes)
      for (int dia = 0; dia <= 32; ++dia) {
        const std::string f = texto::ceros(anio, 4) + texto::ceros(mes, 2) + texto::ceros(dia, 2);
        ASSERT_EQ(validacion::fecha_valida(f), simple::fecha_valida(f)) << f;
        for (char otro : {'/', ':', ' ', '\x80', '\xB0', 'a'})
          for (size_t i = 0; i < 8; ++i) {
            std::string g2 = f;
            g2[i] = otro;
            ASSERT_EQ(validacion::fecha_valida(g2), simple::fecha_valida(g2)) << g2;
          }
      }
}

TEST(LimpiarDescripcion, AcentosYCaracteresNoAdmitidos) {
  std::string d =
      latin1("Casa en Córdoba (centro) Ñandú ñu ÀÂÄÈÊËÌÎÏÒÔÖÙÛÜ àâäèêëìîïòôöùûü Çç ¿?¡! &-.,:;/+*%$ ÃãÅ\"#'@_");
  const size_t largo = d.size();
  validacion::limpiar_descripcion(d);
  EXPECT_EQ(d.size(), largo);
  EXPECT_EQ(texto::utf8(d),
            "Casa en Cordoba  centro  Ñandu ñu AAAEEEIIIOOOUUU aaaeeeiiiooouuu Cc ¿?¡! &-.,:;/+*%$         ");
  std::string raro("\x01\t\x7f\xff\xd7", 5);
  validacion::limpiar_descripcion(raro);
  EXPECT_EQ(raro, "     ");
}

}  // namespace
}  // namespace quelvara
