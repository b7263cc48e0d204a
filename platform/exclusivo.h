// Files the program keeps beside its tables (journals, markers): what kind of
// entry a name is without following it, and a new file created only where
// nothing of that name is, never through a link.
#pragma once

#include <filesystem>

namespace quelvara::plataforma {

enum class Clase { Ninguna, Comun, Carpeta, Tuberia, Enlace, Otra };

// What the entry itself is (a link is a link, wherever it points).
// Throws std::system_error when it cannot be told.
Clase clase_de(const std::filesystem::path& p);

// Creates an empty file of the owner's alone, failing (std::system_error)
// when any entry of that name is there already, a link included. Its folder
// is not flushed.
void crear_exclusivo(const std::filesystem::path& p);

}  // namespace quelvara::plataforma
