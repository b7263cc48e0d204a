// A fresh temporary folder for one test, removed afterwards. With a name
// (UTF-8), the folder of that name inside a fresh one, so that a test can run
// from a path with letters outside ASCII.
#pragma once

#include <filesystem>
#include <random>
#include <string>
#include <string_view>

#include "platform/rutas.h"

namespace quelvara::prueba {

class CarpetaTemporal {
 public:
  CarpetaTemporal() {
    std::random_device rd;
    base_ = std::filesystem::temp_directory_path() / ("qv_" + std::to_string(rd()) + std::to_string(rd()));
    ruta_ = base_;
    std::filesystem::create_directories(ruta_);
  }
  explicit CarpetaTemporal(std::string_view nombre) : CarpetaTemporal() {
    ruta_ = base_ / plataforma::ruta_utf8(nombre);
    std::filesystem::create_directories(ruta_);
  }
  ~CarpetaTemporal() {
    std::error_code ec;
    std::filesystem::remove_all(base_, ec);
  }
  const std::filesystem::path& ruta() const { return ruta_; }
  std::filesystem::path operator/(const std::string& s) const { return ruta_ / s; }

 private:
  std::filesystem::path base_, ruta_;
};

}  // namespace quelvara::prueba
