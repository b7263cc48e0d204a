// The presentation tables and files, shared by the application and the
// command-line tool so that both write the same bytes for the same records.
#pragma once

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

// Writes in `carpeta` the file that the form's presentation table, filled by
// llenar_presentacion, would give, straight from the stored form table
// without the table in between; durably. Returns the file's path. Throws
// std::system_error when the file cannot be written.
std::filesystem::path escribir_desde_formulario(const tabla::Tabla& formulario, const datos::Formulario& f,
                                                const Sello& sello, const std::filesystem::path& carpeta);

// The file name of a form's presentation: "p2929.txt".
std::string nombre_archivo(const datos::Formulario& f);

// Writes the presentation table as its text file in `carpeta`, in record
// order, each field at full width and CR LF after each line; durably
// (temporary file, flush, rename). Returns the file's path.
std::filesystem::path escribir_presentacion(const tabla::Tabla& presentacion, const datos::Formulario& f,
                                            const std::filesystem::path& carpeta);

}  // namespace quelvara::presentacion
