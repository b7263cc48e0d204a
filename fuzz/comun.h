// Shared by the fuzz targets: one scratch folder per process, removed at exit,
// and the writing of an input into a file there.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <unistd.h>

namespace quelvara::fuzz {

inline const std::filesystem::path& carpeta() {
  static const std::filesystem::path c = [] {
    std::string plantilla = (std::filesystem::temp_directory_path() / "qv-fuzz-XXXXXX").string();
    if (!::mkdtemp(plantilla.data())) std::abort();
    std::filesystem::path p(plantilla);
    static struct Limpieza {
      std::filesystem::path p;
      ~Limpieza() {
        std::error_code ec;
        std::filesystem::remove_all(p, ec);
      }
    } limpieza{p};
    return p;
  }();
  return c;
}

inline std::filesystem::path escribir(const std::string& nombre, std::string_view datos) {
  const std::filesystem::path p = carpeta() / nombre;
  std::ofstream(p, std::ios::binary | std::ios::trunc).write(datos.data(), static_cast<std::streamsize>(datos.size()));
  return p;
}

}  // namespace quelvara::fuzz
