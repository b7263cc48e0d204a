// The validation operations of the three forms on the application object:
// they read its record arrays (r2929 and r2929ant, ...), append one row to
// berror per failed rule (through oapp.berror_lote while a scan holds one),
// carrying oapp.nroreg, and return true when no rule failed. Form 9999's
// operation also cleans the description of r9999. pramel::valida_fNNNN call
// these.
#pragma once

namespace quelvara {
class pramel;
}

namespace quelvara::validacion {

bool valida_f2929(pramel& oapp, char modo);
bool valida_f3055(pramel& oapp, char modo);
bool valida_f9999(pramel& oapp, char modo);

}  // namespace quelvara::validacion
