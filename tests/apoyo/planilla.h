// A spreadsheet file read back by an independent reader (openpyxl), for the
// tests of the export.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace quelvara::prueba {

struct HojaLeida {
  std::string nombre;
  // Each row's cells as "KIND:VALUE[:FORMAT]" (tests/apoyo/leer_planilla.py), UTF-8.
  std::vector<std::vector<std::string>> filas;
};

// The sheets of the file; fails the test (and returns none) when it cannot be read.
std::vector<HojaLeida> leer_planilla(const std::filesystem::path& archivo);

}  // namespace quelvara::prueba
