// The cryptographic provider against the published test vectors, so that the
// providers of both systems are known to give the same bytes.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>

#include "core/cripto/aes.h"
#include "core/cripto/proveedor.h"

namespace quelvara::cripto {
namespace {

std::string hex(std::span<const uint8_t> b) {
  static const char* d = "0123456789abcdef";
  std::string s;
  for (uint8_t x : b) {
    s += d[x >> 4];
    s += d[x & 15];
  }
  return s;
}

TEST(ProveedorCripto, Pbkdf2Sha256DeLaNorma) {
  ASSERT_TRUE(proveedor::disponible());
  // RFC 7914, section 11.
  std::array<uint8_t, 64> dk{};
  ASSERT_TRUE(proveedor::pbkdf2_sha256("passwd", "salt", 1, dk));
  EXPECT_EQ(hex(dk),
            "55ac046e56e3089fec1691c22544b605f94185216dde0465e68b9d57c20dacbc"
            "49ca9cccf179b645991664b39d77ef317c71b845b1e30bd509112041d3a19783");
}

TEST(ProveedorCripto, AesDeLaNorma) {
  // FIPS 197, appendix C.3 (AES-256) and C.1 (AES-128).
  std::array<uint8_t, 32> k256{};
  std::array<uint8_t, 16> k128{}, in{}, out{};
  for (int i = 0; i < 32; ++i) k256[i] = static_cast<uint8_t>(i);
  for (int i = 0; i < 16; ++i) {
    k128[i] = static_cast<uint8_t>(i);
    in[i] = static_cast<uint8_t>(i * 0x11);
  }
  BloqueAes a256(k256), a128(k128);
  ASSERT_TRUE(a256.valida());
  ASSERT_TRUE(a256.cifrar(in.data(), out.data()));
  EXPECT_EQ(hex(out), "8ea2b7ca516745bfeafc49904b496089");
  ASSERT_TRUE(a128.cifrar(in.data(), out.data()));
  EXPECT_EQ(hex(out), "69c4e0d86a7b0430d8cdb78070b4c55a");
  // A key of another length is refused.
  std::array<uint8_t, 20> mala{};
  EXPECT_FALSE(BloqueAes(mala).valida());
}

}  // namespace
}  // namespace quelvara::cripto
