// What the consultation screens of the three forms show, kept apart from the
// widgets: the grid columns (header, field, how the stored text is shown,
// the tag a click on the header sets), the record sheet of a row, and the
// work table of Form 9999 with one row per item.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "core/tabla/tabla.h"
#include "core/validacion/contexto.h"
#include "core/validacion/observaciones.h"

namespace quelvara::datos {
enum class Formula;
}

namespace quelvara {
class pramel;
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

// One row of the presentation check as the record sheet lists it: the
// field's label (its name for a field without one), a colon and the row's
// message (ISO 8859-1).
std::string observacion(datos::Formula f, const tabla::Tabla& t, const validacion::Observaciones::Fila& fila);
// The count of records the presentation would reject, as the hint label
// gives it: "1.234 registros serían rechazados al presentar" (ISO 8859-1).
std::string rechazados(size_t registros);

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
  // The records of f9999 that the row joins, in sequence order.
  std::span<const uint32_t> registros(uint32_t recno) const;

 private:
  const tabla::Tabla& f9999_;
  int desc_;
  std::unique_ptr<tabla::Tabla> t_;
  std::vector<uint32_t> recnos_;  // f9999 in the order refsec
  std::vector<uint32_t> desde_;   // row r (from 1) joins recnos_[desde_[r-1] .. desde_[r])
};

// The presentation check of a form's stored table (what the presentation
// would reject, validacion::observar_presentacion) run on a thread of its
// own for a consultation screen, which asks from time to time whether it has
// ended. Destroying it stops the check and waits for its thread (a moment).
// The table must stay open and unchanged while the check runs; the screen
// that starts it is the only one open.
class Revision {
 public:
  // Starts the check of the open table of form `f` with the application's
  // catalogues and period as they are now.
  Revision(pramel& oapp, datos::Formula f);
  ~Revision();
  Revision(const Revision&) = delete;
  Revision& operator=(const Revision&) = delete;

  bool terminada() const { return terminada_.load(std::memory_order_acquire); }
  // Once ended: the rows found, taken out; nothing when the check failed.
  std::optional<validacion::Observaciones> tomar() { return std::move(resultado_); }
  // Once ended without rows: why the check could not be made (ISO 8859-1).
  const std::string& falla() const { return falla_; }
  // The table's count of changes when the check began (tabla::Tabla::cambios).
  uint64_t cambios() const { return cambios_; }

 private:
  const tabla::Tabla& t_;
  const uint64_t cambios_;
  validacion::Busquedas busquedas_;  // a copy: the application may take its own again meanwhile
  const std::string hasta_;
  std::vector<std::string> registro_, anterior_;
  validacion::Contexto c_;
  std::optional<validacion::Observaciones> resultado_;
  std::string falla_;
  std::atomic<bool> cancelar_{false}, terminada_{false};
  std::thread hilo_;  // last: started once everything above is ready
};

}  // namespace quelvara::consulta
