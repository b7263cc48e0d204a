// The cryptographic provider on OpenSSL 3's EVP interface.
#include <openssl/core_names.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/kdf.h>
#include <openssl/params.h>
#include <openssl/provider.h>

#include "core/cripto/aes.h"
#include "core/cripto/proveedor.h"

namespace quelvara::cripto {

struct BloqueAes::Impl {
  EVP_CIPHER_CTX* ctx = nullptr;
  ~Impl() { EVP_CIPHER_CTX_free(ctx); }  // also wipes the key schedule
};

BloqueAes::BloqueAes(std::span<const uint8_t> clave) {
  const char* nombre = clave.size() == 16   ? "AES-128-ECB"
                       : clave.size() == 24 ? "AES-192-ECB"
                       : clave.size() == 32 ? "AES-256-ECB"
                                            : nullptr;
  if (!nombre) return;
  EVP_CIPHER* cifra = EVP_CIPHER_fetch(nullptr, nombre, nullptr);
  if (!cifra) return;
  auto impl = std::make_unique<Impl>();
  impl->ctx = EVP_CIPHER_CTX_new();
  // ECB over single blocks, without padding: the modes above it (CBC-MAC and
  // the counter-like extension of FF1) are built by the caller.
  if (impl->ctx && EVP_EncryptInit_ex2(impl->ctx, cifra, clave.data(), nullptr, nullptr) == 1 &&
      EVP_CIPHER_CTX_set_padding(impl->ctx, 0) == 1)
    impl_ = std::move(impl);
  EVP_CIPHER_free(cifra);
}

BloqueAes::~BloqueAes() = default;

bool BloqueAes::cifrar(const uint8_t* in, uint8_t* out) const {
  if (!impl_) return false;
  uint8_t tmp[bloque];
  int n = 0;
  if (EVP_EncryptUpdate(impl_->ctx, tmp, &n, in, static_cast<int>(bloque)) != 1 || n != static_cast<int>(bloque))
    return false;
  for (size_t i = 0; i < bloque; ++i) out[i] = tmp[i];
  return true;
}

namespace proveedor {

bool disponible() {
  if (!OSSL_PROVIDER_available(nullptr, "default")) {
    // Kept loaded for the whole run.
    static OSSL_PROVIDER* proveedor = OSSL_PROVIDER_try_load(nullptr, "default", 1);
    if (!proveedor) return false;
  }
  EVP_CIPHER* aes = EVP_CIPHER_fetch(nullptr, "AES-256-ECB", nullptr);
  EVP_KDF* kdf = EVP_KDF_fetch(nullptr, "PBKDF2", nullptr);
  EVP_MD* sha = EVP_MD_fetch(nullptr, "SHA256", nullptr);
  const bool ok = aes && kdf && sha;
  EVP_CIPHER_free(aes);
  EVP_KDF_free(kdf);
  EVP_MD_free(sha);
  return ok;
}

bool pbkdf2_sha256(std::string_view frase, std::string_view sal, unsigned iteraciones, std::span<uint8_t> salida) {
  EVP_KDF* kdf = EVP_KDF_fetch(nullptr, "PBKDF2", nullptr);
  EVP_KDF_CTX* ctx = kdf ? EVP_KDF_CTX_new(kdf) : nullptr;
  unsigned iter = iteraciones;
  OSSL_PARAM params[] = {
      OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_PASSWORD, const_cast<char*>(frase.data()), frase.size()),
      OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_SALT, const_cast<char*>(sal.data()), sal.size()),
      OSSL_PARAM_construct_uint(OSSL_KDF_PARAM_ITER, &iter),
      OSSL_PARAM_construct_utf8_string(OSSL_KDF_PARAM_DIGEST, const_cast<char*>("SHA256"), 0),
      OSSL_PARAM_construct_end()};
  const bool ok = ctx && EVP_KDF_derive(ctx, salida.data(), salida.size(), params) == 1;
  EVP_KDF_CTX_free(ctx);
  EVP_KDF_free(kdf);
  return ok;
}

void borrar(void* datos, size_t largo) { OPENSSL_cleanse(datos, largo); }

}  // namespace proveedor
}  // namespace quelvara::cripto
