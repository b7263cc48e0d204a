// What the standard library lacks: durable writes, file locks, file maps,
// free space, the running program's path. The one place to port to Windows.
#pragma once

#include <cstdint>
#include <filesystem>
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
  ~Cerrojo();

 private:
  Cerrojo() = default;
  intptr_t h_ = -1;
  std::filesystem::path archivo_;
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

 private:
  const char* datos_ = nullptr;
  uint64_t tamanio_ = 0;
  intptr_t h_ = -1;
};

// A file opened for writing, with explicit flushes to the disk. Every failure
// throws std::system_error (ENOSPC when the disk is full).
class Escritura {
 public:
  // `crear`: create or truncate; otherwise open an existing file for update.
  Escritura(const std::filesystem::path& archivo, bool crear);
  ~Escritura();
  Escritura(const Escritura&) = delete;
  Escritura& operator=(const Escritura&) = delete;
  void escribir(std::string_view datos);               // at the current end of what was written
  void escribir_en(uint64_t posicion, std::string_view datos);
  void truncar(uint64_t tamanio);
  uint64_t tamanio() const;
  void sincronizar();  // data and size on the disk
  // Starts writing a range already written to the disk, without waiting, so
  // that a later sincronizar() has less left to do. A hint: may do nothing.
  void adelantar(uint64_t posicion, uint64_t largo);
  void cerrar();

 private:
  intptr_t h_ = -1;
  uint64_t posicion_ = 0;
};

// A whole file written in parts that takes the place of `destino` only when
// confirmed: written beside it as <destino>.tmp, then flushed and renamed by
// confirmar(). Destroyed unconfirmed (an exception on the way), it leaves
// `destino` as it was and removes the temporary file. Every failure throws
// std::system_error.
class EscrituraCompleta {
 public:
  explicit EscrituraCompleta(const std::filesystem::path& destino);
  ~EscrituraCompleta();
  EscrituraCompleta(const EscrituraCompleta&) = delete;
  EscrituraCompleta& operator=(const EscrituraCompleta&) = delete;
  void escribir(std::string_view datos);
  void confirmar();

 private:
  std::filesystem::path destino_, temporal_;
  std::unique_ptr<Escritura> e_;
};

// Puts `temporal` in the place of `destino` in one step, after flushing it,
// and flushes the folder so that the rename itself survives a power cut.
void reemplazar(const std::filesystem::path& temporal, const std::filesystem::path& destino);

// Writes a whole file durably: temporary file beside it, flush, rename.
void escribir_archivo(const std::filesystem::path& destino, std::string_view contenido);

// Free bytes on the volume that holds `ruta` (the nearest existing folder).
uint64_t espacio_libre(const std::filesystem::path& ruta);

// Full path of the running program.
std::filesystem::path ruta_programa();

// True when the error means the disk is full.
bool es_sin_espacio(const std::error_code& ec);

}  // namespace quelvara::plataforma
