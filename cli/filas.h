// The error rows as quelvara-cli prints them.
#pragma once

#include <string>
#include <string_view>

#include "core/tabla/tabla.h"

namespace quelvara::cli {

// A message made safe for one tab-separated line: TAB, LF, CR and the
// backslash written as \t, \n, \r and \\, every other control character
// (0x00-0x1F, 0x7F-0x9F) as \xHH with lower-case hex digits; the rest as it is.
// Latin-1 in, Latin-1 out.
std::string escapar(std::string_view latin1);

// One error row as printed, in UTF-8, appended to `salida` with its line end:
// archivo, nroreg, nrocampo and the message without its trailing blanks
// (escaped), separated by TAB. `linea` is scratch space, kept between calls.
void formar_fila(const tabla::Tabla& berror, uint32_t n, std::string& linea, std::string& salida);

// The rows of berror in the order of tag arc to standard output, one a line:
// archivo, nroreg, nrocampo and the message without its trailing blanks
// (escaped), separated by TAB, in UTF-8.
void imprimir_errores(tabla::Tabla& berror);

}  // namespace quelvara::cli
