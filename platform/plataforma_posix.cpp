// POSIX implementation of the platform layer.
#include "platform/plataforma.h"
#include "platform/rutas.h"

#include "platform/costuras.h"
#include "platform/errores.h"
#include "platform/simulacion.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <system_error>

namespace quelvara::plataforma {

namespace {

[[noreturn]] void fallar(const std::string& que, const std::filesystem::path& archivo) {
  throw std::system_error(errno, std::generic_category(), que + " " + texto_utf8(archivo));
}

[[noreturn]] void fallar(const std::string& que) { throw std::system_error(errno, std::generic_category(), que); }

int abrir_fd(const std::filesystem::path& archivo, int flags, mode_t modo = 0666) {
  int fd;
  do {
    fd = ::open(archivo.c_str(), flags | O_CLOEXEC, modo);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

void sincronizar_fd(int fd, const std::filesystem::path& archivo) {
  simulacion::operar();
  if (!costura::volcado_simulado()) {
    while (::fsync(fd) != 0) {
      if (errno != EINTR) fallar("fsync", archivo);
    }
  }
  simulacion::volcado(fd);
}


// The size of an open file, 0 when it cannot be told.
uint64_t tamanio_fd(int fd) {
  struct stat st {};
  return ::fstat(fd, &st) == 0 ? static_cast<uint64_t>(st.st_size) : 0;
}

}  // namespace

// ---- Cerrojo: flock on a lock file. flock locks belong to the open file
// description, so a second open in this same process is refused too.

std::unique_ptr<Cerrojo> Cerrojo::tomar(const std::filesystem::path& archivo) {
  int fd = abrir_fd(archivo, O_RDWR | O_CREAT, 0600);  // the program's own
  if (fd < 0) fallar("open", archivo);
  while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    int e = errno;
    ::close(fd);
    if (e == EWOULDBLOCK) return nullptr;
    errno = e;
    fallar("flock", archivo);
  }
  std::unique_ptr<Cerrojo> c(new Cerrojo());
  c->h_ = fd;
  c->archivo_ = archivo;
  return c;
}

Cerrojo::~Cerrojo() {
  if (h_ >= 0) ::close(static_cast<int>(h_));
}

// ---- Retencion

std::unique_ptr<Retencion> Retencion::de(const std::filesystem::path& archivo) {
  int fd = abrir_fd(archivo, O_RDONLY);
  if (fd < 0) return nullptr;
  std::unique_ptr<Retencion> r(new Retencion());
  r->h_ = fd;
  return r;
}

Retencion::~Retencion() {
  if (h_ >= 0) ::close(static_cast<int>(h_));
}

// ---- Mapa

Mapa::Mapa(const std::filesystem::path& archivo) {
  int fd = abrir_fd(archivo, O_RDONLY);
  if (fd < 0) fallar("open", archivo);
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    int e = errno;
    ::close(fd);
    errno = e;
    fallar("fstat", archivo);
  }
  tamanio_ = static_cast<uint64_t>(st.st_size);
  if (tamanio_ > 0) {
    void* p = ::mmap(nullptr, tamanio_, PROT_READ, MAP_SHARED, fd, 0);
    if (p == MAP_FAILED) {
      int e = errno;
      ::close(fd);
      errno = e;
      fallar("mmap", archivo);
    }
    datos_ = static_cast<const char*>(p);
  }
  ::close(fd);  // the mapping stays valid without the descriptor
}

Mapa::~Mapa() {
  if (datos_) ::munmap(const_cast<char*>(datos_), tamanio_);
}

bool Mapa::ampliar(uint64_t tamanio) noexcept {
#if defined(__linux__)
  if (!datos_ || tamanio < tamanio_) return false;
  if (tamanio == tamanio_) return true;
  void* p = ::mremap(const_cast<char*>(datos_), tamanio_, tamanio, MREMAP_MAYMOVE);
  if (p == MAP_FAILED) return false;
  datos_ = static_cast<const char*>(p);
  tamanio_ = tamanio;
  return true;
#else
  (void)tamanio;
  return false;
#endif
}

void Mapa::soltar(uint64_t desde, uint64_t largo) const noexcept {
  const uint64_t pagina = static_cast<uint64_t>(::sysconf(_SC_PAGESIZE));
  const uint64_t a = (desde + pagina - 1) / pagina * pagina;  // the mapping starts on a page
  const uint64_t b = std::min(desde + largo, tamanio_) / pagina * pagina;
  if (datos_ && b > a) ::madvise(const_cast<char*>(datos_) + a, b - a, MADV_DONTNEED);
}

// ---- Escritura

Escritura::Escritura(const std::filesystem::path& archivo, bool crear, Permisos permisos) : ruta_(archivo) {
  int fd;
  if (crear) {
    simulacion::operar();
    // The stale entry goes as itself (unlink never follows a link); then the
    // file is created new, refused if anything took the name meanwhile.
    simulacion::borrado(archivo);
    if (::unlink(archivo.c_str()) != 0 && errno != ENOENT) fallar("unlink", archivo);
    simulacion::creacion(archivo);
    fd = abrir_fd(archivo, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW,
                  permisos == Permisos::del_propietario ? 0600 : 0666);
  } else {
    fd = abrir_fd(archivo, O_RDWR);
  }
  if (fd < 0) fallar("open", archivo);
  h_ = fd;
  if (!crear) {
    off_t fin = ::lseek(fd, 0, SEEK_END);
    if (fin < 0) {
      int e = errno;
      ::close(fd);
      h_ = -1;
      errno = e;
      fallar("lseek", archivo);
    }
    posicion_ = static_cast<uint64_t>(fin);
  }
}

Escritura::~Escritura() {
  if (h_ >= 0) ::close(static_cast<int>(h_));
}

void Escritura::escribir(std::string_view datos) {
  escribir_en(posicion_, datos);
  posicion_ += datos.size();
}

void Escritura::escribir_en(uint64_t posicion, std::string_view datos) {
  if (!costura::cabe(posicion, datos.size(), [this] { return tamanio_fd(static_cast<int>(h_)); })) {
    errno = ENOSPC;
    fallar("write");
  }
  simulacion::operar();
  simulacion::escritura(static_cast<int>(h_), ruta_, posicion, datos);
  const char* p = datos.data();
  size_t resto = datos.size();
  while (resto > 0) {
    ssize_t n = ::pwrite(static_cast<int>(h_), p, resto, static_cast<off_t>(posicion));
    if (n < 0) {
      if (errno == EINTR) continue;
      fallar("write");
    }
    if (n == 0) {
      errno = ENOSPC;
      fallar("write");
    }
    p += n;
    resto -= static_cast<size_t>(n);
    posicion += static_cast<uint64_t>(n);
  }
}

void Escritura::truncar(uint64_t tamanio) {
  simulacion::operar();
  simulacion::truncado(static_cast<int>(h_), ruta_, tamanio);
  while (::ftruncate(static_cast<int>(h_), static_cast<off_t>(tamanio)) != 0) {
    if (errno != EINTR) fallar("ftruncate");
  }
  posicion_ = tamanio;
}

uint64_t Escritura::tamanio() const {
  struct stat st {};
  if (::fstat(static_cast<int>(h_), &st) != 0) fallar("fstat");
  return static_cast<uint64_t>(st.st_size);
}

void Escritura::sincronizar() { sincronizar_fd(static_cast<int>(h_), ruta_); }

void Escritura::adelantar(uint64_t posicion, uint64_t largo) {
#if defined(__linux__)
  ::sync_file_range(static_cast<int>(h_), static_cast<off_t>(posicion), static_cast<off_t>(largo),
                    SYNC_FILE_RANGE_WRITE);
#else
  (void)posicion;
  (void)largo;
#endif
}

void Escritura::cerrar() {
  if (h_ < 0) return;
  int fd = static_cast<int>(h_);
  h_ = -1;
  if (::close(fd) != 0 && errno != EINTR) fallar("close");
}

// ---- Files

void reemplazar(const std::filesystem::path& temporal, const std::filesystem::path& destino) {
  int fd = abrir_fd(temporal, O_RDONLY);
  if (fd < 0) fallar("open", temporal);
  try {
    sincronizar_fd(fd, temporal);
  } catch (...) {
    ::close(fd);
    throw;
  }
  ::close(fd);
  renombrar(temporal, destino);
  sincronizar_carpeta(destino.parent_path());
}

void sincronizar_carpeta(const std::filesystem::path& carpeta) {
  simulacion::operar();
  if (costura::volcado_simulado(true)) {
    simulacion::volcado_carpeta(carpeta);
    return;
  }
  int fd = abrir_fd(carpeta.empty() ? std::filesystem::path(".") : carpeta, O_RDONLY | O_DIRECTORY);
  if (fd < 0) fallar("open", carpeta);
  // Some file systems refuse fsync on a folder; the change is then as durable as they make it.
  if (::fsync(fd) != 0 && errno != EINVAL && errno != EROFS) {
    int e = errno;
    ::close(fd);
    errno = e;
    fallar("fsync", carpeta);
  }
  ::close(fd);
  simulacion::volcado_carpeta(carpeta);
}

void renombrar(const std::filesystem::path& de, const std::filesystem::path& a) {
  simulacion::operar();
  simulacion::renombre(de, a);
  if (::rename(de.c_str(), a.c_str()) != 0) fallar("rename", a);
}

bool borrar_archivo(const std::filesystem::path& archivo) { return std::filesystem::remove(archivo); }

void crear_carpetas(const std::filesystem::path& carpeta) { std::filesystem::create_directories(carpeta); }

void borrar_durable(const std::filesystem::path& archivo) {
  simulacion::operar();
  simulacion::borrado(archivo);
  if (::unlink(archivo.c_str()) != 0) {
    if (errno == ENOENT) return;
    fallar("unlink", archivo);
  }
  sincronizar_carpeta(archivo.parent_path());
}

namespace {
// A request about the whole pages within [p, p + n), never the bytes of
// the pages it only shares with other memory.
void aconsejar_paginas(void* p, size_t n, int consejo) noexcept {
  const uintptr_t pagina = static_cast<uintptr_t>(::sysconf(_SC_PAGESIZE));
  const uintptr_t a = (reinterpret_cast<uintptr_t>(p) + pagina - 1) & ~(pagina - 1);
  const uintptr_t b = (reinterpret_cast<uintptr_t>(p) + n) & ~(pagina - 1);
  if (b > a) ::madvise(reinterpret_cast<void*>(a), b - a, consejo);
}
}  // namespace

void anticipar_memoria(void* p, size_t n) noexcept {
#ifdef MADV_POPULATE_WRITE
  aconsejar_paginas(p, n, MADV_POPULATE_WRITE);  // older kernels: EINVAL, no harm
#else
  (void)p;
  (void)n;
#endif
}

void soltar_memoria(void* p, size_t n) noexcept { aconsejar_paginas(p, n, MADV_DONTNEED); }

uint64_t espacio_libre(const std::filesystem::path& ruta) {
  std::filesystem::path p = ruta.empty() ? std::filesystem::path(".") : ruta;
  std::error_code ec;
  while (!std::filesystem::exists(p, ec) && p.has_parent_path() && p.parent_path() != p) p = p.parent_path();
  struct statvfs sv {};
  if (::statvfs(p.c_str(), &sv) != 0) fallar("statvfs", p);
  return static_cast<uint64_t>(sv.f_bavail) * static_cast<uint64_t>(sv.f_frsize);
}

std::filesystem::path ruta_programa() {
  char buf[PATH_MAX + 1];
  ssize_t n = ::readlink("/proc/self/exe", buf, PATH_MAX);
  if (n < 0) fallar("readlink /proc/self/exe");
  buf[n] = '\0';
  return std::filesystem::path(buf);
}

std::error_code error_generico(const std::error_code& ec) { return ec; }

bool es_sin_espacio(const std::error_code& ec) {
  return ec == std::errc::no_space_on_device || ec == std::error_condition(EDQUOT, std::generic_category());
}

}  // namespace quelvara::plataforma
