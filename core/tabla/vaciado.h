// Emptying several tables as one step: once begun, it is finished at the next
// start even when a crash cut it short, so that no table is left full beside
// others already empty.
#pragma once

#include <filesystem>
#include <vector>

#include "core/tabla/tabla.h"

namespace quelvara::tabla {

// Empties the tables (persistent and open) that hold records. Before the
// first is touched, the file `pendiente` is written, naming them, and
// flushed; once every one is empty it is emptied and flushed (durable with no
// flush of the folder, which Windows cannot do), then removed.
void vaciar_juntas(const std::vector<Tabla*>& tablas, const std::filesystem::path& pendiente);

// Finishes an emptying that a crash cut short: when `pendiente` is there,
// empties each table of `abiertas` whose file it names, then removes it.
// True when there was one to finish.
bool completar_vaciado(const std::filesystem::path& pendiente, const std::vector<Tabla*>& abiertas);

}  // namespace quelvara::tabla
