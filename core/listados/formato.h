// How field values are shown in listings and grids: amounts in hundredths with
// a decimal comma and a thousands point, dates dd/mm/yyyy from YYYYMMDD, plain
// numbers without padding (the values themselves: core/comun/valores.h). All
// text is ISO 8859-1.
#pragma once

#include <string>
#include <string_view>

namespace quelvara::listados {

enum class Formato { Texto, Fecha, Importe, Numero, Cuit };

// A field value in the given format (Cuit: eleven digits as 20-12345678-9). Blank values show blank. A date that is
// not eight digits, and an amount or number that is not an optional sign and
// digits, show as stored (trimmed), so that a faulty value is never disguised.
std::string formatear(std::string_view valor, Formato f);

// The heading of the entity and the assistance period:
// "<code> <name> - Periodo de Asistencia: dd/mm/yyyy - dd/mm/yyyy".
std::string encabezado_entidad(std::string_view codent, std::string_view noment, std::string_view desde,
                               std::string_view hasta);

}  // namespace quelvara::listados
