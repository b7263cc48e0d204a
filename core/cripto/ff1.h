// FF1 format-preserving encryption (NIST SP 800-38G) over AES: a keyed,
// tweakable permutation of the strings of n numerals in base `radix`.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "core/cripto/aes.h"

namespace quelvara::cripto {

class Ff1 {
 public:
  // `clave` of 16, 24 or 32 bytes (AES-128/192/256); radix from 2 to 65536.
  Ff1(std::span<const uint8_t> clave, uint32_t radix);

  // True when the key was taken and the radix is in range.
  bool valida() const { return aes_.valida() && radix_ >= 2 && radix_ <= 65536; }
  uint32_t radix() const { return radix_; }

  // Whether strings of n numerals can be enciphered: the standard's bounds
  // (n >= 2, radix^n >= 1,000,000) and this implementation's own, that each
  // half fits in 56 bits (radix^ceil(n/2) < 2^56), so that all arithmetic is
  // done on 64-bit integers.
  bool admite(size_t n) const;

  // The cipher text / clear text of `x` (numerals below the radix) under the
  // tweak, or nothing when the input is outside the domain.
  std::optional<std::vector<uint32_t>> cifrar(std::span<const uint32_t> x, std::span<const uint8_t> tweak = {}) const;
  std::optional<std::vector<uint32_t>> descifrar(std::span<const uint32_t> x,
                                                 std::span<const uint8_t> tweak = {}) const;

 private:
  std::optional<std::vector<uint32_t>> feistel(std::span<const uint32_t> x, std::span<const uint8_t> tweak,
                                               bool cifra) const;
  BloqueAes aes_;
  uint32_t radix_;
};

}  // namespace quelvara::cripto
