// The Form 9999 entry screen without its widgets: the work list of the items
// stored in f9999, the paging buttons, the checks of "Grabar", the records an
// item is written as, and the writes themselves. An item is the run of records
// that share reference and currency; each record holds one 250-character piece
// of the item's description, numbered from "01". Texts are ISO 8859-1.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/comun/valores.h"
#include "core/tabla/tabla.h"

namespace quelvara {

inline constexpr size_t kAnchoPieza9999 = 250;  // characters of one desc field
inline constexpr size_t kMaxPiezas9999 = 99;    // nrosec has two digits

// The work list `a9999`: one row per item of the records not deleted of
// f9999, in the order reference then currency ("D" before "P"). It holds the
// recnos of the records in refsec order and where each item starts among
// them, never the records themselves. Its writes change the table and the list
// together, each change of the table one all-or-nothing step.
class a9999 {
 public:
  // Built from the table in its refsec order (set by the constructor).
  explicit a9999(tabla::Tabla& f9999);

  size_t filas() const { return inicio_.size(); }
  bool vacia() const { return inicio_.empty(); }
  std::string_view refer(size_t fila) const;  // 6 characters as stored
  char moneda(size_t fila) const;
  // The item's records in refsec order.
  std::span<const uint32_t> registros(size_t fila) const;
  // The item's description: every piece at its full 250 characters, in order.
  std::string descripcion(size_t fila) const;
  // The row of the item with this reference (as stored, 6 characters) and currency.
  std::optional<size_t> buscar(std::string_view refer, char moneda) const;

  // Appends the records of a new item; returns its row.
  size_t agregar(const std::vector<std::vector<std::string>>& nuevos);
  // Replaces the records of the item at `fila` by `nuevos` (which may carry
  // another currency); returns the item's row afterwards.
  size_t modificar(size_t fila, const std::vector<std::vector<std::string>>& nuevos);
  // Deletes the item's records; returns the row to show afterwards (the next
  // one, else the last), none when the list became empty.
  std::optional<size_t> eliminar(size_t fila);

  const tabla::Tabla& tabla() const { return t_; }

 private:
  int comparar(uint32_t recno, std::string_view refer, char moneda) const;
  size_t fin(size_t fila) const;
  // Takes the item's recnos out of the list (not out of the table).
  void sacar(size_t fila);
  // Puts a new item's recnos in its place by key; returns its row.
  size_t poner(const std::vector<uint32_t>& recnos);

  tabla::Tabla& t_;
  std::vector<uint32_t> orden_;   // recnos in refsec order
  std::vector<uint32_t> inicio_;  // per row: position in orden_ of its first record
};

// Which paging buttons ("Primero", "Previo", "Sigte.", "Último") are enabled,
// by the place of the current row among `filas` rows.
struct navegacion9999 {
  bool primero, previo, sigte, ultimo;
  bool operator==(const navegacion9999&) const = default;
};
navegacion9999 habilitadesabilita_navegacion(size_t filas, std::optional<size_t> actual);

// What the screen holds when "Grabar" is pressed.
struct entrada9999 {
  char ctipograbacion = 'A';  // 'A' adding, 'M' modifying
  long long refer = 0;
  char moneda = 'P';      // 'P' or 'D'
  std::string instrumen;  // "A", "I", or empty when none is chosen
  valores::Importe importe;
  std::string desc;  // the text of the description box
};

enum class foco9999 { referencia, moneda, instrumento, importe, descripcion };

struct falla9999 {
  std::string mensaje;
  foco9999 foco;
};

// The checks of "Grabar" in their order. `fila` is the work-list row of the
// item being modified (unused while adding). Between the checks of the
// description, e.desc is cleaned in place (and upper-cased once it passes), as
// the screen then shows it. Returns the first check that failed, or nothing.
std::optional<falla9999> controlar_grabar(entrada9999& e, const a9999& lista, size_t fila);

// The records of the item: the description cut into 250-character pieces up to
// its last non-blank character, numbered from "01".
std::vector<std::vector<std::string>> registros9999(const entrada9999& e);

}  // namespace quelvara
