// The cryptographic provider on Windows' Cryptography API: Next Generation
// (bcrypt), which every Windows desktop has.
#include <windows.h>
// windows.h first: bcrypt.h needs its types.
#include <bcrypt.h>

#include <vector>

#include "core/cripto/aes.h"
#include "core/cripto/proveedor.h"

namespace quelvara::cripto {

namespace {

bool correcto(NTSTATUS s) { return s >= 0; }

}  // namespace

struct BloqueAes::Impl {
  BCRYPT_ALG_HANDLE alg = nullptr;
  BCRYPT_KEY_HANDLE clave = nullptr;
  std::vector<UCHAR> objeto;  // the key schedule, owned here
  ~Impl() {
    if (clave) BCryptDestroyKey(clave);
    if (alg) BCryptCloseAlgorithmProvider(alg, 0);
    if (!objeto.empty()) SecureZeroMemory(objeto.data(), objeto.size());
  }
};

BloqueAes::BloqueAes(std::span<const uint8_t> clave) {
  if (clave.size() != 16 && clave.size() != 24 && clave.size() != 32) return;
  auto impl = std::make_unique<Impl>();
  if (!correcto(BCryptOpenAlgorithmProvider(&impl->alg, BCRYPT_AES_ALGORITHM, nullptr, 0))) return;
  // ECB over single blocks, without padding, as on every provider.
  const wchar_t* modo = BCRYPT_CHAIN_MODE_ECB;
  if (!correcto(BCryptSetProperty(impl->alg, BCRYPT_CHAINING_MODE,
                                  reinterpret_cast<PUCHAR>(const_cast<wchar_t*>(modo)),
                                  static_cast<ULONG>((wcslen(modo) + 1) * sizeof(wchar_t)), 0)))
    return;
  DWORD largo = 0, escrito = 0;
  if (!correcto(BCryptGetProperty(impl->alg, BCRYPT_OBJECT_LENGTH, reinterpret_cast<PUCHAR>(&largo), sizeof largo,
                                  &escrito, 0)))
    return;
  impl->objeto.resize(largo);
  if (!correcto(BCryptGenerateSymmetricKey(impl->alg, &impl->clave, impl->objeto.data(), largo,
                                           const_cast<PUCHAR>(clave.data()), static_cast<ULONG>(clave.size()), 0)))
    return;
  impl_ = std::move(impl);
}

BloqueAes::~BloqueAes() = default;

bool BloqueAes::cifrar(const uint8_t* in, uint8_t* out) const {
  if (!impl_) return false;
  UCHAR entrada[bloque], salida[bloque];
  for (size_t i = 0; i < bloque; ++i) entrada[i] = in[i];
  ULONG n = 0;
  if (!correcto(BCryptEncrypt(impl_->clave, entrada, bloque, nullptr, nullptr, 0, salida, bloque, &n, 0)) ||
      n != bloque)
    return false;
  for (size_t i = 0; i < bloque; ++i) out[i] = salida[i];
  return true;
}

namespace proveedor {

bool disponible() {
  BCRYPT_ALG_HANDLE aes = nullptr, hmac = nullptr;
  const bool ok = correcto(BCryptOpenAlgorithmProvider(&aes, BCRYPT_AES_ALGORITHM, nullptr, 0)) &&
                  correcto(BCryptOpenAlgorithmProvider(&hmac, BCRYPT_SHA256_ALGORITHM, nullptr,
                                                       BCRYPT_ALG_HANDLE_HMAC_FLAG));
  if (aes) BCryptCloseAlgorithmProvider(aes, 0);
  if (hmac) BCryptCloseAlgorithmProvider(hmac, 0);
  return ok;
}

bool pbkdf2_sha256(std::string_view frase, std::string_view sal, unsigned iteraciones, std::span<uint8_t> salida) {
  BCRYPT_ALG_HANDLE hmac = nullptr;
  if (!correcto(BCryptOpenAlgorithmProvider(&hmac, BCRYPT_SHA256_ALGORITHM, nullptr, BCRYPT_ALG_HANDLE_HMAC_FLAG)))
    return false;
  const bool ok = correcto(BCryptDeriveKeyPBKDF2(hmac, reinterpret_cast<PUCHAR>(const_cast<char*>(frase.data())),
                                                 static_cast<ULONG>(frase.size()),
                                                 reinterpret_cast<PUCHAR>(const_cast<char*>(sal.data())),
                                                 static_cast<ULONG>(sal.size()), iteraciones, salida.data(),
                                                 static_cast<ULONG>(salida.size()), 0));
  BCryptCloseAlgorithmProvider(hmac, 0);
  return ok;
}

void borrar(void* datos, size_t largo) { SecureZeroMemory(datos, largo); }

}  // namespace proveedor
}  // namespace quelvara::cripto
