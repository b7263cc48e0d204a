// Reports and lists out to a spreadsheet file (.xlsx): one sheet per report,
// its columns' headings, each record a row of values, the footers and the
// total as bold rows with their sums; a report longer than a sheet goes on
// in the next one.
#pragma once

#include <cstdint>
#include <filesystem>

#include "core/listados/plan.h"
#include "core/planilla/libro.h"
#include "core/tabla/tabla.h"

namespace quelvara::planilla {

// Writes every report of the plan (the plan, then the annexed ones). Throws
// ErrorPlanilla; the file is then left as it was.
void exportar(const listados::Plan& plan, const std::filesystem::path& destino,
              uint32_t filas_por_hoja = kFilasPorHoja);

// The rows of berror as quelvara-cli validar prints them (file, record,
// field, message), in the table's current order. Throws ErrorPlanilla.
void exportar_errores(const tabla::Tabla& berror, const std::filesystem::path& destino,
                      uint32_t filas_por_hoja = kFilasPorHoja);

}  // namespace quelvara::planilla
