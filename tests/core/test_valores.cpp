// Amounts in exact hundredths and the haircut coefficients: reading the
// stored field, the amount box's text and the catalogue's text; the
// Argentine form; sums; the haircut's rounding; days as dd/mm/yyyy.
#include <gtest/gtest.h>

#include <climits>
#include <optional>
#include <string>

#include "core/comun/valores.h"

namespace quelvara::valores {
namespace {

TEST(Importe, AforadoRedondeaLasMitadesLejosDeCero) {
  struct Caso {
    long long importe, coef, esperado;
  } casos[] = {
      {7, 125, 6},
      {10000, 125, 8000},
      {1, 150, 1},
      {2, 150, 1},
      {300, 150, 200},
      {301, 150, 201},
      {5, 125, 4},
      {3, 150, 2},
      {9, 150, 6},
      {0, 125, 0},
      {-7, 125, -6},
      {-3, 150, -2},
      {-1, 150, -1},
      {123456, 125, 98765},
      {1, 200, 1},
      {-1, 200, -1},
      {3, 200, 2},
      {-3, 200, -2},  // exact halves: 0,5 and 1,5 hundredths
      {5, 1000, 1},
      {-5, 1000, -1},
      {4, 1000, 0},
      {-4, 1000, 0},                        // a half and just under it
      {99999999999LL, 125, 79999999999LL},  // the widest amount: 79999999999.2
      {99999999999LL, 1, 9999999999900LL},  // the least coefficient
      {-9999999999LL, 150, -6666666666LL},  // the widest negative field (a sign and 10 digits)
      {LLONG_MAX, 100, LLONG_MAX},          // no product leaves 64 bits
      {10, 0, 0},
      {10, -125, 0},  // no coefficient: no haircut
  };
  for (const auto& c : casos)
    EXPECT_EQ(Importe(c.importe).aforado(Coeficiente::de_centesimos(c.coef)).centesimos(), c.esperado)
        << c.importe << '/' << c.coef;
}

TEST(Importe, FormaArgentinaYCampoGuardado) {
  struct Caso {
    long long c;
    const char* texto;
    const char* campo;
  } casos[] = {
      {0, "0,00", "00000000000"},
      {5, "0,05", "00000000005"},
      {-5, "-0,05", "-0000000005"},
      {123456, "1.234,56", "00000123456"},
      {100000000, "1.000.000,00", "00100000000"},
      {99999999999LL, "999.999.999,99", "99999999999"},
      {-123456789, "-1.234.567,89", "-0123456789"},
  };
  for (const auto& c : casos) {
    EXPECT_EQ(Importe(c.c).texto(), c.texto) << c.c;
    EXPECT_EQ(Importe(c.c).campo(), c.campo) << c.c;
    // The text reads back as the same amount.
    if (c.c >= 0) {
      EXPECT_EQ(Importe::de_texto(c.texto), Importe(c.c)) << c.texto;
    }
  }
  EXPECT_EQ(Importe(LLONG_MIN).texto(), "-92.233.720.368.547.758,08");
}

TEST(Importe, DelCampoComoLoLeenLosControles) {
  struct Caso {
    const char* campo;
    long long c;
  } casos[] = {
      {"00000123456", 123456},
      {"99999999999", 99999999999LL},
      {"-0000000005", -5},
      {"   12345   ", 12345},
      {"12a45", 12},
      {"           ", 0},
      {"abc", 0},
      {"", 0},
  };
  for (const auto& c : casos) EXPECT_EQ(Importe::del_campo(c.campo).centesimos(), c.c) << '"' << c.campo << '"';
}

TEST(Importe, TextoDeLaCaja) {
  struct Caso {
    const char* texto;
    std::optional<long long> c;
  } casos[] = {
      {"1.234,56", 123456},
      {"1234,56", 123456},
      {"1234,5", 123450},
      {"1234,", 123400},
      {"1234", 123400},
      {"0,05", 5},
      {",5", 50},
      {"1234.56", 123456},
      {"1234.5", 123450},
      {"1.234", 123400},
      {"1.234.567", 123456700},
      {"999.999.999,99", 99999999999LL},
      {"", std::nullopt},
      {",", std::nullopt},
      {"1,2,3", std::nullopt},
      {"1,234", std::nullopt},
      {"1,2.3", std::nullopt},
      {"-5", std::nullopt},
      {"12a", std::nullopt},
      {" 12", std::nullopt},
      {"1.000.000.000", std::nullopt},  // ten whole digits
  };
  for (const auto& c : casos) {
    const std::optional<Importe> i = Importe::de_texto(c.texto);
    EXPECT_EQ(i ? std::optional(i->centesimos()) : std::nullopt, c.c) << '"' << c.texto << '"';
  }
  EXPECT_EQ(Importe::de_texto("1.234,56", 3), std::nullopt);  // more whole digits than the box takes
  EXPECT_EQ(Importe::de_texto("123,4", 3), Importe(12340));
}

TEST(Importe, SumaDeUnMillonDeLosMayoresSinDesborde) {
  const Importe mayor = Importe::del_campo("99999999999");
  Importe total;
  for (int i = 0; i < 1000000; ++i) total += mayor;
  EXPECT_EQ(total.centesimos(), 99999999999000000LL);
  EXPECT_EQ(total.texto(), "999.999.999.990.000,00");
  EXPECT_LT(Importe(-1), Importe());
  EXPECT_GT(total, mayor);
  EXPECT_EQ(Importe(2) + Importe(-5), Importe(-3));
}

TEST(Coeficiente, TextoDelCatalogo) {
  struct Caso {
    const char* texto;
    std::optional<long long> c;
  } casos[] = {
      {"       1.25", 125},
      {"1.50", 150},
      {"0.00", 0},
      {"2", 200},
      {"1.5", 150},
      {"  10.05 ", 1005},
      {"", std::nullopt},
      {"1.", std::nullopt},
      {".5", std::nullopt},
      {"1,25", std::nullopt},
      {"1.255", std::nullopt},
      {"-1.25", std::nullopt},
      {"1 .25", std::nullopt},
      {"abc", std::nullopt},
  };
  for (const auto& c : casos) {
    const std::optional<Coeficiente> k = Coeficiente::leer(c.texto);
    EXPECT_EQ(k ? std::optional(k->centesimos()) : std::nullopt, c.c) << '"' << c.texto << '"';
  }
  EXPECT_EQ(Coeficiente::de_centesimos(125).texto(), "1,25");
  EXPECT_EQ(Coeficiente::de_centesimos(200).texto(), "2,00");
}

TEST(Valores, DiaYEntero) {
  EXPECT_EQ(dia("20240131"), "31/01/2024");
  EXPECT_EQ(dia("2024"), "  /  /2024");
  EXPECT_TRUE(es_entero("-12"));
  EXPECT_TRUE(es_entero("+0"));
  EXPECT_FALSE(es_entero("-"));
  EXPECT_FALSE(es_entero("1.5"));
  EXPECT_FALSE(es_entero(""));
}

}  // namespace
}  // namespace quelvara::valores
