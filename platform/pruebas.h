// The platform's seams for the tests: a full disk, simulated flushes and a
// power cut. They exist only in the platform's test build (the library
// qv_plataforma_pruebas, linked by the tests alone); the shipped program and
// tool are built without them and without their checks.
#pragma once

namespace quelvara::plataforma {

// For tests: a disk that fills up. After `escrituras` more writes that grow
// a file, every write that would grow one fails with ENOSPC (overwriting
// bytes already in a file still works, as on a real full disk). -1 ends it.
void simular_disco_lleno(long escrituras);

// For tests where only the order of writes matters (what a killed process
// wrote is in the system's cache either way): every flush to the disk is
// replaced by a pause of `pausa_us` microseconds (0: none), so that the test
// does not take the disk's time. A negative value brings real flushes back.
void simular_volcados(long pausa_us);

// For tests: how many flushes were asked since the program started, real or
// simulated, of files' data and of folders' entries.
struct Volcados {
  long archivos = 0;
  long carpetas = 0;
};
Volcados volcados_pedidos();

// For tests: a power cut after `operaciones` more changes of files (writes,
// cuts, flushes, creations, renames, removals). At the cut, what was flushed
// stays; of the writes not flushed, a part drawn from `semilla` reaches the
// disk and the rest is lost; every change of a folder's entries since the
// folder's last flush is undone. That operation and every later one fail
// (EIO) until this is called again; -1 ends the simulation.
void simular_corte_de_luz(long operaciones, unsigned semilla = 1);
bool hubo_corte_de_luz();

}  // namespace quelvara::plataforma
