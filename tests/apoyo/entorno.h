// Setting and removing environment variables in tests, on both systems.
#pragma once

#include <cstdlib>
#include <string>

namespace quelvara::prueba {

inline void fijar_variable(const char* nombre, const std::string& valor) {
#ifdef _WIN32
  _putenv_s(nombre, valor.c_str());
#else
  setenv(nombre, valor.c_str(), 1);
#endif
}

inline void quitar_variable(const char* nombre) {
#ifdef _WIN32
  _putenv_s(nombre, "");  // an empty value removes it
#else
  unsetenv(nombre);
#endif
}

// Whether the tests that compare with the files of tests/golden are to write
// them anew instead (QUELVARA_GOLDEN_ESCRIBIR=1, after a deliberate change of
// a layout; the diff is then reviewed).
inline bool escribir_golden() {
  const char* v = std::getenv("QUELVARA_GOLDEN_ESCRIBIR");
  return v && std::string(v) == "1";
}

}  // namespace quelvara::prueba
