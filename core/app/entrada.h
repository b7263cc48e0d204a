// What the entry screens of Forms 2929 and 3055 share below the screen: the
// instrument list of a form, the haircut amount, the outcome of a failed save
// check, the lookup of the records of one debtor, and the changes of the
// stored table (append, replace, delete, purge at closing).
//
// Texts are ISO 8859-1; amounts are valores::Importe, rates whole hundredths.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/comun/valores.h"
#include "core/tabla/tabla.h"

namespace quelvara {
class pramel;
}

namespace quelvara::entrada {

// One row of the instrument list of a screen: the catalogue rows of its form.
struct Instrumento {
  std::string cdescri;  // without trailing blanks
  char cinstrumen = ' ';
  valores::Coeficiente naforo;  // as the catalogue holds it
};
// The rows of `aforo` whose form code is `formula` ("2929", "3055"), in catalogue order.
std::vector<Instrumento> instrumentos(const tabla::Tabla& aforo, std::string_view formula);
// The row of the list for a letter; null when the list lacks it.
const Instrumento* instrumento_de(const std::vector<Instrumento>& lista, char letra);

// The haircut shown for an amount typed by the user: the amount divided by the
// coefficient of the chosen instrument, to the nearest hundredth, the
// coefficient left in oapp.ncoef_aforo; 0 when no instrument is chosen.
valores::Importe aforado(pramel& oapp, const std::vector<Instrumento>& lista, char letra, valores::Importe importe);

// The entries that the records of both forms have, by the same field names
// (texts as typed, ISO 8859-1, not padded; nroiden the digits alone).
struct Comunes {
  std::string nroiden, nombre, dlcalle, dlnro, dlcp, dllocal, dlprov;
  char moneda = 'P', situacion = '1';
  char instrumen = ' ';  // blank: none chosen
  long long refer = 0;
  std::string vencto;  // YYYYMMDD, "" for no date
  valores::Importe importe;
  long long ptasa = 0;  // hundredths
  std::string tipotasa;
  long long totcuotas = 0, cuotacanc = 0;
  std::string obs;
  valores::Importe impafor;  // the haircut box
};
// Fields 1 to 12 of a record of either form (formula to dlcp).
std::vector<std::string> campos_comunes(const Comunes& d, std::string_view formula);
// The common entries of a stored record, as the screens show it: numbers
// from the leading digits, a date only when it is one.
void leer_comunes(const tabla::Tabla& t, uint32_t recno, Comunes& d);

// The boxes of the entry screens that a failed check puts the focus on.
enum class Campo {
  nroiden,
  nombre,
  dlcalle,
  dlnro,
  dlcp,
  dllocal,
  dlprov,
  instrumen,
  refer,
  vencto,
  importe,
  ptasa,
  tipotasa,
  totcuotas,
  cuotacanc,
  obs,
  nroinst,
  foliopat,
  registro,
  locpcia,
  folioreal,
  feconst,
  peramort,
};

// A failed check of "Grabar": its message (title "Error"), the box to focus
// and whether it concerns the CUIT/CUIL/CDI (which sets lerror_cuit).
struct Rechazo {
  std::string mensaje;
  Campo foco;
  bool de_cuit = false;
  bool operator==(const Rechazo&) const = default;
};

// The checks of the identification number shared by both forms (the first
// two of each table).
std::optional<Rechazo> verificar_cuit(std::string_view nroiden);

// A date typed into a date box counts only when it is a calendar date.
bool hay_fecha(std::string_view aaaammdd);

// The records of one debtor that a search lists: not deleted, with this
// currency and situation code and this CUIT/CUIL/CDI, in reference order
// (equal references in record order).
std::vector<uint32_t> registros_de(const tabla::Tabla& t, std::string_view nroiden, char moneda, char situacion);

// True when a stored record, not deleted, has this reference (as 6 digits
// with leading zeros), currency and situation: the key of the tag refmonsit.
bool referencia_existente(const tabla::Tabla& t, long long refer, char moneda, char situacion);

// The caption of the search pop-up: "<prefix>Cuit: 20-12345678-6 Moneda: Pesos Situación: 1".
std::string titulo_busqueda(std::string_view formula, std::string_view nroiden, char moneda, char situacion);

// The stored-table side of a screen and its search pop-up, from opening to
// closing: changes go to the form's open table, and deleted records are
// removed for good when the unit closes.
class Unidad {
 public:
  // `depurar_al_modificar`: a modification removes the replaced record from
  // the file at once (Form 2929) rather than at closing (Form 3055).
  Unidad(tabla::Tabla& t, bool depurar_al_modificar);

  bool leliminoreg = false;

  uint32_t agregar(const std::vector<std::string>& registro);
  // The record replaced by the new one in one all-or-nothing step; returns
  // the new record's recno.
  uint32_t modificar(uint32_t recno, const std::vector<std::string>& registro);
  void eliminar(uint32_t recno);
  // At closing: deleted records are removed for good when any was deleted.
  void cerrar();

  tabla::Tabla& tabla() { return t_; }

 private:
  tabla::Tabla& t_;
  bool depurar_al_modificar_;
};

}  // namespace quelvara::entrada
