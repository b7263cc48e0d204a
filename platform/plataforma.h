// What the standard library lacks: durable writes, file locks, file maps,
// free space, the running program's path. The one place to port to Windows.
#pragma once

#include <chrono>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace quelvara::plataforma {

// An exclusive lock on a file (created when missing), held until the object is
// destroyed or the process ends, also when it ends by a crash.
class Cerrojo {
 public:
  // nullptr when another holder (this or another process) has it.
  static std::unique_ptr<Cerrojo> tomar(const std::filesystem::path& archivo);
  // The same, tried again for up to `paciencia`: the lock of a process that
  // has just ended may be freed late (on Windows, on a share).
  static std::unique_ptr<Cerrojo> tomar(const std::filesystem::path& archivo, std::chrono::milliseconds paciencia);
  ~Cerrojo();

 private:
  Cerrojo() = default;
  intptr_t h_ = -1;
  std::filesystem::path archivo_;
};

// Keeps the storage of a file alive while held (an open handle), so that a
// file about to be replaced by a rename is freed when this is released rather
// than inside the rename, which then returns at once. nullptr where the
// system would refuse the rename while a handle is open.
class Retencion {
 public:
  static std::unique_ptr<Retencion> de(const std::filesystem::path& archivo);
  ~Retencion();
  Retencion(const Retencion&) = delete;
  Retencion& operator=(const Retencion&) = delete;

 private:
  Retencion() = default;
  intptr_t h_ = -1;
};

// A read-only view of a whole file.
class Mapa {
 public:
  explicit Mapa(const std::filesystem::path& archivo);  // throws std::system_error
  ~Mapa();
  Mapa(const Mapa&) = delete;
  Mapa& operator=(const Mapa&) = delete;
  const char* datos() const { return datos_; }
  uint64_t tamanio() const { return tamanio_; }
  // Lets the process's memory go of the whole pages inside [desde, desde +
  // largo), already read: they stay readable (read from the file again when
  // touched), so a large file read part by part does not stay resident.
  void soltar(uint64_t desde, uint64_t largo) const noexcept;
  // The file grew at its end to at least `tamanio` bytes: the mapping grows
  // to that many keeping the pages it has (the data may move; views into it
  // do not hold). False where the system cannot, the mapping left as it was.
  bool ampliar(uint64_t tamanio) noexcept;

 private:
  const char* datos_ = nullptr;
  uint64_t tamanio_ = 0;
  intptr_t h_ = -1;
};

// Who may read and write a file the program creates: what the user's umask
// leaves (files the user takes elsewhere: presentation files, backups, PDFs),
// or its owner alone (the tables, tags and journals of the data folder). On
// Windows the file takes its folder's access list either way.
enum class Permisos { del_usuario, del_propietario };

// A file opened for writing, with explicit flushes to the disk. Every failure
// throws std::system_error (ENOSPC when the disk is full).
class Escritura {
 public:
  // `crear`: a new file. A stale entry of that name is removed first (a link
  // as a link, never followed) and the file is then created exclusively, not
  // through a link: nothing is ever written through a link planted in its
  // place (one planted in between makes the creation fail). Otherwise an
  // existing file is opened for update.
  Escritura(const std::filesystem::path& archivo, bool crear, Permisos permisos = Permisos::del_usuario);
  ~Escritura();
  Escritura(const Escritura&) = delete;
  Escritura& operator=(const Escritura&) = delete;
  void escribir(std::string_view datos);  // at the current end of what was written
  void escribir_en(uint64_t posicion, std::string_view datos);
  void truncar(uint64_t tamanio);
  uint64_t tamanio() const;
  uint64_t posicion() const { return posicion_; }  // where escribir() goes next
  void sincronizar();                              // data and size on the disk
  // Starts writing a range already written to the disk, without waiting, so
  // that a later sincronizar() has less left to do. A hint: may do nothing.
  void adelantar(uint64_t posicion, uint64_t largo);
  void cerrar();

 private:
  intptr_t h_ = -1;
  uint64_t posicion_ = 0;
  std::filesystem::path ruta_;
};

// Puts `temporal` in the place of `destino` in one step, after flushing it,
// and flushes the folder so that the rename itself survives a power cut.
void reemplazar(const std::filesystem::path& temporal, const std::filesystem::path& destino);

// Puts `de` in the place of `a` in one step, replacing it; nothing is flushed.
void renombrar(const std::filesystem::path& de, const std::filesystem::path& a);

// The temporary file beside `destino` through which it is written anew.
std::filesystem::path temporal_de(const std::filesystem::path& destino);

// Writes a whole file in one step: `cuerpo` fills a temporary file in the
// same folder (created new, as Escritura does, with `permisos`), which is
// flushed and renamed over `destino` (over the entry itself: a link there is
// replaced, never followed), and the folder is flushed. On any failure (of `cuerpo` too) the temporary file is removed,
// `destino` is as it was and the exception goes on. `antes_de_reemplazar`
// runs right before the rename, for a caller that must let go of `destino`
// (a mapping of it) first; `reemplazado` right after it, before the folder
// is flushed (so that a caller learns that a later failure came with the new
// file in place).
void escribir_atomico(const std::filesystem::path& destino, const std::function<void(Escritura&)>& cuerpo,
                      const std::function<void()>& antes_de_reemplazar = nullptr,
                      const std::function<void()>& reemplazado = nullptr, Permisos permisos = Permisos::del_usuario);

// Writes a whole file durably, as escribir_atomico().
void escribir_archivo(const std::filesystem::path& destino, std::string_view contenido,
                      Permisos permisos = Permisos::del_usuario);

// Flushes a folder's entries (files created, renamed or removed in it).
void sincronizar_carpeta(const std::filesystem::path& carpeta);

// Removes a file, if there is one, and flushes its folder, so that the
// removal survives a power cut.
void borrar_durable(const std::filesystem::path& archivo);

// Removes a file of the program's own folders, if there is one, also when it
// is marked read-only; nothing is flushed. False when there was none.
bool borrar_archivo(const std::filesystem::path& archivo);

// Creates a folder and the folders above it that are missing. A drive or
// share that does not exist fails with ENODEV.
void crear_carpetas(const std::filesystem::path& carpeta);

// Free bytes on the volume that holds `ruta` (the nearest existing folder).
uint64_t espacio_libre(const std::filesystem::path& ruta);

// Asks the system to give the pages of [p, p + n) their memory now, as a
// first write would, without changing what they hold: memory allocated but
// not yet touched, which several threads then prepare side by side rather
// than one thread faulting it in page by page. Only a hint; where the system
// has no such request, nothing happens.
void anticipar_memoria(void* p, size_t n) noexcept;

// Gives the whole pages within [p, p + n) back to the system now, what they
// held lost: memory about to be freed, whose pages several threads then
// give back side by side rather than the freeing thread alone. The addresses
// stay valid. Only a hint; where the system has no such request, nothing
// happens.
void soltar_memoria(void* p, size_t n) noexcept;

// Full path of the running program.
std::filesystem::path ruta_programa();

// True when the error means the disk is full.
bool es_sin_espacio(const std::error_code& ec);

}  // namespace quelvara::plataforma
