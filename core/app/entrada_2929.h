// The Form 2929 entry screen below the screen: the entries as the core sees
// them, the checks of "Grabar" in their order, the record appended, and the
// entries of a stored record when it is shown.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/app/entrada.h"

namespace quelvara::entrada {

struct Datos2929 {
  // Texts as typed (ISO 8859-1, not padded); nroiden the digits alone.
  std::string nroiden, nombre, dlcalle, dlnro, dlcp, dllocal, dlprov;
  char moneda = 'P', situacion = '1';
  char instrumen = ' ';  // blank: none chosen
  long long refer = 0;
  std::string vencto;  // YYYYMMDD, "" for no date
  long long importe = 0, ptasa = 0;  // hundredths
  std::string tipotasa;
  long long totcuotas = 0, cuotacanc = 0;
  std::string obs;
  long long impafor = 0;  // the haircut box, hundredths
};

// The first failed check of "Grabar" (adding when `alta`), or none. Reads the
// end of the assistance period and, for a new G or T record, the stored
// records of f2929 with the same reference, currency and situation.
std::optional<Rechazo> verificar_2929(const pramel& oapp, const Datos2929& d, bool alta);

// The record appended to f2929, one text per field.
std::vector<std::string> registro_2929(const Datos2929& d);

// The entries shown for a stored record.
Datos2929 leer_2929(const tabla::Tabla& f2929, uint32_t recno);

// The instalment boxes (rate to observations) are shown for every instrument but F.
inline bool con_cuotas_2929(char instrumen) { return instrumen != 'F'; }

}  // namespace quelvara::entrada
