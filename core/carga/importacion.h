// The batch import, shared by the application and the command-line tool:
// reading a batch file into its work table and the batch-mode scan that
// validates every record and stores those that pass, all or nothing.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string_view>

#include "core/datos/esquemas.h"
#include "core/tabla/tabla.h"
#include "core/validacion/contexto.h"

namespace quelvara::carga {

// Reads a batch file into a new in-memory work table (the stored table's
// fields less impafor), skipping lines whose record columns are blank, with
// the form's scan tag as its order. Throws tabla::ErrorTabla when the file
// cannot be read.
std::unique_ptr<tabla::Tabla> leer_lote(datos::Formula f, const std::filesystem::path& archivo);

enum class Resultado { Valido, ConErrores, Cancelado };

// What the import may show of the stored records while it lays them out, for
// a caller that starts on them before the batch is confirmed: whole stored
// records (deletion mark included) from batch position `desde`. Called from
// several threads at once, each position at most once, in no set order, and
// not necessarily for every record (the one-at-a-time scan does not call it).
// The bytes are the table's records only when importar returns Valido.
using AlGuardar = std::function<void(uint32_t desde, std::string_view registros)>;

// The batch-mode scan of the context's form over the work table, in its
// order: each record is validated (Modo::lote) with the previous-record rule;
// one that passes becomes a stored record (upper-cased fields, cleaned
// description, impafor) appended to `destino` in one all-or-nothing append
// that is confirmed only when no record failed and the scan was not
// cancelled. Error rows go to the context's berror, which the caller has
// emptied, all at once at the end. The context's arrays, record number and
// coefficient are left as the last record left them. `progreso(hecho, total)`
// returning false cancels. When `destino` is null the stored records are only
// formed (the previous-record rule still sees them) and nothing is written.
Resultado importar(validacion::Contexto& c, const tabla::Tabla& trabajo, tabla::Tabla* destino,
                   const std::function<bool(uint64_t, uint64_t)>& progreso = nullptr,
                   const AlGuardar& al_guardar = nullptr);

// Every record of the work table, in its stored order (the batch file's),
// formed as the import stores a record that passed (upper-cased fields,
// cleaned description, impafor) and appended to `destino`, a table of the
// form's stored layout, whatever the rules say of it: the records as the
// presentation would find them, had the import let all of them through.
void formar_registros(datos::Formula f, const validacion::Busquedas& busquedas, const tabla::Tabla& trabajo,
                      tabla::Tabla& destino);

}  // namespace quelvara::carga
