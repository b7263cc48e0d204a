// A fresh temporary folder for one test, removed afterwards.
#pragma once

#include <filesystem>
#include <random>
#include <string>

namespace quelvara::prueba {

class CarpetaTemporal {
 public:
  CarpetaTemporal() {
    std::random_device rd;
    ruta_ = std::filesystem::temp_directory_path() / ("qv_" + std::to_string(rd()) + std::to_string(rd()));
    std::filesystem::create_directories(ruta_);
  }
  ~CarpetaTemporal() {
    std::error_code ec;
    std::filesystem::remove_all(ruta_, ec);
  }
  const std::filesystem::path& ruta() const { return ruta_; }
  std::filesystem::path operator/(const std::string& s) const { return ruta_ / s; }

 private:
  std::filesystem::path ruta_;
};

}  // namespace quelvara::prueba
