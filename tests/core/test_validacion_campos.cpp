// The shared field checks and the small computations of the rules.
#include <gtest/gtest.h>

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
      {"C1425ABC", true},  {"c1425abc", true},  {"1425", true},      {"  1425  ", true},
      {"0999", false},     {"C0999ABC", false}, {"C1425AB1", true},  {"1425ABCD", true},
      {"14255", false},    {"142555", false},   {"1425555", false},  {"", false},
      {latin1("Ñ1425ABC"), false},               {latin1("C1425AÑC"), false},
      {latin1("c1425añc"), false},               {"C1425AB", false}, {"9999", true},
      {"10000", false},    {"C 425ABC", false}, {"11111111", false},  {"A999ABCD", false},
  };
  for (const auto& c : casos) EXPECT_EQ(pramel::valida_codpos(c.texto), c.esperado) << c.texto;
}

TEST(ValorCero, ComoElValorNumerico) {
  for (const char* t : {"", "   ", "0", "000", " 00 ", "+0", "-00", "0a", "00 1", "0-1", "1", " 01", "-1", "+10",
                        "1a", "a1", "- 1", "--1", "00000000000", "00000000001", "99999999999999999999999999"})
    EXPECT_EQ(validacion::valor_cero(t), texto::valor_numerico(t) == 0) << '[' << t << ']';
}

TEST(ValidaNumero, Casos) {
  struct Caso {
    std::string texto;
    bool esperado;
  } casos[] = {{"", true},     {"   ", true},  {" 12 ", true}, {"0012", true},
               {"1 2", false}, {"-1", false},  {"1,5", false}, {"12a", false}};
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

TEST(ImporteAforado, RedondeoAlCentesimoMasCercano) {
  struct Caso {
    long long importe, coef, esperado;
  } casos[] = {
      {7, 125, 6},   {10000, 125, 8000}, {1, 150, 1},   {2, 150, 1},  {300, 150, 200},  {301, 150, 201},
      {5, 125, 4},   {3, 150, 2},        {9, 150, 6},   {0, 125, 0},  {-7, 125, -6},    {-3, 150, -2},
      {-1, 150, -1}, {99999999999LL, 125, 79999999999LL},  // the widest amount: 79999999999.2
      {10, 0, 0},
  };
  // 5 / 1.25 = 4 exactly; 3 / 1.5 = 2; 9 / 1.5 = 6; a half: 0.5 hundredth away from zero.
  for (const auto& c : casos)
    EXPECT_EQ(validacion::importe_aforado(c.importe, c.coef), c.esperado) << c.importe << '/' << c.coef;
  // Exact halves: 1 / 2.00 = 0.5 -> 1, -1 / 2.00 -> -1, 3 / 2.00 = 1.5 -> 2.
  EXPECT_EQ(validacion::importe_aforado(1, 200), 1);
  EXPECT_EQ(validacion::importe_aforado(-1, 200), -1);
  EXPECT_EQ(validacion::importe_aforado(3, 200), 2);
  EXPECT_EQ(validacion::en_centesimos(1.25), 125);
  EXPECT_EQ(validacion::en_centesimos(1.5), 150);
}

TEST(LimpiarDescripcion, AcentosYCaracteresNoAdmitidos) {
  std::string d = latin1("Casa en Córdoba (centro) Ñandú ñu ÀÂÄÈÊËÌÎÏÒÔÖÙÛÜ àâäèêëìîïòôöùûü Çç ¿?¡! &-.,:;/+*%$ ÃãÅ\"#'@_");
  const size_t largo = d.size();
  validacion::limpiar_descripcion(d);
  EXPECT_EQ(d.size(), largo);
  EXPECT_EQ(texto::utf8(d), "Casa en Cordoba  centro  Ñandu ñu AAAEEEIIIOOOUUU aaaeeeiiiooouuu Cc ¿?¡! &-.,:;/+*%$         ");
  std::string raro("\x01\t\x7f\xff\xd7", 5);
  validacion::limpiar_descripcion(raro);
  EXPECT_EQ(raro, "     ");
}

}  // namespace
}  // namespace quelvara
