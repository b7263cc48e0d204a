// Paths and UTF-8 text. Texts that name files (arguments, settings, messages)
// are UTF-8; a path must be built from them as UTF-8 and turned back the same
// way, which on Windows is not what path(std::string) and path::string() do
// (they use the system's code page).
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace quelvara::plataforma {

inline std::filesystem::path ruta_utf8(std::string_view texto) {
  return std::filesystem::path(std::u8string(texto.begin(), texto.end()));
}

inline std::string texto_utf8(const std::filesystem::path& ruta) {
  const std::u8string u = ruta.u8string();
  return std::string(u.begin(), u.end());
}

// The name as the C library's fopen() takes it, for a library that opens
// files by name: UTF-8 on POSIX; on Windows the system's code page (which
// holds the letters of Spanish). Throws std::system_error for a name that
// code page cannot write.
std::string ruta_para_fopen(const std::filesystem::path& ruta);

}  // namespace quelvara::plataforma
