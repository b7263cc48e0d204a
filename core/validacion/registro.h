// The presentation check of single stored records, for the entry screens:
// what the presentation would reject of a record, with the field's name and
// the shape the rule expects, kept in memory (berror is not touched).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/tabla/tabla.h"
#include "core/validacion/contexto.h"
#include "core/validacion/reglas.h"

namespace quelvara::validacion {

// One failed rule of a stored record.
struct Observacion {
  uint32_t recno = 0;        // the record
  int campo = 0;             // field number, 0 for the whole record
  std::string_view nombre;   // the field's name in the stored table, "registro" for field 0
  std::string_view mensaje;  // the rule's own text, ISO 8859-1
  std::string esperado;      // the expected shape, ISO 8859-1; empty when the rule has none
};

// The rows that the presentation check of the whole table (verificar_presentacion)
// gives the records `recnos` of the form's stored table `t`, in the order of
// the form's presentation tag: each against the record before it in that
// order (a blank record before the first), with the haircut check. Only the
// rules of these records: a record after them is not looked at. A deleted
// record or one the table does not hold gives nothing. The table's order is
// set back as it was; nothing is written.
std::vector<Observacion> observaciones(const Contexto& c, tabla::Tabla& t, std::span<const uint32_t> recnos);

// The rule row that wrote a failure of form `f`'s rules (the duplicate check
// included); null for a failure of no row of them.
const Regla* regla_de(datos::Formula f, const Falla& x);

// The shape a rule row expects, in ISO 8859-1, with the last day of the
// assistance period (YYYYMMDD) written in where the shape names it.
std::string esperado(const Regla& r, std::string_view c_redhas);

}  // namespace quelvara::validacion
