// What the error list adds to each row of berror, so that the clerk finds the
// fault in the batch line at once: the field's name and columns in the batch
// layout, the text found there, the shape the rule expects; a summary of the
// run; and a warning when the whole file looks like another form's. berror
// keeps its own layout: this is a companion kept beside it, row by row.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/datos/esquemas.h"
#include "core/tabla/tabla.h"

namespace quelvara::carga {

// One error row explained. Texts are ISO 8859-1.
struct Detalle {
  std::string_view nombre;    // the field's name in the batch layout ("registro" for field 0)
  int desde = 0, hasta = 0;   // its first and last column in the batch line; 0 when none applies
  std::string hallado;        // the text found there, made visible (see visible())
  std::string_view esperado;  // the shape the rule expects; empty when it has none
};

// The text with every blank shown as a middle dot, a control byte as \xNN
// and a backslash doubled, so that the width of a blank field shows and no
// byte can break a line or a column of the output.
std::string visible(std::string_view texto);
// The same, appended to `destino`.
void anexar_visible(std::string& destino, std::string_view texto);

// The rule's own text of a berror message: without "   Nro. Ref. " and the
// reference (or whatever of them the 100-character cut left) and without the
// trailing blanks.
std::string_view texto_regla(std::string_view mensaje);

// Explains rows of one form. `c_redhas` (YYYYMMDD) goes into the shape of the
// rules that compare a date with the end of the assistance period.
// `con_columnas` false: the rows come from the stored table, not from a
// batch line, and no columns are given.
class Descriptor {
 public:
  Descriptor(datos::Formula f, std::string_view c_redhas, bool con_columnas = true);
  ~Descriptor();
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;

  // `texto`: the field's text as read (trailing blanks may be missing: the
  // field's width restores them).
  Detalle describir(int campo, std::string_view mensaje, std::string_view texto) const;
  // The same into `r`, reusing its room (for many rows in a row).
  void describir(int campo, std::string_view mensaje, std::string_view texto, Detalle& r) const;
  // Field `campo` (1-based) of record `recno` of a table with the form's
  // fields; empty when there is no such field or record.
  static std::string_view texto_de(const tabla::Tabla& t, uint32_t recno, int campo);

 private:
  struct Datos;
  std::unique_ptr<Datos> d_;
};

struct Resumen {
  std::optional<uint64_t> leidos;  // records read (or checked), when known
  uint64_t con_errores = 0;        // records with at least one row
  uint64_t filas = 0;              // error rows
  // The three most frequent rule texts (texto_regla) with their counts, most
  // frequent first; ties in alphabetical order.
  std::vector<std::pair<std::string, uint64_t>> frecuentes;
  // Every rule text with its count, in the same order.
  std::vector<std::pair<std::string, uint64_t>> por_mensaje;
};

// The summary of the rows of berror (in any order) for `leidos` records.
Resumen resumir(const tabla::Tabla& berror, std::optional<uint64_t> leidos);

// The summary in lines of text, for the screen, the report and the tool:
// "Registros leídos: 1.234 - Registros con errores: ..." and the most
// frequent messages.
std::vector<std::string> lineas_resumen(const Resumen& r);

// What a look at the whole batch file says. The lines counted are those the
// import reads as records (not blank in the record columns).
struct Examen {
  uint64_t lineas = 0;
  // Empty, or one sentence per finding: the form code of nearly every line
  // is another form's; most lines have the length of another layout, or are
  // longer than the form's.
  std::vector<std::string> advertencias;
  // Where the lines asked for lie in the file: line ordinal (as a record
  // number), byte offset, length without the line end.
  std::vector<uint32_t> recnos;
  std::vector<uint64_t> posiciones;
  std::vector<uint32_t> largos;
};

// Reads the batch file once. `buscados`: record numbers, ascending, whose
// lines are to be located. A file that cannot be read gives an empty Examen.
Examen examinar_lote(datos::Formula f, const std::filesystem::path& archivo,
                     const std::vector<uint32_t>& buscados = {});

// The companion of berror after a validation run: the found texts of every
// row (by berror recno), the summary, the warnings, and where the lines of
// the records with errors lie in the batch file.
class Diagnostico {
 public:
  datos::Formula formula = datos::Formula::F3055;
  std::filesystem::path archivo;  // the batch file; empty after the check of a stored table
  Resumen resumen;
  std::vector<std::string> advertencias;

  // True when it describes exactly these rows (same count as berror holds).
  bool describe(const tabla::Tabla& berror) const { return berror.total() == filas_; }
  // Row `recno` of berror explained; an empty Detalle for a row it does not cover.
  Detalle detalle(const tabla::Tabla& berror, uint32_t recno) const;
  // The whole batch line of a record with errors, as in the file (without the
  // line end); none when there is no batch file, the record had no error, or
  // the file changed since it was checked.
  std::optional<std::string> linea(uint32_t nroreg) const;

  // After a batch import: `trabajo` is the work table the rows refer to.
  static std::unique_ptr<Diagnostico> de_lote(datos::Formula f, const tabla::Tabla& berror,
                                              const tabla::Tabla& trabajo, const std::filesystem::path& archivo,
                                              std::string_view c_redhas);
  // After the presentation check of a stored table.
  static std::unique_ptr<Diagnostico> de_tabla(datos::Formula f, const tabla::Tabla& berror,
                                               const tabla::Tabla& almacen, std::string_view c_redhas);

  ~Diagnostico();

 private:
  Diagnostico(datos::Formula f, std::string_view c_redhas, bool con_columnas);
  void tomar_textos(const tabla::Tabla& berror, const tabla::Tabla& registros);

  std::unique_ptr<Descriptor> descriptor_;
  uint32_t filas_ = 0;
  std::string textos_;                // found texts, trailing blanks cut, one after the other
  std::vector<uint64_t> inicio_;      // where the text of berror recno i starts (i from 1; one more at the end)
  std::vector<uint32_t> recnos_;      // records with errors, ascending...
  std::vector<uint64_t> posiciones_;  // ...their lines' offsets in the file...
  std::vector<uint32_t> largos_;      // ...and lengths
  uint64_t tamanio_ = 0;              // the file as checked
  std::filesystem::file_time_type fecha_{};
};

// Writes the rows of berror, in its current order, as a spreadsheet file:
// UTF-8 with a byte-order mark, fields separated by semicolons, CR LF line
// ends, a heading line; the four columns of berror and then the field's name,
// its first and last column, the text found and the expected shape (empty
// where `d` is null or does not describe berror). A text that a spreadsheet
// would take for a formula (=, +, -, @ first) is written with an apostrophe
// before it. Written whole or not at all; throws std::system_error.
void exportar_csv(const tabla::Tabla& berror, const Diagnostico* d, const std::filesystem::path& destino);

}  // namespace quelvara::carga
