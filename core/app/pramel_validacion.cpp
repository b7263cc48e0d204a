// Record validation of the application object: the shared field checks and
// the three forms' operations over the record arrays (core/validacion).
#include "core/app/pramel.h"
#include "core/validacion/campos.h"
#include "core/validacion/formularios.h"

namespace quelvara {

bool pramel::valida_cuit(std::string_view texto) { return validacion::valida_cuit(texto); }
bool pramel::valida_id_ff(std::string_view texto) { return validacion::valida_id_ff(texto); }
bool pramel::valida_codpos(std::string_view texto) { return validacion::valida_codpos(texto); }
bool pramel::valida_numero(std::string_view texto) { return validacion::valida_numero(texto); }

bool pramel::valida_f2929(char tclotepresent) { return validacion::valida_f2929(*this, tclotepresent); }
bool pramel::valida_f3055(char tclotepresent) { return validacion::valida_f3055(*this, tclotepresent); }
bool pramel::valida_f9999(char tclotepresent) { return validacion::valida_f9999(*this, tclotepresent); }

}  // namespace quelvara
