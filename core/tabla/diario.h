// The rollback journal of a change made in place: the table file's size and
// the old bytes of every range about to be overwritten, in a file beside the
// table (`<table>.jnl`). It is flushed before the table is touched and removed
// once the change is flushed, so that a journal found at open means a change
// that may be half done: played back, it puts the table as it was before.
// A journal that is not whole (cut by a crash while it was written) is from
// before the table was touched, and is just removed.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace quelvara::tabla::diario {

// Bytes of the table file at a position.
struct Bytes {
  uint64_t posicion = 0;
  std::string datos;
};

// The journal's path for a table file.
std::filesystem::path ruta(const std::filesystem::path& tabla);

// The journal's bytes: the size to cut the table back to, the ranges to put back.
std::string formar(uint64_t tamanio, const std::vector<Bytes>& anteriores);

// Writes the journal and flushes it and its folder. Throws std::system_error.
void escribir(const std::filesystem::path& tabla, uint64_t tamanio, const std::vector<Bytes>& anteriores);

// Puts the table file back as the journal says and flushes it. False when
// the journal is not whole (nothing is written then). Throws std::system_error.
bool deshacer(const std::filesystem::path& tabla, const std::string& diario);

// At open, before the table is read: a journal left beside the table is
// played back (when whole) and then removed. True when one was played back.
bool recuperar(const std::filesystem::path& tabla);

// Removes the journal once the change it covers is flushed.
void borrar(const std::filesystem::path& tabla);

}  // namespace quelvara::tabla::diario
