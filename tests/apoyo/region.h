// The process's numbers under a decimal-comma region (as the users' is), for
// the tests that check that nothing depends on it.
#pragma once

#include <clocale>
#include <string>

namespace quelvara::prueba {

// While it lives, LC_NUMERIC is the first decimal-comma region installed;
// `nombre` is null when there is none (the test is then skipped).
class RegionConComa {
 public:
  RegionConComa() : antes_(std::setlocale(LC_NUMERIC, nullptr)) {
    for (const char* l : {"es_AR.UTF-8", "es_ES.UTF-8", "de_DE.UTF-8", "es_AR", "de_DE"})
      if (std::setlocale(LC_NUMERIC, l)) {
        nombre = l;
        break;
      }
  }
  ~RegionConComa() { std::setlocale(LC_NUMERIC, antes_.c_str()); }
  RegionConComa(const RegionConComa&) = delete;
  RegionConComa& operator=(const RegionConComa&) = delete;

  const char* nombre = nullptr;

 private:
  std::string antes_;
};

}  // namespace quelvara::prueba
