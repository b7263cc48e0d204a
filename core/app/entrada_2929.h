// The Form 2929 entry screen below the screen: the entries as the core sees
// them, the checks of "Grabar" in their order, the record appended, and the
// entries of a stored record when it is shown.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/app/entrada.h"

namespace quelvara::entrada {

// Form 2929 records hold the common entries alone.
struct Datos2929 : Comunes {};

// The first failed check of "Grabar" (adding when `alta`), or none. Reads the
// end of the assistance period and, for a new G or T record, the stored
// records of f2929 with the same reference, currency and situation.
std::optional<Rechazo> verificar_2929(const pramel& oapp, const Datos2929& d, bool alta);

// The record appended to f2929, one text per field.
std::vector<std::string> registro_2929(const Datos2929& d);

// The entries shown for a stored record.
Datos2929 leer_2929(const tabla::Tabla& f2929, uint32_t recno);

// The instalment boxes (rate to observations) are shown, and checked, for the
// instruments that the form's instalment rules apply to (every one but F).
bool con_cuotas_2929(char instrumen);

}  // namespace quelvara::entrada
