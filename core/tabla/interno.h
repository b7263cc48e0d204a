// What the parts of the table engine share: the table's state and the steps
// that several of them use. Not for use outside core/tabla.
//
// The parts: tabla.cpp (opening, creating, reading, one-record appends),
// ordenes.cpp (orders), cambios.cpp (durable changes: in place under the
// journal of diario.h, or whole rewrites), lote.cpp (the all-or-nothing
// append, its writer and flush threads), archivo_texto.cpp (text import and export);
// dbf.h (the file header), claves.h (keys and sorting), vaciado.h (several
// tables emptied as one step).
#pragma once

#include <algorithm>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

#include "core/tabla/bufer.h"
#include "core/tabla/claves.h"
#include "core/tabla/diario.h"
#include "core/tabla/tabla.h"
#include "platform/plataforma.h"
#include "platform/volcado.h"

namespace quelvara::tabla {

constexpr size_t kBloque = 4u << 20;  // bytes per write of an append, a rewrite or an export
// Bytes of a batch written past the end between two flushes aside: a batch's
// records are flushed while the rest of it is still being formed (the flush
// aside stops when the disk falls behind). Records past the header's count
// are no part of the table whoever flushes them, so what a reader or a crash
// finds is unchanged; a failed flush is kept for the final step.
constexpr uint64_t kCadaVolcado = 4 * kBloque;
// Bytes of a work table's new room asked of the system at a time, and
// written while they are still in the cache from the system's clearing them.
constexpr size_t kTramoPaginas = size_t{256} << 10;

// The pages of a work table's room taken without them (Lote::reservar),
// asked of the system a stretch ahead of a writer that fills [desde, fin) in
// order, rather than all first and written later.
class PaginasPorDelante {
 public:
  PaginasPorDelante(char* desde, char* fin) : pedido_(desde), fin_(fin) {}
  // Before bytes up to `hasta` are written.
  void antes_de(const char* hasta) {
    while (pedido_ < hasta && pedido_ < fin_) {
      const size_t k = std::min(kTramoPaginas, static_cast<size_t>(fin_ - pedido_));
      plataforma::anticipar_memoria(pedido_, k);
      pedido_ += k;
    }
  }

 private:
  char* pedido_;
  char* const fin_;
};

std::string nombre_de(const std::filesystem::path& archivo);
// Turns a failed file operation into an ErrorTabla (sin_espacio when the disk is full).
[[noreturn]] void fallo_disco(const std::system_error& e, const std::string& que);
bool mismo_nombre(std::string_view a, std::string_view b);
// Raises TablaDaniada when `archivo` is there but is not a plain file (a
// folder, a FIFO, a link...): a damaged installation, never opened (an open
// could hang on a FIFO or write through a link). Throws std::system_error
// when it cannot be told.
void exigir_comun(const std::filesystem::path& archivo);

// One order of a table: built on first use, from any number of threads at
// once (call_once), and kept in step by the changes, which run alone.
struct Indice {
  Etiqueta etiqueta;
  Expresion expresion;
  // Every recno, deleted ones included, in key order: those of `orden` and
  // those of `altas` taken together.
  std::vector<uint32_t> orden;
  // Records appended one at a time since `orden` was sorted, in key order,
  // kept apart so that an append does not move a million entries; merged
  // into `orden` when they grow many or a change needs one sequence.
  std::vector<uint32_t> altas;
  bool pendiente = true;  // orden must be rebuilt before use
  std::unique_ptr<std::once_flag> una = std::make_unique<std::once_flag>();
  // From now on orden is stale: the next use sorts it again.
  void invalidar() {
    pendiente = true;
    altas.clear();
    una = std::make_unique<std::once_flag>();
  }
};
// Records kept in `altas` before they are merged into the order.
constexpr size_t kAltasAparte = 1024;

struct Tabla::Impl {
  Estructura e;
  std::filesystem::path archivo;  // empty for a work table
  std::unique_ptr<plataforma::Cerrojo> cerrojo;
  std::unique_ptr<plataforma::Mapa> mapa;
  std::unique_ptr<plataforma::Escritura> esc;
  Bufer memoria;  // records of a work table, record 1 at offset 0
  uint32_t largo_cabecera = 0;
  uint32_t largo_registro = 0;
  std::vector<uint32_t> despl;  // offset of each field within a record
  uint32_t n = 0;
  uint32_t borrados = 0;
  uint64_t cambios = 0;  // changes begun since the table was opened (Tabla::cambios)
  mutable std::vector<Indice> indices;
  int actual = -1;
  std::string nombre_orden;
  bool con_lote = false;
  // The journal holds the intent of the append in course (see diario.h).
  bool alta_anunciada = false;
  // A batch's block being written past the end on a thread of its own while
  // the next one fills; waited for before anything else touches the file.
  std::thread escritor;
  std::string enviado;
  std::exception_ptr falla_escritor;
  // A batch's records flushed on a thread of their own while the batch is
  // still being written (lote.cpp).
  plataforma::VolcadoAparte volcado{kCadaVolcado};
  // The records of a discarded batch that were flushed already, cut away on
  // a thread of its own through the write handle it takes over; waited for
  // before the file is touched again.
  std::thread recortador;
  std::unique_ptr<plataforma::Escritura> a_recortar;
  void esperar_recorte() {
    if (recortador.joinable()) recortador.join();
  }
  // The file a rewrite replaced, freed on a thread of its own.
  std::thread liberador;
  void esperar_liberador() {
    if (liberador.joinable()) liberador.join();
  }

