// The password cipher: lengths kept, every password of 1 to 6 characters back
// intact, no cipher text with a blank at either end, clean failures.
#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>
#include <vector>

#include "core/cripto/cifrado.h"

using namespace quelvara::cripto;

namespace {

const std::string frase = "qwertyui";

std::vector<char> alfabeto() {
  std::vector<char> a;
  for (int c = 0x20; c <= 0xFF; ++c)
    if (c <= 0x7E || c >= 0xA0) a.push_back(static_cast<char>(c));
  return a;
}

bool en_alfabeto(const std::string& s) {
  for (unsigned char c : s)
    if (c < 0x20 || (c > 0x7E && c < 0xA0)) return false;
  return true;
}

// Enciphers and deciphers every password given, checking each cipher text;
// returns how many came out unchanged.
int ida_y_vuelta(const std::vector<std::string>& claves) {
  int iguales = 0;
  for (const auto& clave : claves) {
    auto c = cifrar(clave, frase);
    if (!c) {
      ADD_FAILURE() << "no se cifra una clave de " << clave.size();
      continue;
    }
    EXPECT_EQ(c->size(), clave.size());
    EXPECT_TRUE(en_alfabeto(*c));
    EXPECT_NE(c->front(), ' ');
    EXPECT_NE(c->back(), ' ');
    auto d = descifrar(*c, frase);
    EXPECT_TRUE(d && *d == clave);
    iguales += *c == clave;
  }
  return iguales;
}

}  // namespace

TEST(Cifrado, ProveedorDisponible) { EXPECT_TRUE(disponible()); }

TEST(Cifrado, TodasLasClavesDeUnoYDosCaracteres) {
  std::vector<std::string> uno, dos;
  for (char a : alfabeto()) {
    if (a == ' ') continue;
    uno.push_back(std::string(1, a));
    for (char b : alfabeto())
      if (b != ' ') dos.push_back(std::string{a, b});
  }
  ASSERT_EQ(uno.size(), 190u);
  // A keyed permutation leaves about one string in place; more means the
  // cipher is not mixing.
  EXPECT_LT(ida_y_vuelta(uno), 10);
  EXPECT_LT(ida_y_vuelta(dos), 10);
}

TEST(Cifrado, MuestraDeClavesDeTresASeisCaracteres) {
  const auto a = alfabeto();
  std::mt19937 azar(20240611);
  std::uniform_int_distribution<size_t> cualquiera(0, a.size() - 1), sin_blanco(1, a.size() - 1);
  for (size_t n = 3; n <= 6; ++n) {
    std::vector<std::string> claves;
    for (int k = 0; k < 5000; ++k) {
      std::string s;
      for (size_t i = 0; i < n; ++i) s.push_back(a[(i == 0 || i + 1 == n) ? sin_blanco(azar) : cualquiera(azar)]);
      claves.push_back(s);
    }
    // Blanks inside, the last characters of the alphabet at the ends.
    std::string hueca(n, ' ');  // built in place: GCC 12 at -O3 warns falsely (-Wrestrict) on "a" + string
    hueca.front() = 'a';
    hueca.back() = 'b';
    claves.push_back(hueca);
    claves.push_back(std::string(n, '\xFF'));
    claves.push_back(std::string(n, '\xA0'));
    EXPECT_EQ(ida_y_vuelta(claves), 0) << n;
  }
}

TEST(Cifrado, LaFraseCambiaElResultado) {
  const std::vector<std::string> claves = {"abc", "clave1",
                                           "\xD1"
                                           "AND\xDA",
                                           "123456", "a b"};
  for (const auto& clave : claves) {
    auto c = cifrar(clave, frase);
    auto otra = cifrar(clave, "asdfghjk");
    ASSERT_TRUE(c && otra);
    EXPECT_NE(*c, *otra) << clave;
    auto d = descifrar(*c, "asdfghjk");
    EXPECT_TRUE(!d || *d != clave) << clave;
  }
}

// Stored rows must stay readable: any change of alphabet, key derivation,
// tweak or permutation shows here before it locks an installation out.
TEST(Cifrado, ConstruccionEstable) {
  struct Caso {
    std::string clara, cifrada;
  } casos[] = {
      {"a", "T"},
      {"ab", "*\xE3"},
      {"abc", "LH:"},
      {"clave1",
       "\xE0\xEAq\xA1"
       "3\xC9"},
  };
  for (const auto& c : casos) {
    auto r = cifrar(c.clara, "abcdefgh");
    ASSERT_TRUE(r);
    EXPECT_EQ(*r, c.cifrada) << c.clara;
  }
}

TEST(Cifrado, FallaLimpiamente) {
  const std::string casos[] = {
      "",         // empty
      "1234567",  // longer than the field
      " abc",
      "abc ",
      " ",  // an outer blank
      "ab\x01",
      "\x7F"
      "a",
      "a\x9F",                 // control characters
      std::string("a\0b", 3),  // embedded NUL
  };
  for (const auto& s : casos) {
    EXPECT_FALSE(cifrar(s, frase)) << s.size();
    EXPECT_FALSE(descifrar(s, frase)) << s.size();
  }
  EXPECT_FALSE(cifrar("abc", ""));
  EXPECT_FALSE(descifrar("abc", ""));
}
