// Links in folders: symbolic links on POSIX; symbolic links and junctions
// (reparse points) on Windows, which the standard library there may take for
// plain folders. Removing a folder must never reach through one.
#pragma once

#include <filesystem>

namespace quelvara::plataforma {

// True when the entry itself is a link of any kind (broken ones included).
bool es_enlace(const std::filesystem::path& p);

// Removes a file, a link (as a link) or a folder with everything in it,
// removing the links inside as links and never what they point to.
void quitar_sin_seguir_enlaces(const std::filesystem::path& p);

}  // namespace quelvara::plataforma
