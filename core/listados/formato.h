// How field values are shown in listings and grids: amounts in hundredths with
// a decimal comma and a thousands point, dates dd/mm/yyyy from YYYYMMDD, plain
// numbers without padding. All text is ISO 8859-1.
#pragma once

#include <string>
#include <string_view>

namespace quelvara::listados {

enum class Formato { Texto, Fecha, Importe, Numero, Cuit };

// Hundredths as currency units: 123456 -> "1.234,56", -5 -> "-0,05".
std::string importe(long long centesimos);

// A field value in the given format (Cuit: eleven digits as 20-12345678-9). Blank values show blank. A date that is
// not eight digits, and an amount or number that is not an optional sign and
// digits, show as stored (trimmed), so that a faulty value is never disguised.
std::string formatear(std::string_view valor, Formato f);

// The day of a YYYYMMDD text as dd/mm/yyyy, taken by position as the headings
// do (characters 7-8, 5-6, 1-4); a shorter text is blank-padded first.
std::string dia(std::string_view yyyymmdd);

// The heading of the entity and the assistance period:
// "<code> <name> - Periodo de Asistencia: dd/mm/yyyy - dd/mm/yyyy".
std::string encabezado_entidad(std::string_view codent, std::string_view noment, std::string_view desde,
                               std::string_view hasta);

// True when the text is an optional sign followed by one or more digits.
bool es_entero(std::string_view s);

}  // namespace quelvara::listados
