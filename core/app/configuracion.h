// The deployment settings of an installation. The only one is the pass phrase
// `clavecifrado` of the password cipher, which is never built into the program
// and never shown, logged or written by it.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace quelvara {

// Where the pass phrase comes from: this environment variable when it is set
// and not empty; otherwise the line `clavecifrado=xxxxxxxx` of this file in the
// installation folder, which must be readable only by its owner.
inline constexpr const char* variable_clavecifrado = "QUELVARA_CLAVECIFRADO";
inline constexpr const char* archivo_configuracion = "quelvara.conf";

// True for exactly 8 lower-case letters a-z.
bool clavecifrado_valida(std::string_view valor);

// The pass phrase, or nothing when it is missing, malformed, ambiguous (two
// lines in the file), the file is open to the group or to others, or it
// belongs to another user. For the last two, `problema` (when given) receives
// what is wrong with the file, in ISO 8859-1, for the user; it is left empty
// otherwise.
std::optional<std::string> leer_clavecifrado(const std::filesystem::path& carpeta_instalacion,
                                             std::string* problema = nullptr);

}  // namespace quelvara
