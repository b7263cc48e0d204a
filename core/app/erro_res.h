// The handler of unexpected run-time errors: one row appended to the table
// errores and one of two messages, chosen by the error number alone. Ending
// the application afterwards is the caller's part (the Qt shell runs the
// clean-up and ends the process).
#pragma once

#include <ctime>
#include <exception>
#include <optional>
#include <string>
#include <string_view>

namespace quelvara {

class pramel;

// Error numbers written to errores.e_error:
//   56  lack of disk space (a table write refused with sin_espacio, ENOSPC)
//    1  a table or file that cannot be created, opened, read or written
//    2  any other error reported by the operating system (std::system_error)
//    3  lack of memory (std::bad_alloc)
//    9  any other C++ exception
//   99  an exception that is not a C++ std::exception
inline constexpr int error_sin_espacio = 56;

struct datos_error {
  int numero = 99;
  std::string mensaje;   // ISO 8859-1
  std::string linea;     // text of the failing line when known; otherwise the exception's C++ type
  int linno = 0;         // line number, when known
  std::string programa;  // operation or screen where it happened
};

// The error number and message of an exception (see the list above).
datos_error describir_error(std::exception_ptr e, std::string_view programa);

// The message the user sees for an error number.
std::string mensaje_error(int numero);

// Appends the row to errores: the open table when there is one, otherwise
// datos/errores.dbf opened, or created with its layout when missing; closed
// afterwards. Texts are cut to their fields; any occurrence of the pass phrase
// is masked. `cuando` defaults to now. Throws when the row cannot be written.
void registrar_error(pramel& oapp, const datos_error& d, std::optional<std::time_t> cuando = std::nullopt);

// ERRO_RES without its ending: logs the row (a failure to log does not stop
// the message) and shows the message. Returns the error number.
int ERRO_RES(pramel& oapp, const datos_error& d);

}  // namespace quelvara