  ~Impl();

  bool persistente() const { return !archivo.empty(); }
  void fijar_campos();
  const char* base() const {
    if (!persistente()) return memoria.data();
    return mapa && mapa->datos() ? mapa->datos() + largo_cabecera : nullptr;
  }
  const char* registro(uint32_t r) const { return base() + static_cast<size_t>(r - 1) * largo_registro; }
  uint64_t fin_datos() const { return largo_cabecera + static_cast<uint64_t>(n) * largo_registro; }
  uint64_t posicion_de(uint32_t r) const { return largo_cabecera + static_cast<uint64_t>(r - 1) * largo_registro; }

  void exigir_abierta() const;
  void exigir_sin_lote() const;
  void comprobar(uint32_t r) const;
  void formatear(const std::vector<std::string>& valores, char* d) const;
  // Forgets every record and every order (the file or buffer is emptied apart).
  void sin_registros();

  // ---- The file (tabla.cpp)
  // Maps the file again, e.g. after it grew, was replaced or was cut.
  void remapear();
  // After the file grew at its end to `tamanio` bytes: the mapping grows
  // with it where the system can, keeping the pages it has (mapped anew, a
  // large table's next reading would bring every page in again).
  void ampliar_mapa(uint64_t tamanio);
  // Lets go of the mapping and the write handle before the file is renamed
  // over or cut (which some systems refuse while they are open).
  void soltar_archivo();
  // After a failure: maps the file again; when even that fails, the table is
  // closed, so that it is refused from then on rather than read unmapped.
  void remapear_o_cerrar() noexcept;
  // After an append failed: whether the header on the disk already counts
  // the `nuevos` records (written last, so they are then the table's).
  bool alta_contada(uint32_t nuevos) noexcept;
  plataforma::Escritura& escritura();
  // Lets go of the write handle once a change is on the disk and no batch is
  // under way, so that other programs may open the table to read it while
  // this one is idle (Windows refuses a reader that denies writing while any
  // write handle is open); the next change opens it again.
  void soltar_escritura() {
    if (!con_lote) esc.reset();
  }
  // The table's identity for its journal.
  diario::Identidad identidad() const;
  // Before the first record is written past the end: the journal records
  // the count and size that an open may cut back to (throws std::system_error).
  void anunciar_alta();
  // The append is over (committed or given up): a later one announces itself again.
  void alta_terminada() noexcept;

  // ---- Durable changes (cambios.cpp)
  // Writes the table anew in one step: header for `registros` records, the
  // records `cuerpo` writes, the end mark; the file is then mapped again.
  void reescribir(uint32_t registros, const std::function<void(plataforma::Escritura&)>& cuerpo);
  // Writes `nuevos` (position, bytes) into the file in place, growing it to
  // `tamanio` when that is larger, as one step that a crash rolls back: the
  // old bytes go to the journal first.
  void cambiar_en_el_lugar(const std::vector<diario::Bytes>& nuevos, uint64_t tamanio);
  // New recno of each record that a purge keeps, 0 for those it removes: the
  // deleted ones and those of `ademas` (ascending). `k` gets how many are kept.
  std::vector<uint32_t> conservados(const std::vector<uint32_t>& ademas, uint32_t& k) const;
  void escribir_conservados(plataforma::Escritura& w, const std::vector<uint32_t>& nuevo) const;
  // Replaces one record's bytes (deletion mark included), orders kept right.
  void cambiar_registro(uint32_t r, const std::string& nuevo);

  // ---- Orders (ordenes.cpp)
  int indice(std::string_view nombre) const;
  void crear_indices(const std::vector<Etiqueta>& etiquetas, bool omitir_malas);
  // Builds every order not built yet, side by side when there are many records.
  void construir() const;
  // The order, built if it is not; safe from several threads at once.
  const Indice& listo(int i) const;
  std::string clave_de(const Indice& x, uint32_t r) const;
  // Where recno r with key k goes in `en` (orden or altas of x): by key, then recno.
  size_t posicion(const Indice& x, const std::vector<uint32_t>& en, const std::string& k, uint32_t r) const;
  // The whole order: orden and altas merged.
  std::vector<uint32_t> fundidas(const Indice& x) const;
  // Moves the altas into orden (a change, which runs alone).
  void fundir(Indice& x) const;
  void insertar_en_indices(uint32_t r);
  // Records desde..hasta-1 are new: each goes into the orders built, or, for
  // many, the orders are sorted again when next used.
  void agregados_a_indices(uint32_t desde, uint32_t hasta);
  // Before a purge, while the records are still where the orders have them:
  // every order in one sequence.
  void antes_de_depurar();
  // Orders after a purge: kept records keep their relative order.
  void tras_depurar(const std::vector<uint32_t>& nuevo, uint32_t k);

  // ---- Appends (lote.cpp)
  void esperar_escritor();
  void escribir_aparte(uint64_t posicion, std::string& bloque);
  // Stops the flushes aside and cuts the file to `tamanio`, aside (see lote.cpp).
  void recortar_aparte(uint64_t tamanio);
  // Records appended past the end reach the table (see lote.cpp).
  void sellar(uint32_t nuevos, uint64_t fin);
};

}  // namespace quelvara::tabla
