// The entries of an entry screen that pass every check of "Grabar", for
// tests that change only what they are about. Texts are ISO 8859-1.
#pragma once

#include "core/app/entrada_2929.h"
#include "core/app/entrada_3055.h"

namespace quelvara::prueba {

entrada::Datos2929 valido_2929();                      // G, reference 12, 1.234,56
entrada::Datos3055 valido_3055(char instrumen = 'H');  // reference 1234, 1.234,56

}  // namespace quelvara::prueba
