// Leaving a file usable by its owner alone, as the installer leaves the
// settings file: mode 600 on POSIX, an access list with the owner alone on
// Windows.
#pragma once

#include <filesystem>

namespace quelvara::prueba {

// True when the permissions were set.
bool solo_para_el_duenio(const std::filesystem::path& archivo);

}  // namespace quelvara::prueba
