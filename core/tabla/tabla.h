// The table engine: DBF table files with index tags kept beside them, and
// in-memory work tables with the same operations.
//
// A table file opened is checked and made whole first: a change in place
// left half done by a crash is rolled back from its journal, a rewrite's
// leftover temporary file is removed, and records past the header's count
// are cut away when the journal proves them an append that never reached
// the header. Anything else that does not add up (a journal that does not
// fit, records past the count without that proof, a file that is not a
// plain file) raises TablaDaniada, the files left as found.
//
// Records are numbered from 1 in physical order (recno). Fields are numbered
// from 0 in the C++ interface (field number n of the forms is index n-1).
// Values are handed out at their full width, as stored (N fields right-aligned,
// D fields YYYYMMDD or blanks). Records marked deleted are invisible to
// recorrido(), buscar(), cantidad() and the text export.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "core/tabla/estructura.h"

namespace quelvara::tabla {

// Raised for a file that cannot be created, opened, read or written.
// `sin_espacio` marks a write refused for lack of disk space.
class ErrorTabla : public std::runtime_error {
 public:
  explicit ErrorTabla(const std::string& m, bool sin_espacio = false)
      : std::runtime_error(m), sin_espacio_(sin_espacio) {}
  bool sin_espacio() const { return sin_espacio_; }

 private:
  bool sin_espacio_;
};

// Raised when a file is not a readable table (truncated, damaged header).
class TablaDaniada : public ErrorTabla {
 public:
  using ErrorTabla::ErrorTabla;
};

// Raised when another opener (in this or another process) holds the table.
class TablaEnUso : public ErrorTabla {
 public:
  using ErrorTabla::ErrorTabla;
};

class Tabla {
 public:
  using Filtro = std::function<bool(const Tabla&, uint32_t recno)>;

  virtual ~Tabla();

  // Creates the file (replacing any earlier one) with the layout and its tags,
  // and keeps it open for exclusive use.
  static std::unique_ptr<Tabla> crear(const std::filesystem::path& archivo, const Estructura& e);
  // Opens an existing file for exclusive use; fields from its header, tags from
  // the tag file beside it (none when there is no such file).
  static std::unique_ptr<Tabla> abrir(const std::filesystem::path& archivo);
  // An empty in-memory work table.
  static std::unique_ptr<Tabla> en_memoria(const Estructura& e);

  const Estructura& estructura() const;
  const std::filesystem::path& archivo() const;  // empty for a work table
  int num_campos() const;

  uint32_t total() const;     // every record, deleted ones included
  uint32_t cantidad() const;  // records not deleted
  bool vacia() const { return cantidad() == 0; }
  bool borrado(uint32_t recno) const;
  // How many changes (agregar, a Lote confirmed or discarded, reemplazar,
  // marcar_borrado, sustituir, depurar, vaciar, cerrar) have begun on the
  // table since it was opened, failed ones included: a reader that kept
  // something of it compares two counts to know whether to take it again.
  uint64_t cambios() const;

  // The field's bytes in the table itself (the file's mapping, or a work
  // table's buffer), not a copy. The view holds until the next change of the
  // table (agregar, a Lote confirmed or discarded, reemplazar, marcar_borrado,
  // sustituir, depurar, vaciar) or cerrar(): copy it to keep it longer.
  std::string_view valor(uint32_t recno, int campo) const;
  long long numero(uint32_t recno, int campo) const;  // numeric value of the field (its whole part)
  // Fills `destino` with every field of the record at full width, reusing its strings.
  void leer(uint32_t recno, std::vector<std::string>& destino) const;

  // Appends one record, durably. `valores` holds one text per field (cut or
  // blank-padded to the width; N fields are right-aligned); missing trailing
  // values are blank. Returns its recno.
  uint32_t agregar(const std::vector<std::string>& valores);

  // An append of many records that reaches the table all at once or not at
  // all: records are written past the end as they come, and confirmar() makes
  // them part of the table with one durable header update. Destroying an
  // unconfirmed Lote (or a crash before confirmar) leaves the table as it was.
  // A large batch is flushed while it is written; discarded, its records are
  // then cut from the file on a thread of their own, which every later use
  // of the file and closing the table wait for.
  class Lote {
   public:
    explicit Lote(Tabla& t);
    ~Lote();
    Lote(const Lote&) = delete;
    Lote& operator=(const Lote&) = delete;
    void agregar(const std::vector<std::string>& valores);
    // One record already laid out as in the file, without the deletion mark
    // (ancho_registro()-1 bytes).
    void agregar_crudo(std::string_view registro);
    // Room for `cantidad` more records after those appended so far, laid out
    // later by escribir_reservados(), for a caller that forms many records on
    // several threads. They count in cantidad() from now on; every one must
    // be written before confirmar(). Returns the batch position (from 0) of
    // the first.
    uint32_t reservar(uint32_t cantidad);
    // Lays out reserved records from batch position `desde`: whole records as
    // in the file, each with a blank deletion mark. Several threads may call it at
    // once for different records (nothing else on the batch meanwhile).
    void escribir_reservados(uint32_t desde, std::string_view registros);
    uint32_t cantidad() const;
    void confirmar();
    void descartar();

