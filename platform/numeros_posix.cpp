#include "platform/numeros.h"

#include <locale.h>

namespace quelvara::plataforma {

namespace {

// The C locale, made once for every thread that asks for it.
locale_t local_c() {
  static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  return c;
}

}  // namespace

NumerosConPunto::NumerosConPunto() {
  if (const locale_t c = local_c()) anterior_ = uselocale(c);
}

NumerosConPunto::~NumerosConPunto() {
  if (anterior_) uselocale(static_cast<locale_t>(anterior_));
}

}  // namespace quelvara::plataforma
