// The validation operations of the three forms on the application object:
// they read its record arrays (r2929 and r2929ant, ...), append one row to
// berror per failed rule (through oapp.berror_lote while a scan holds one),
// carrying oapp.nroreg, and return true when no rule failed. Form 9999's
// operation also cleans the description of r9999. pramel::valida_fNNNN call
// these.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/tabla/tabla.h"
#include "core/validacion/reglas.h"

namespace quelvara {
class pramel;
namespace datos {
enum class Formula;
}
}  // namespace quelvara

namespace quelvara::validacion {

bool valida_f2929(pramel& oapp, char modo);
bool valida_f3055(pramel& oapp, char modo);
bool valida_f9999(pramel& oapp, char modo);

// The two halves of those operations, for the batch scan.
//
// The form's rules on `r` against `ant`, with oapp's catalogues and period:
// the failures appended to `fallas`, Form 9999's description cleaned in `r`;
// true when none failed. Writes nothing else in batch mode, so that several
// threads may call it at once over arrays of their own.
bool aplicar_reglas(pramel& oapp, datos::Formula f, std::vector<std::string>& r,
                    const std::vector<std::string>& ant, char modo, std::vector<Falla>& fallas);
// The same, leaving the haircut coefficient that presentation mode finds in
// `ncoef_aforo` rather than in oapp, so that several threads may call it in
// presentation mode too.
bool aplicar_reglas(pramel& oapp, datos::Formula f, std::vector<std::string>& r,
                    const std::vector<std::string>& ant, char modo, std::vector<Falla>& fallas,
                    double* ncoef_aforo);
// The error rows of one record: form code, oapp.nroreg, field number, and the
// rule's text with "   Nro. Ref. " and the reference, cut at 100 characters.
void anotar(pramel& oapp, datos::Formula f, std::string_view referencia, const std::vector<Falla>& fallas);
// Form 9999's cleaning of the description in a record array, when it is not
// blank (the last step of the form's operation); nothing for the other forms.
void limpiar_registro(datos::Formula f, std::vector<std::string>& r);

// The presentation-mode check of a stored form table in its current order,
// with the results of the form's operation ('P') called record after record
// over its arrays (r2929 and r2929ant, ...), `ant` holding the previous record
// as read and, before the first, whatever the caller left in it: the same
// error rows in the same order (through oapp.berror_lote while a scan holds
// one), and oapp.nroreg, oapp.ncoef_aforo and both arrays as that loop leaves
// them. Many records are checked on several threads: in this mode no
// record's outcome depends on another's.
void verificar_presentacion(pramel& oapp, datos::Formula f, const tabla::Tabla& t);

}  // namespace quelvara::validacion