   private:
    friend class Tabla;
    // reservar() for the table's own reading, which writes every byte of the
    // room itself: in a work table the room is not blanked first, nor are
    // its pages asked of the system (the reading asks for them as it goes).
    uint32_t reservar(uint32_t cantidad, bool blanquear);
    void volcar();
    Tabla& t_;
    struct Estado;
    std::unique_ptr<Estado> e_;
  };

  // Replaces fields of a record (campo index, value), in place: the old bytes
  // go to a journal beside the table (<table>.jnl) first, so that a crash
  // leaves the record as it was before or after. So does marcar_borrado().
  void reemplazar(uint32_t recno, const std::vector<std::pair<int, std::string>>& cambios);
  void marcar_borrado(uint32_t recno, bool borrado = true);
  // One all-or-nothing change: marks the records `quitar` deleted and appends `nuevos` (one text per
  // field, as agregar() takes them). Killed at any moment, the table holds the state before or the
  // state after, never a mix. With `depurar` true, every deleted record (those of `quitar` and any
  // deleted earlier) is also removed for good in the same step. Returns the recnos that the new
  // records have in the table afterwards (in the order given).
  std::vector<uint32_t> sustituir(const std::vector<uint32_t>& quitar,
                                  const std::vector<std::vector<std::string>>& nuevos, bool depurar = false);
  // Removes deleted records for good: the file written anew in one step
  // (temporary file, flush, rename).
  void depurar();
  void vaciar();  // removes every record, in one step as depurar()

  // Orders. "" is physical order. Tag names compare without regard to case.
  bool tiene_etiqueta(std::string_view nombre) const;
  void fijar_orden(std::string_view etiqueta);  // throws ErrorTabla for an unknown tag
  const std::string& orden() const;
  // The recnos of the records not deleted, in the current order (equal keys
  // in recno order), keeping those that pass the filter.
  std::vector<uint32_t> recorrido(const Filtro& filtro = nullptr) const;
  // The recnos of the records not deleted in the order of tag `etiqueta`
  // (equal keys in recno order), whatever the current order is; it does not
  // read nor set the current order, so another thread may meanwhile set it.
  std::vector<uint32_t> recorrido_por(std::string_view etiqueta) const;
  // The key of a record under a tag, as compared in that tag's order.
  std::string clave(std::string_view etiqueta, uint32_t recno) const;
  // First record (in tag order) whose key equals `clave` exactly (the shorter
  // extended with blanks); 0 when none.
  //
  // Reading (recorrido, buscar, valor, ...) is safe from several threads at
  // once while nothing changes the table: an order not built yet is built by
  // the first thread that needs it.
  uint32_t buscar(std::string_view etiqueta, std::string_view clave) const;

  // Writes the records not deleted, in the current order, as fixed-width text:
  // every field at full width, no separators, CR LF after each line. Durable:
  // temporary file, flush, rename.
  void copiar_a_texto(const std::filesystem::path& destino, const Filtro& filtro = nullptr) const;
  // Appends the lines of a fixed-width text file as records, fields by width
  // from the first character; short lines leave the rest blank, characters past
  // the layout are ignored, a line ends at LF, at CR LF or at a CR not followed
  // by LF (the last line may have no end), the line end is not part of the
  // record, and a line for which `admitir` says false is skipped.
  // `admitir` sees the line's record columns (the line end removed, cut to
  // ancho_registro()-1 characters, not padded). The file is read in large
  // chunks; any byte value is taken as it is.
  // The records reach the table all at once (as a Lote). Returns how many.
  // A large file read into a work table is cut into parts read on several
  // threads (paralelo::hilos), so `admitir` may be called from several
  // threads at once and more than once for the same line: it must depend on
  // the line alone. `parte` > 0 cuts any file for a work table into parts of
  // that many bytes (for tests that put the part borders everywhere).
  uint32_t agregar_desde_texto(const std::filesystem::path& origen,
                               const std::function<bool(std::string_view linea)>& admitir = nullptr, size_t parte = 0);

  // Releases the file and its lock.
  void cerrar();

 private:
  Tabla();
  struct Impl;
  std::unique_ptr<Impl> d_;
  friend class Lote;
};

// A table's order set for a while and put back as it was however the
// holder's work ends.
class OrdenGuardado {
 public:
  OrdenGuardado(Tabla& t, std::string_view orden) : t_(t), antes_(t.orden()) { t.fijar_orden(orden); }
  ~OrdenGuardado() {
    try {
      t_.fijar_orden(antes_);
    } catch (...) {
    }
  }
  OrdenGuardado(const OrdenGuardado&) = delete;
  OrdenGuardado& operator=(const OrdenGuardado&) = delete;

 private:
  Tabla& t_;
  std::string antes_;
};

}  // namespace quelvara::tabla
