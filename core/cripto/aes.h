// One AES key (128, 192 or 256 bits) enciphering single 16-byte blocks, on
// OpenSSL's EVP interface. The building block of the password cipher.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

typedef struct evp_cipher_ctx_st EVP_CIPHER_CTX;

namespace quelvara::cripto {

class BloqueAes {
 public:
  static constexpr size_t bloque = 16;

  // `clave` of 16, 24 or 32 bytes. valida() tells whether the key was taken.
  explicit BloqueAes(std::span<const uint8_t> clave);
  ~BloqueAes();
  BloqueAes(const BloqueAes&) = delete;
  BloqueAes& operator=(const BloqueAes&) = delete;

  bool valida() const { return ctx_ != nullptr; }

  // out = AES_K(in). `in` and `out` may be the same block. False on failure.
  // Not for concurrent use: the context is shared by every call.
  bool cifrar(const uint8_t* in, uint8_t* out) const;

 private:
  EVP_CIPHER_CTX* ctx_ = nullptr;
};

}  // namespace quelvara::cripto
