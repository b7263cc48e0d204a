// The shared field checks of the record rules and the small computations that
// the rules and the batch import share. Texts are ISO 8859-1.
#pragma once

#include <string>
#include <string_view>

namespace quelvara::validacion {

// A tax identification number (CUIT, CUIL or CDI): 11 characters, a non-zero
// value, a known prefix, no eight equal middle digits, and a weighted sum
// divisible by 11 (a character that is not a digit counts 0).
bool valida_cuit(std::string_view texto);
// Eleven zeros (trailing blanks ignored) or a valid tax identification number.
bool valida_id_ff(std::string_view texto);
// A postal code in the old (4 digits) or the new (letter, 4 digits, 3 letters) form.
bool valida_codpos(std::string_view texto);
// Digits only, once the blanks at both ends are removed; nothing left counts too.
bool valida_numero(std::string_view texto);

// Whether the numeric value of a text (texto::valor_numerico) is 0, told
// without computing it: after the leading blanks and a sign, no digit other
// than 0 before the first character that is not a digit.
bool valor_cero(std::string_view texto);

// A YYYYMMDD text that names an existing calendar date.
bool fecha_valida(std::string_view aaaammdd);

// The description of a Form 9999 record cleaned in place: accented vowels and
// the cedilla become plain letters of the same case, and every character
// outside the allowed set becomes a blank. The length does not change.
void limpiar_descripcion(std::string& desc);
void limpiar_descripcion(char* desc, size_t largo);

}  // namespace quelvara::validacion
