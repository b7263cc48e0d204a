// The Form 3055 entry screen below the screen: the entries as the core sees
// them, the checks of "Grabar" in their order, the record appended, and the
// entries of a stored record when it is shown.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/app/entrada.h"

namespace quelvara::entrada {

struct Datos3055 : Comunes {
  std::string nroinst, foliopat, registro, locpcia, folioreal;
  std::string feconst;  // YYYYMMDD, "" for no date
  std::string peramort;
  // The hidden holders of the trust of a record being modified.
  std::string id_ff, tipo_ff;
};

// The first failed check of "Grabar" (adding when `alta`), or none.
std::optional<Rechazo> verificar_3055(const pramel& oapp, const Datos3055& d, bool alta);

// The record appended to f3055, one text per field.
std::vector<std::string> registro_3055(const Datos3055& d);

// The entries shown for a stored record (the trust holders included).
Datos3055 leer_3055(const tabla::Tabla& f3055, uint32_t recno);

}  // namespace quelvara::entrada
