// Backup files of the form tables, written before a new presentation empties
// them: one line per record in the batch layout (the stored fields without
// impafor), so that a backup can be loaded again as a batch file.
#pragma once

#include <cstdint>
#include <filesystem>

#include "core/datos/esquemas.h"
#include "core/tabla/tabla.h"

namespace quelvara::carga {

#ifdef _WIN32
inline constexpr bool rutas_windows = true;
#else
inline constexpr bool rutas_windows = false;
#endif

// The place whose volume receives a file chosen at `ruta`. With Windows paths
// the drive that its first two characters name ("D:\..." gives "D:\"); a path
// without a drive letter (a network path) and every path elsewhere give the
// chosen file's folder ("." for a bare name).
std::filesystem::path volumen_de(const std::filesystem::path& ruta, bool windows = rutas_windows);

// True when the volume that holds `ruta` has more free bytes than
// `registros` records of `bytes_registro` bytes each; false also when the
// volume cannot be asked.
bool hay_espacio(const std::filesystem::path& ruta, uint64_t registros, uint64_t bytes_registro);

// Writes the backup of a form table to `destino`, replacing any file of that
// name: the records not deleted, in the table's current order, each as its
// first `f.campos_lote` fields at full width followed by CR LF. Durable and
// all at once (temporary file beside it, flush, rename); a failure (a full
// disk among them) throws std::system_error and leaves no partial file.
// Returns the number of lines written.
uint64_t escribir_respaldo(const tabla::Tabla& t, const datos::Formulario& f, const std::filesystem::path& destino);

}  // namespace quelvara::carga
