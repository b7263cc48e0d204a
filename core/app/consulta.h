// What the consultation screens of the three forms show, kept apart from the
// widgets: the grid columns (header, field, how the stored text is shown,
// the tag a click on the header sets), the record sheet of a row, and the
// work table of Form 9999 with one row per item.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/tabla/tabla.h"

namespace quelvara::datos {
enum class Formula;
}

namespace quelvara::consulta {

// How a column shows its stored text.
enum class Vista {
  Tal_cual,   // as stored (trailing blanks dropped)
  Cuit,       // 2 characters, "-", 8, "-", 1
  Fecha,      // YYYYMMDD rearranged as dd/mm/yyyy, character by character
  Importe,    // hundredths with the decimal comma and the thousands point
  Entero,     // a whole number without leading zeros
  Provincia,  // the province name of the code; empty for a code not in the catalogue
};

struct Columna {
  const char* titulo;  // header (UTF-8)
  const char* campo;   // field of the table shown
  Vista vista;
  const char* orden;  // tag that a click on the header sets; nullptr: the header does nothing
};

// The grid columns of a form's consultation screen, left to right (for Form
// 9999 over temp_9999).
const std::vector<Columna>& columnas(datos::Formula f);

// The order that a screen sets on its table when it opens.
std::string_view orden_inicial(datos::Formula f);

// The text that a column shows for a stored value (ISO 8859-1). `provincias`
// is the province catalogue (only Vista::Provincia reads it).
std::string mostrar(Vista v, std::string_view valor, const tabla::Tabla* provincias);

// One line of a record sheet: a label and the value in full.
struct Dato {
  std::string etiqueta;  // ISO 8859-1
  std::string valor;     // ISO 8859-1
  bool largo = false;    // a long text, shown wrapped
};

class temp_9999;

// Every field of a stored record of Form 2929 or 3055, in field order, with
// its label and its value shown as the grid shows it (the province as code
// and name).
std::vector<Dato> ficha(datos::Formula f, const tabla::Tabla& t, uint32_t recno, const tabla::Tabla* provincias);
// Every field of a row of temp_9999, the whole description last.
std::vector<Dato> ficha(const temp_9999& t, uint32_t recno);

// The work table of the Form 9999 consultation: one row per item (the
// consecutive records of f9999 in the order refsec that share reference,
// instrument and currency), with formula, refer, instrumen, moneda and
// importe of the item's last record, ordered by its tag `ref` (refer +
// moneda). The description of a row is the `desc` of its records joined in
// sequence order, each with its 250 characters; it is read from f9999 when
// asked for, so f9999 must stay open and unchanged while this table lives
// (the screen that uses it is the only one open).
class temp_9999 {
 public:
  // Builds the table; leaves f9999 in the order refsec.
  explicit temp_9999(tabla::Tabla& f9999);
  ~temp_9999();

  const tabla::Tabla& tabla() const { return *t_; }
  tabla::Tabla& tabla() { return *t_; }
  uint32_t filas() const { return t_->cantidad(); }
  // The whole description of a row (recno of this table).
  std::string descri(uint32_t recno) const;
  // How many records of f9999 the row joins.
  uint32_t piezas(uint32_t recno) const;

 private:
  const tabla::Tabla& f9999_;
  int desc_;
  std::unique_ptr<tabla::Tabla> t_;
  std::vector<uint32_t> recnos_;  // f9999 in the order refsec
  std::vector<uint32_t> desde_;   // row r (from 1) joins recnos_[desde_[r-1] .. desde_[r])
};

}  // namespace quelvara::consulta
