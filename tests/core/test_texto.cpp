#include <gtest/gtest.h>

#include "core/comun/texto.h"

using namespace quelvara::texto;

TEST(Texto, ConvierteEntreUtf8YLatin1) {
  std::string l = latin1("Fórmula ÑANDÚ");
  EXPECT_EQ(l.size(), 13u);
  EXPECT_EQ(static_cast<unsigned char>(l[1]), 0xF3);
  EXPECT_EQ(utf8(l), "Fórmula ÑANDÚ");
  EXPECT_EQ(latin1("€"), "?");
}

TEST(Texto, MayusculasLatin1) {
  EXPECT_EQ(mayusculas(latin1("córdoba ñ ß")), latin1("CÓRDOBA Ñ ß"));
  // The edges of the ranges that change, and bytes that stay.
  struct Caso {
    unsigned char de, a;
  } casos[] = {{'a', 'A'},   {'z', 'Z'},   {'`', '`'},   {'{', '{'},   {'A', 'A'},   {'0', '0'},
               {0xE0, 0xC0}, {0xF6, 0xD6}, {0xF7, 0xF7}, {0xF8, 0xD8}, {0xFE, 0xDE}, {0xFF, 0xFF},
               {0xDF, 0xDF}, {0xC0, 0xC0}, {0x00, 0x00}, {0x80, 0x80}};
  for (const Caso& c : casos) {
    EXPECT_EQ(static_cast<unsigned char>(mayuscula(static_cast<char>(c.de))), c.a) << int{c.de};
    EXPECT_EQ(mayusculas(std::string(2, static_cast<char>(c.de))), std::string(2, static_cast<char>(c.a)))
        << int{c.de};
  }
}

TEST(Texto, MayusculasMarcadas) {
  // Every byte value, marked and not, over a length that is no multiple of the
  // bytes turned at once: a marked byte becomes its upper case, the rest stay.
  std::string s, marcas;
  for (int vuelta = 0; vuelta < 3; ++vuelta)
    for (int i = 0; i < 256; ++i) {
      s += static_cast<char>(i);
      marcas += static_cast<char>((i + vuelta) % 3 == 0 ? 1 : 0);
    }
  s.pop_back();
  const std::string antes = s;
  a_mayusculas_marcadas(s.data(), reinterpret_cast<const unsigned char*>(marcas.data()), s.size());
  for (size_t i = 0; i < s.size(); ++i) EXPECT_EQ(s[i], marcas[i] ? mayuscula(antes[i]) : antes[i]) << i;
  // Every length up to a few runs of sixteen, from every start within one:
  // the last bytes, turned with the run before them, turn once and only
  // inside the text.
  for (size_t desde = 0; desde < 16; ++desde)
    for (size_t largo = 0; desde + largo <= 70; ++largo) {
      std::string t = antes.substr(200, 80);
      const std::string original = t;
      a_mayusculas_marcadas(t.data() + desde, reinterpret_cast<const unsigned char*>(marcas.data()) + 200 + desde,
                            largo);
      for (size_t i = 0; i < t.size(); ++i) {
        const bool turna = i >= desde && i < desde + largo && marcas[200 + i];
        ASSERT_EQ(t[i], turna ? mayuscula(original[i]) : original[i]) << desde << ' ' << largo << ' ' << i;
      }
    }
}

TEST(Texto, MinusculasYComparacionSinCaso) {
  EXPECT_EQ(minusculas(latin1("CÓRDOBA Ñ × ß Þ")), latin1("córdoba ñ × ß þ"));
  // Lower case undoes upper case for every byte that upper case changes.
  for (int i = 0; i < 256; ++i) {
    const char c = static_cast<char>(i);
    if (mayuscula(c) != c) {
      EXPECT_EQ(minuscula(mayuscula(c)), c) << i;
    }
  }
  std::string s = latin1("año ÿ");
  a_mayusculas(s);
  EXPECT_EQ(s, latin1("AÑO ÿ"));
  struct Caso {
    const char *a, *b;
    bool iguales;
  } casos[] = {{"Quelvara_nordo", "QUELVARA_NORDO", true},
               {"disk", "DISK", true},
               {"ñandú", "ÑANDÚ", true},
               {"DISK", "DISC", false},
               {"DISK", "DISK1", false},
               {"", "", true},
               {"ß", "SS", false}};
  for (const Caso& c : casos) EXPECT_EQ(iguales_sin_caso(latin1(c.a), latin1(c.b)), c.iguales) << c.a << ' ' << c.b;
}

TEST(Texto, ValorNumerico) {
  struct Caso {
    const char* t;
    long long v;
  } casos[] = {{"  12ab", 12},
               {"-0000000001", -1},
               {"+5", 5},
               {"abc", 0},
               {"", 0},
               {"0 7", 0},
               {" 1 2", 1},
               // The bytes beside the digits, a sign alone or twice, a byte above 0x7F.
               {"12/3", 12},
               {"12:3", 12},
               {"/1", 0},
               {":1", 0},
               {"-", 0},
               {"   +", 0},
               {"+-1", 0},
               {"- 1", 0},
               {"7\xB9", 7},
               {"00000000000", 0},
               {"99999999999", 99999999999LL}};
  for (auto& c : casos) EXPECT_EQ(valor_numerico(c.t), c.v) << c.t;
}

TEST(Texto, NumeroConPuntoDeMiles) {
  const std::pair<long long, const char*> casos[] = {
      {0, "0"}, {999, "999"}, {1000, "1.000"}, {200000, "200.000"}, {1234567, "1.234.567"}, {-1234, "-1.234"}};
  for (const auto& [n, esperado] : casos) EXPECT_EQ(con_miles(n), esperado) << n;
}

TEST(Texto, ComparacionExactaConBlancos) {
  EXPECT_TRUE(iguales("AB", "AB  "));
  EXPECT_FALSE(iguales("AB", "ABC"));
  EXPECT_LT(comparar("A", "AB"), 0);
  EXPECT_EQ(ceros(123, 5), "00123");
  EXPECT_EQ(ceros(-5, 4), "-005");
  EXPECT_EQ(ajustar("abc", 5), "abc  ");
}

TEST(Texto, EnBlancoEnCualquierPosicion) {
  for (size_t largo = 0; largo <= 20; ++largo) {
    EXPECT_TRUE(en_blanco(std::string(largo, ' '))) << largo;
    for (size_t p = 0; p < largo; ++p)
      for (char c : {'x', '\0', '\t', '\xa0'}) {
        std::string s(largo, ' ');
        s[p] = c;
        EXPECT_FALSE(en_blanco(s)) << largo << ' ' << p << ' ' << int{c};
      }
  }
}

TEST(Texto, ParaNombreDeArchivo) {
  const std::pair<const char*, const char*> casos[] = {
      {"Hipotecarios", "hipotecarios"},
      {"Situación 1", "situacion_1"},
      {"Dólares", "dolares"},
      {"  Ñandú   del  Año_ ", "nandu_del_ano"},
      {"Prendas (clase B) / Ley 12.962", "prendas_clase_b_ley_12962"},
      {"ÀÉÎÕÜÇÆß÷×", "aeioucaess"},
      {"2024-06-30", "2024-06-30"},
      {"", ""},
  };
  for (const auto& [entrada, esperado] : casos)
    EXPECT_EQ(para_nombre_de_archivo(latin1(entrada)), esperado) << entrada;
}
