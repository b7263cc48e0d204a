#include "core/cripto/aes.h"

#include <openssl/evp.h>

namespace quelvara::cripto {

BloqueAes::BloqueAes(std::span<const uint8_t> clave) {
  const char* nombre = clave.size() == 16   ? "AES-128-ECB"
                       : clave.size() == 24 ? "AES-192-ECB"
                       : clave.size() == 32 ? "AES-256-ECB"
                                            : nullptr;
  if (!nombre) return;
  EVP_CIPHER* cifra = EVP_CIPHER_fetch(nullptr, nombre, nullptr);
  if (!cifra) return;
  EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
  // ECB over single blocks, without padding: the modes above it (CBC-MAC and
  // the counter-like extension of FF1) are built by the caller.
  if (ctx && EVP_EncryptInit_ex2(ctx, cifra, clave.data(), nullptr, nullptr) == 1 &&
      EVP_CIPHER_CTX_set_padding(ctx, 0) == 1) {
    ctx_ = ctx;
  } else {
    EVP_CIPHER_CTX_free(ctx);
  }
  EVP_CIPHER_free(cifra);
}

BloqueAes::~BloqueAes() { EVP_CIPHER_CTX_free(ctx_); }  // also wipes the key schedule

bool BloqueAes::cifrar(const uint8_t* in, uint8_t* out) const {
  if (!ctx_) return false;
  uint8_t tmp[bloque];
  int n = 0;
  if (EVP_EncryptUpdate(ctx_, tmp, &n, in, static_cast<int>(bloque)) != 1 || n != static_cast<int>(bloque))
    return false;
  for (size_t i = 0; i < bloque; ++i) out[i] = tmp[i];
  return true;
}

}  // namespace quelvara::cripto
