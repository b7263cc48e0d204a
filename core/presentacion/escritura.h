// The presentation tables and files, shared by the application and the
// command-line tool so that both write the same bytes for the same records.
#pragma once

#include <array>
#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/carga/importacion.h"
#include "core/datos/esquemas.h"
#include "core/tabla/tabla.h"

namespace quelvara::presentacion {

// What every presentation record is stamped with.
struct Sello {
  std::string codent;   // entity code, 5 characters
  std::string reddes;   // first day of the assistance period, YYYYMMDD
  std::string redhas;   // last day, YYYYMMDD
  std::string version;  // application version, blank-padded to 10
};

// Appends every record of the stored form table that is not deleted, in
// stored (physical) order, to the presentation table, each field into the
// field of the same name, stamped with `sello`; fields the form lacks (the
// trust fields of Form 2929) stay blank. All records reach the table at once.
// Returns how many.
uint32_t llenar_presentacion(const tabla::Tabla& formulario, const Sello& sello, tabla::Tabla& presentacion);

// The file name of a form's presentation: "p2929.txt".
std::string nombre_archivo(const datos::Formulario& f);

// The lines of a form's presentation file formed in memory, the bytes
// escribir_archivos would write for the table (CR LF after each), for a
// comparison of what would be presented today without writing it.
std::string formar_lineas(const tabla::Tabla& formulario, const datos::Formulario& f, const Sello& sello);

// The one writer of the presentation files: p2929.txt, p3055.txt and
// p9999.txt written into `carpeta` from the stored form tables of Forms 2929,
// 3055 and 9999 (in that order), each line the record as
// llenar_presentacion lays it out in the presentation table, in stored order,
// deleted records left out, CR LF after each; a table without records gives
// an empty file. All or nothing: each file is written and flushed under a
// temporary name beside its place, and only when all three are complete are
// they renamed over the old ones, so that a failure (a full disk) leaves the
// folder as it was, without temporary files, and a kill leaves what
// completar_cambio() makes whole. Throws std::system_error when a
// file cannot be written. Returns the three paths. The lines of all three
// are written before the flushes are waited for, so that the disk works on
// one file while the next is formed, and each file is flushed aside while it
// is written (plataforma::VolcadoAparte), so that the final flushes have
// little left.
std::array<std::filesystem::path, 3> escribir_archivos(const std::array<const tabla::Tabla*, 3>& formularios,
                                                       const Sello& sello, const std::filesystem::path& carpeta);

// The file that makes the swap of the three files whole after a kill: written
// and flushed once the three new files are complete under their temporary
// names, before the first of them moves, and removed after the last.
inline constexpr std::string_view kCambioPendiente = "presentacion.pendiente";

// Makes whole what a writer killed (or failed) part-way left in `carpeta`, so
// that it holds the three old files or the three new ones: with the intent
// file there, every new file still under its temporary name takes its place
// (all were complete before the first one moved); without it, the temporary
// files of an unfinished writing go. Old files set aside (".ant") are put
// back where their file is missing, and otherwise removed. The writer does it
// first; the command-line tool at the start of every presentation, the
// application at its start for every folder under base/present. Nothing to
// do for a missing folder. Throws std::system_error or
// std::filesystem::filesystem_error.
void completar_cambio(const std::filesystem::path& carpeta);

// The tables handed over to the writer one at a time, in form order (2929,
// 3055, 9999), each once it is complete: from then on it is only read until
// the writing ends. Safe between the caller's thread and the writer's.
class Entrega {
 public:
  ~Entrega();
  void entregar(const tabla::Tabla& formulario);
  bool completa() const;

  // Lines formed ahead, for a caller about to import form i (0: 2929) into
  // an empty table: given the stored records as the import lays them out
  // (whole records with their deletion mark, from batch position `desde`),
  // the returned function forms their lines, from several threads if need
  // be, and hands them to a thread of their own that writes them to the file
  // at once, so that the disk starts on them before the table is complete
  // and the import never waits for the file system. It is not to be called
  // once table i is handed over. When that table then holds exactly the
  // records told, in their places and none deleted, the writer keeps the
  // lines; otherwise it forms the file anew from the table.
  carga::AlGuardar anticipar(size_t i);

  // The writer's side: table i once handed over, or null once abandoned;
  // abandoning wakes a writer that waits.
  const tabla::Tabla* esperar(size_t i);
  void abandonar();
  const std::atomic<bool>& abandonada() const { return abandonada_; }

  // The writer's side: the file of form i as lines formed ahead left it
  // (null when none were), and whether they are all of the table's lines.
  struct Adelanto;
  Adelanto* adelanto(size_t i);
  static bool completo(Adelanto& a, const tabla::Tabla& formulario);

 private:
  friend std::optional<std::array<std::filesystem::path, 3>> escribir_archivos(
      const Sello& sello, const std::filesystem::path& carpeta, const std::function<bool(Entrega&)>& trabajo);
  Entrega(const Sello& sello, const std::array<std::filesystem::path, 3>& temporales);
  // Closes the files of lines formed ahead, so that they can be removed.
  void cerrar_adelantos() noexcept;

  const Sello& sello_;
  std::array<std::filesystem::path, 3> temporales_;
  std::array<std::unique_ptr<Adelanto>, 3> adelantos_;
  mutable std::mutex m_;
  std::condition_variable cv_;
  std::vector<const tabla::Tabla*> tablas_;
  std::atomic<bool> abandonada_{false};
};

// The same writer, overlapped with the caller's work: `trabajo` runs on the
// calling thread and hands the three tables over as they become ready, and
// each file is formed and written on another thread as soon as its table
// arrives. The files take their places only when `trabajo` returns true
// (having handed over all three). When it returns false the writing stops,
// the folder is left as it was and nothing is returned; when it throws, that
// goes on after the same cleaning.
std::optional<std::array<std::filesystem::path, 3>> escribir_archivos(const Sello& sello,
                                                                      const std::filesystem::path& carpeta,
                                                                      const std::function<bool(Entrega&)>& trabajo);

}  // namespace quelvara::presentacion
