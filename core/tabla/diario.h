// The journal beside a table (`<table>.jnl`), one file kept for the table's
// life and overwritten in place by each step that needs it:
// - before a change in place, the old bytes of every range about to be
//   overwritten, the table's size before and after, and sums of the new
//   bytes; flushed before the table is touched, and invalidated in place
//   (one byte, flushed) once the change is flushed: that byte is the commit;
// - before an append writes past the end, the table's count and size before
//   it (the proof that records past the count may be cut at open); it needs
//   no invalidation, since the header's count tells whether it committed.
// Each names the table it belongs to (file name and a sum of its field
// descriptors) and ends with a sum of itself. At open a journal that does
// not fit the table as found (another table, stale, impossible sizes, not
// whole) is never played: it is set aside as `<table>.jnl.rechazado` and the
// table reported damaged, for someone to look at.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace quelvara::tabla::diario {

// Bytes of the table file at a position.
struct Bytes {
  uint64_t posicion = 0;
  std::string datos;
};

// The table a journal belongs to.
struct Identidad {
  std::string nombre;       // the table file's name
  uint64_t estructura = 0;  // sum of the header's layout (version, lengths, field descriptors)
};
// The identity of the table file `tabla` whose first bytes are `cabecera`
// (at least the whole header).
Identidad identidad_de(const std::filesystem::path& tabla, std::string_view cabecera);

enum class Tipo : char { Cambio = 'C', Alta = 'A' };

// A journal as read back.
struct Contenido {
  bool antiguo = false;  // of the format of earlier versions (one file per change, removed at the end)
  bool vigente = true;   // not invalidated
  Tipo tipo = Tipo::Cambio;
  Identidad de;
  uint64_t tamanio = 0;        // the table's size before
  uint64_t tamanio_nuevo = 0;  // its size after (a change)
  uint32_t registros = 0;      // its count before (an append)
  std::vector<Bytes> anteriores;
  std::vector<uint64_t> sumas_nuevas;  // of each piece of each range (see diario.cpp)
};

// The journal's path for a table file.
std::filesystem::path ruta(const std::filesystem::path& tabla);
// Where a journal refused at open is set aside.
std::filesystem::path ruta_rechazado(const std::filesystem::path& tabla);

// The journal of a change in place: `anteriores` the old bytes of the
// ranges within the table's `tamanio`, `nuevos` what the change writes there
// (the same ranges, at least as long), `tamanio_nuevo` the size after.
std::string formar_cambio(const Identidad& de, uint64_t tamanio, uint64_t tamanio_nuevo,
                          const std::vector<Bytes>& anteriores, const std::vector<Bytes>& nuevos);
// The intent of an append to a table of `registros` records and `tamanio` bytes.
std::string formar_alta(const Identidad& de, uint64_t tamanio, uint32_t registros);
// The format of earlier versions (for tests of what they left).
std::string formar_antiguo(uint64_t tamanio, const std::vector<Bytes>& anteriores);

// Reads a journal's bytes; false when they are not a whole journal.
bool leer(std::string_view bytes, Contenido& c);

// Writes the journal in place (creating the file, alone and not through a
// link, and flushing its folder the first time) and flushes it. Throws
// std::system_error.
void escribir(const std::filesystem::path& tabla, std::string_view bytes);
// Invalidates the journal in place; flushed when `volcar`. Throws std::system_error.
void invalidar(const std::filesystem::path& tabla, bool volcar);
// Puts the old bytes back, cuts the file to `tamanio` and flushes it.
void deshacer(const std::filesystem::path& tabla, uint64_t tamanio, const std::vector<Bytes>& anteriores);

// What the journal says of an append at open.
struct AltaPendiente {
  bool hay = false;
  uint32_t registros = 0;
  uint64_t tamanio = 0;
};

// At open, before the table is read: a change in place that a valid journal
// covers is rolled back and the journal invalidated; an append's intent is
// handed back. Throws TablaDaniada for a journal refused (set aside first),
// for one set aside earlier, or for one that is not a plain file;
// std::system_error when the files cannot be read or written.
AltaPendiente recuperar(const std::filesystem::path& tabla);

// Whether the journal beside the table covers a change in place not yet
// committed (valid, not invalidated).
bool vigente(const std::filesystem::path& tabla);

// Removes the journal (a new table of the same name).
void borrar(const std::filesystem::path& tabla);

}  // namespace quelvara::tabla::diario
