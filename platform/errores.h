// The operating system's errors said in Spanish, in one place: the texts that
// reach the user and the table errores never carry the system's English.
// Texts are ISO 8859-1.
#pragma once

#include <string>
#include <system_error>

namespace quelvara::plataforma {

// What went wrong, e.g. "No hay espacio suficiente en el disco".
std::string texto_error(const std::error_code& ec);

// The error with the file it concerns when there is one:
// "Permiso denegado: /ruta/archivo".
std::string describir(const std::system_error& e);

}  // namespace quelvara::plataforma
