// FF1 against the sample vectors published with NIST SP 800-38G.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/cripto/ff1.h"

using quelvara::cripto::Ff1;

namespace {

std::vector<uint8_t> hex(const std::string& h) {
  std::vector<uint8_t> r;
  for (size_t i = 0; i + 1 < h.size(); i += 2)
    r.push_back(static_cast<uint8_t>(std::stoi(h.substr(i, 2), nullptr, 16)));
  return r;
}

const std::string digitos = "0123456789abcdefghijklmnopqrstuvwxyz";

std::vector<uint32_t> a_numerales(const std::string& s) {
  std::vector<uint32_t> r;
  for (char c : s) r.push_back(static_cast<uint32_t>(digitos.find(c)));
  return r;
}

std::string a_texto(const std::vector<uint32_t>& x) {
  std::string s;
  for (uint32_t d : x) s.push_back(digitos[d]);
  return s;
}

const std::string k128 = "2B7E151628AED2A6ABF7158809CF4F3C";
const std::string k192 = k128 + "EF4359D8D580AA4F";
const std::string k256 = k192 + "7F036D6F04FC6A94";

}  // namespace

TEST(Ff1, MuestrasNist) {
  struct Muestra {
    int numero;
    std::string clave, tweak;
    uint32_t radix;
    std::string claro, cifrado;
  } muestras[] = {
      {1, k128, "", 10, "0123456789", "2433477484"},
      {2, k128, "39383736353433323130", 10, "0123456789", "6124200773"},
      {3, k128, "3737373770717273373737", 36, "0123456789abcdefghi", "a9tv40mll9kdu509eum"},
      {4, k192, "", 10, "0123456789", "2830668132"},
      {5, k192, "39383736353433323130", 10, "0123456789", "2496655549"},
      {6, k192, "3737373770717273373737", 36, "0123456789abcdefghi", "xbj3kv35jrawxv32ysr"},
      {7, k256, "", 10, "0123456789", "6657667009"},
      {8, k256, "39383736353433323130", 10, "0123456789", "1001623463"},
      {9, k256, "3737373770717273373737", 36, "0123456789abcdefghi", "xs8a0azh2avyalyzuwd"},
  };
  for (const auto& m : muestras) {
    SCOPED_TRACE("muestra " + std::to_string(m.numero));
    const auto clave = hex(m.clave);
    const auto tweak = hex(m.tweak);
    Ff1 ff1(clave, m.radix);
    ASSERT_TRUE(ff1.valida());
    auto c = ff1.cifrar(a_numerales(m.claro), tweak);
    ASSERT_TRUE(c);
    EXPECT_EQ(a_texto(*c), m.cifrado);
    auto d = ff1.descifrar(a_numerales(m.cifrado), tweak);
    ASSERT_TRUE(d);
    EXPECT_EQ(a_texto(*d), m.claro);
  }
}

TEST(Ff1, RechazaLoQueEstaFueraDelDominio) {
  const auto clave = hex(k128);
  Ff1 base191(clave, 191);
  EXPECT_FALSE(base191.admite(2));  // 191^2 < 1,000,000
  EXPECT_TRUE(base191.admite(3));
  EXPECT_FALSE(base191.cifrar(std::vector<uint32_t>{1, 2}));
  EXPECT_FALSE(base191.cifrar(std::vector<uint32_t>{1, 191, 2}));  // numeral not below the radix
  EXPECT_TRUE(base191.cifrar(std::vector<uint32_t>{1, 190, 2}));

  Ff1 base10(clave, 10);
  EXPECT_FALSE(base10.admite(5));  // 10^5 < 1,000,000
  EXPECT_TRUE(base10.admite(6));
  EXPECT_FALSE(base10.admite(34));  // a half of 17 digits passes 56 bits

  EXPECT_FALSE(Ff1(hex("2B7E1516"), 10).valida());
  EXPECT_FALSE(Ff1(clave, 1).valida());
}
