#include "core/cripto/ff1.h"

#include <bit>
#include <cstring>

namespace quelvara::cripto {

namespace {

constexpr uint64_t limite_mitad = uint64_t{1} << 56;

// radix^m, or nothing when it reaches `tope`.
std::optional<uint64_t> potencia(uint32_t radix, size_t m, uint64_t tope) {
  uint64_t p = 1;
  for (size_t i = 0; i < m; ++i) {
    if (p >= tope / radix + 1) return std::nullopt;
    p *= radix;
    if (p >= tope) return std::nullopt;
  }
  return p;
}

// NUM_radix: the numerals as a number, most significant first.
uint64_t numero(std::span<const uint32_t> x, uint32_t radix) {
  uint64_t v = 0;
  for (uint32_t d : x) v = v * radix + d;
  return v;
}

// STR^m_radix: the number as m numerals, most significant first.
void numerales(uint64_t v, uint32_t radix, uint32_t* salida, size_t m) {
  for (size_t i = m; i-- > 0;) {
    salida[i] = static_cast<uint32_t>(v % radix);
    v /= radix;
  }
}

void grande(uint64_t v, uint8_t* salida, size_t bytes) {  // big-endian
  for (size_t i = bytes; i-- > 0;) {
    salida[i] = static_cast<uint8_t>(v);
    v >>= 8;
  }
}

}  // namespace

Ff1::Ff1(std::span<const uint8_t> clave, uint32_t radix) : aes_(clave), radix_(radix) {}

bool Ff1::admite(size_t n) const {
  if (!valida() || n < 2 || n > 0xFFFFFFFFu) return false;
  if (!potencia(radix_, n - n / 2, limite_mitad)) return false;
  return !potencia(radix_, n, 1000000).has_value();  // radix^n >= 1,000,000
}

std::optional<std::vector<uint32_t>> Ff1::cifrar(std::span<const uint32_t> x, std::span<const uint8_t> tweak) const {
  return feistel(x, tweak, true);
}

std::optional<std::vector<uint32_t>> Ff1::descifrar(std::span<const uint32_t> x,
                                                    std::span<const uint8_t> tweak) const {
  return feistel(x, tweak, false);
}

// Algorithms FF1.Encrypt and FF1.Decrypt of SP 800-38G, with the halves held
// as numbers (A and B) rather than numeral strings.
std::optional<std::vector<uint32_t>> Ff1::feistel(std::span<const uint32_t> x, std::span<const uint8_t> tweak,
                                                  bool cifra) const {
  const size_t n = x.size();
  if (!admite(n) || tweak.size() > 0xFFFFFFFFu) return std::nullopt;
  for (uint32_t d : x)
    if (d >= radix_) return std::nullopt;

  const size_t u = n / 2, v = n - u;
  const uint64_t mod_u = *potencia(radix_, u, limite_mitad);
  const uint64_t mod_v = *potencia(radix_, v, limite_mitad);
  // b = ceil(ceil(v * log2(radix)) / 8), exactly: the bytes of radix^v - 1.
  const size_t b = (static_cast<size_t>(std::bit_width(mod_v - 1)) + 7) / 8;
  const size_t d = 4 * ((b + 3) / 4) + 4;  // at most 12 here, so S lies within R

  const size_t t = tweak.size();
  uint8_t p[16] = {1, 2, 1};
  grande(radix_, p + 3, 3);
  p[6] = 10;
  p[7] = static_cast<uint8_t>(u % 256);
  grande(n, p + 8, 4);
  grande(t, p + 12, 4);
  // The CBC-MAC of P is the same in every round.
  uint8_t mac_p[16];
  if (!aes_.cifrar(p, mac_p)) return std::nullopt;

  // Q = T || [0]^((-t-b-1) mod 16) || [i] || [NUM(B)]^b
  const size_t relleno = (16 - (t + b + 1) % 16) % 16;
  std::vector<uint8_t> q(t + relleno + 1 + b, 0);
  if (t) std::memcpy(q.data(), tweak.data(), t);
  uint8_t* ronda = q.data() + t + relleno;

  uint64_t a = numero(x.first(u), radix_), bb = numero(x.subspan(u), radix_);
  for (int k = 0; k < 10; ++k) {
    const int i = cifra ? k : 9 - k;
    *ronda = static_cast<uint8_t>(i);
    grande(cifra ? bb : a, ronda + 1, b);
    // R = PRF(P || Q), the CBC-MAC with a zero IV.
    uint8_t r[16];
    std::memcpy(r, mac_p, 16);
    for (size_t j = 0; j < q.size(); j += 16) {
      for (size_t z = 0; z < 16; ++z) r[z] ^= q[j + z];
      if (!aes_.cifrar(r, r)) return std::nullopt;
    }
    const uint64_t mod = i % 2 == 0 ? mod_u : mod_v;
    uint64_t y = 0;  // NUM(S) mod radix^m, S the first d bytes of R
    for (size_t z = 0; z < d; ++z) y = (y * 256 + r[z]) % mod;
    if (cifra) {
      const uint64_t c = (a + y) % mod;
      a = bb;
      bb = c;
    } else {
      const uint64_t c = bb >= y ? bb - y : bb + mod - y;
      bb = a;
      a = c;
    }
  }
  std::vector<uint32_t> salida(n);
  numerales(a, radix_, salida.data(), u);
  numerales(bb, radix_, salida.data() + u, v);
  return salida;
}

}  // namespace quelvara::cripto
