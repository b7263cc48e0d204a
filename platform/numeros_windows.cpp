#include "platform/numeros.h"

#include <clocale>
#include <locale.h>

namespace quelvara::plataforma {

NumerosConPunto::NumerosConPunto() {
  modo_ = _configthreadlocale(_ENABLE_PER_THREAD_LOCALE);
  const char* antes = std::setlocale(LC_NUMERIC, nullptr);
  numerico_ = antes ? antes : "C";
  std::setlocale(LC_NUMERIC, "C");
}

NumerosConPunto::~NumerosConPunto() {
  std::setlocale(LC_NUMERIC, numerico_.c_str());
  if (modo_ != -1) _configthreadlocale(modo_);
}

}  // namespace quelvara::plataforma
