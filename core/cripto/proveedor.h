// What the password cipher asks of the system's cryptographic library: one
// AES block at a time, PBKDF2-HMAC-SHA256, and wiping secrets. Two providers
// implement it: OpenSSL 3 (proveedor_openssl.cpp) and the Windows
// Cryptography API: Next Generation (proveedor_cng.cpp); the build picks one.
// Both give the same bytes for the same inputs (the standards' test vectors
// are checked on both), so tables written on one system open on the other.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace quelvara::cripto::proveedor {

// True when AES-256 and PBKDF2-HMAC-SHA256 can be used.
bool disponible();

// PBKDF2 with HMAC-SHA256 (RFC 8018) of `frase` and `sal`, filling `salida`.
bool pbkdf2_sha256(std::string_view frase, std::string_view sal, unsigned iteraciones, std::span<uint8_t> salida);

// Overwrites a secret so that the compiler cannot drop the writes.
void borrar(void* datos, size_t largo);

}  // namespace quelvara::cripto::proveedor
