// The validation operation of the three forms over a context (contexto.h):
// the form's rules on the context's record against its previous record, one
// error row per failed rule carrying the context's record number, true when
// no rule failed. Form 9999's operation also cleans the description of the
// record array.
#pragma once

#include <atomic>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/tabla/tabla.h"
#include "core/validacion/contexto.h"
#include "core/validacion/reglas.h"

namespace quelvara::validacion {

// The form's operation (c.formula) on c.registro against c.anterior. In
// presentation mode the haircut check leaves its coefficient in c.ncoef_aforo.
bool valida(Contexto& c, Modo modo);

// The parts of that operation, for the scans.
//
// The form's rules on `r` against `ant`, with the context's look-ups and
// period: the failures appended to `fallas`; true when none failed. Reads
// only its arguments and writes only `fallas` (and the haircut coefficient to
// `ncoef_aforo` when not null), so that several threads may call it at once.
bool aplicar_reglas(const Contexto& c, Campos r, Campos ant, Modo modo, std::vector<Falla>& fallas,
                    valores::Coeficiente* ncoef_aforo);
// The error rows of one record: form code, c.nroreg, field number, and the
// rule's text with "   Nro. Ref. " and the reference, cut at 100 characters.
void anotar(const Contexto& c, std::string_view referencia, const std::vector<Falla>& fallas);
// One such row, of record `nroreg` of form `f`, into `fila`.
void formar_fila(datos::Formula f, uint32_t nroreg, std::string_view referencia, const Falla& x,
                 std::vector<std::string>& fila);
// Form 9999's cleaning of the description in a record array, when it is not
// blank (the last step of the form's operation); nothing for the other forms.
void limpiar_registro(datos::Formula f, std::vector<std::string>& r);

// Where each field of a record lies in the record's bytes (those after the
// deletion mark): the views of a record laid out by a table's structure.
class Disposicion {
 public:
  explicit Disposicion(const tabla::Estructura& e);
  size_t ancho() const { return ancho_; }  // bytes of the fields
  // The fields of the record at `bytes` as views into them.
  void vistas(const char* bytes, std::vector<std::string_view>& campos) const;
  // The fields copied into an array, each at its full width.
  void copiar(const char* bytes, std::vector<std::string>& campos) const;

 private:
  std::vector<std::pair<size_t, size_t>> campos_;  // offset, width
  size_t ancho_ = 0;
};

// Every field of a record of layout `e`, blank at its full width: the
// previous record of the presentation check before the first.
void en_blanco(const tabla::Estructura& e, std::vector<std::string>& r);

// Views of the elements of an array.
void vistas(const std::vector<std::string>& a, std::vector<std::string_view>& campos);

// The presentation-mode check of a stored form table in its current order,
// with the results of valida(c, Modo::presentacion) called record after
// record over the context's arrays, c.anterior holding the previous record as
// read and, before the first, whatever the caller left in it: the same error
// rows in the same order, and c.nroreg, c.ncoef_aforo and both arrays as that
// loop leaves them. Many records are checked on several threads: in this
// mode no record's outcome depends on another's.
void verificar_presentacion(Contexto& c, const tabla::Tabla& t);
// What that check finds over the records `orden` (record numbers of `t`,
// not deleted) in that order, c.anterior before the first: each failure with
// its record's number, in the order of the rows, and the coefficient that
// the last record to leave one left. Reads only the context's form, look-ups,
// period and previous record, so that it may run on a thread of its own
// while nothing changes `t`. When `cancelar` is set meanwhile it stops soon
// after and gives nothing.
struct Hallazgos {
  std::vector<std::pair<uint32_t, Falla>> fallas;
  std::optional<valores::Coeficiente> coeficiente;
};
std::optional<Hallazgos> hallar_presentacion(const Contexto& c, const tabla::Tabla& t,
                                             const std::vector<uint32_t>& orden, const std::atomic<bool>* cancelar);

}  // namespace quelvara::validacion
