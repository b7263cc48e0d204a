// One AES key (128, 192 or 256 bits) enciphering single 16-byte blocks, on the
// system's cryptographic provider (see proveedor.h). The building block of the
// password cipher.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

namespace quelvara::cripto {

class BloqueAes {
 public:
  static constexpr size_t bloque = 16;

  // `clave` of 16, 24 or 32 bytes. valida() tells whether the key was taken.
  explicit BloqueAes(std::span<const uint8_t> clave);
  ~BloqueAes();
  BloqueAes(const BloqueAes&) = delete;
  BloqueAes& operator=(const BloqueAes&) = delete;

  bool valida() const { return impl_ != nullptr; }

  // out = AES_K(in). `in` and `out` may be the same block. False on failure.
  // Not for concurrent use: the provider's state is shared by every call.
  bool cifrar(const uint8_t* in, uint8_t* out) const;

 private:
  struct Impl;  // the provider's key object
  std::unique_ptr<Impl> impl_;
};

}  // namespace quelvara::cripto
