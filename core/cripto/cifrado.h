// The password cipher: format-preserving encryption on AES, so that the cipher
// text of a password has its length and fits the 6 characters of estado.clave.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quelvara::cripto {

// True when the cryptographic provider the cipher needs (AES and
// PBKDF2-HMAC-SHA256) is available.
bool disponible();

// The cipher text of `clave` (1 to 6 characters) under the pass phrase, or
// nothing on failure. The result never begins or ends with a blank.
std::optional<std::string> cifrar(std::string_view clave, std::string_view frase);

// The clear text of a cipher text made by cifrar with the same pass phrase, or
// nothing on failure.
std::optional<std::string> descifrar(std::string_view cifrada, std::string_view frase);

}  // namespace quelvara::cripto
