// Runs quelvara-cli as a separate process and collects what it says.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace quelvara::prueba {

struct Corrida {
  int estado = -1;      // exit status; -1 when it did not exit normally
  std::string salida;   // stdout
  std::string errores;  // stderr
};

// `carpeta` receives the captured standard error.
Corrida correr_cli(const std::vector<std::string>& args, const std::filesystem::path& carpeta);

}  // namespace quelvara::prueba
