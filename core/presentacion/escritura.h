// The presentation tables and files, shared by the application and the
// command-line tool so that both write the same bytes for the same records.
#pragma once

#include <array>
#include <filesystem>
#include <string>

#include "core/datos/esquemas.h"
#include "core/tabla/tabla.h"

namespace quelvara::presentacion {

// What every presentation record is stamped with.
struct Sello {
  std::string codent;   // entity code, 5 characters
  std::string reddes;   // first day of the assistance period, YYYYMMDD
  std::string redhas;   // last day, YYYYMMDD
  std::string version;  // application version, blank-padded to 10
};

// Appends every record of the stored form table that is not deleted, in
// stored (physical) order, to the presentation table, each field into the
// field of the same name, stamped with `sello`; fields the form lacks (the
// trust fields of Form 2929) stay blank. All records reach the table at once.
// Returns how many.
uint32_t llenar_presentacion(const tabla::Tabla& formulario, const Sello& sello, tabla::Tabla& presentacion);

// The file name of a form's presentation: "p2929.txt".
std::string nombre_archivo(const datos::Formulario& f);

// The one writer of the presentation files: p2929.txt, p3055.txt and
// p9999.txt written into `carpeta` from the stored form tables of Forms 2929,
// 3055 and 9999 (in that order), each line the record as
// llenar_presentacion lays it out in the presentation table, in stored order,
// deleted records left out, CR LF after each; a table without records gives
// an empty file. All or nothing: each file is written and flushed under a
// temporary name beside its place, and only when all three are complete are
// they renamed over the old ones, so that a failure (a full disk) leaves the
// folder as it was, without temporary files. Throws std::system_error when a
// file cannot be written. Returns the three paths.
std::array<std::filesystem::path, 3> escribir_archivos(const std::array<const tabla::Tabla*, 3>& formularios,
                                                       const Sello& sello, const std::filesystem::path& carpeta);

}  // namespace quelvara::presentacion
