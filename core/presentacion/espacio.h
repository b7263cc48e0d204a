// The room the presentation needs and the message when the volume lacks it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace quelvara::presentacion {

// Bytes needed for A records of Form 2929, B of Form 3055 and C of Form 9999:
// twice their presentation tables (279, 362 and 307 bytes a record).
uint64_t espacio_necesario(uint64_t a2929, uint64_t b3055, uint64_t c9999);

// What the presentation really writes, which the free space is compared
// with (the estimate above, shown to the user, counts less): per form the
// presentation table (its record bytes, header and end mark) and the text
// file (a line is one byte longer than a record: CR LF instead of the
// deletion mark), each file rounded up to whole blocks of the disk.
uint64_t espacio_a_escribir(uint64_t a2929, uint64_t b3055, uint64_t c9999);

// The amount as the message writes it: whole megabytes ("1 Megabytes.") when
// they round to more than 0, whole kilobytes ("5 Kilobytes.") otherwise;
// halves away from zero.
std::string cantidad_necesaria(uint64_t bytes);

// The whole message for a volume without room (ISO 8859-1).
std::string mensaje_sin_espacio(std::string_view unidad, uint64_t bytes);

}  // namespace quelvara::presentacion
