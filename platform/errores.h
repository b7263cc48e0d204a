// The operating system's errors said in Spanish, in one place: the texts that
// reach the user and the table errores never carry the system's English.
// Texts are ISO 8859-1.
#pragma once

#include <string>
#include <system_error>

namespace quelvara::plataforma {

// The error as one of the C library's errno values (generic category) when
// the system gave its own code (on Windows, a Win32 error from the standard
// library); otherwise as it is.
std::error_code error_generico(const std::error_code& ec);

// What went wrong, e.g. "No hay espacio suficiente en el disco".
std::string texto_error(const std::error_code& ec);

// The error with the file it concerns when there is one:
// "Permiso denegado: /ruta/archivo".
std::string describir(const std::system_error& e);

}  // namespace quelvara::plataforma
