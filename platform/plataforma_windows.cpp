// The platform layer on the Win32 API. Errors are reported as the C library's
// errno values (generic category), as on POSIX, so the rest of the program
// tells a full disk or a refused access the same way on both systems.
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <system_error>

#include "platform/costuras.h"
#include "platform/errores.h"
#include "platform/plataforma.h"
#include "platform/rutas.h"

namespace quelvara::plataforma {

namespace {

// ERROR_DISK_QUOTA_EXCEEDED, not in every set of headers.
constexpr DWORD kCuotaExcedida = 1295;

int errno_de(DWORD e) {
  switch (e) {
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
    case kCuotaExcedida: return ENOSPC;
    case ERROR_ACCESS_DENIED: return EACCES;
    // Another program holds the file open without sharing it, or has locked
    // the part we touch.
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION: return ETXTBSY;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_BAD_NETPATH: return ENOENT;
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NET_NAME: return ENODEV;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS: return EEXIST;
    case ERROR_DIRECTORY: return ENOTDIR;
    case ERROR_WRITE_PROTECT: return EROFS;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY: return ENOMEM;
    case ERROR_FILENAME_EXCED_RANGE: return ENAMETOOLONG;
    case ERROR_USER_MAPPED_FILE:
    case ERROR_BUSY: return EBUSY;
    case ERROR_DIR_NOT_EMPTY: return ENOTEMPTY;
    case ERROR_NOT_SAME_DEVICE: return EXDEV;
    case ERROR_INVALID_PARAMETER:
    case ERROR_INVALID_NAME: return EINVAL;
    default: return EIO;
  }
}

[[noreturn]] void fallar(const std::string& que, const std::filesystem::path& archivo, DWORD e = GetLastError()) {
  throw std::system_error(errno_de(e), std::generic_category(), que + " " + texto_utf8(archivo));
}

[[noreturn]] void fallar(const std::string& que, DWORD e = GetLastError()) {
  throw std::system_error(errno_de(e), std::generic_category(), que);
}

HANDLE abrir(const std::filesystem::path& archivo, DWORD acceso, DWORD disposicion) {
  // Others may read, write and rename meanwhile, as on POSIX: the rename of a
  // table's temporary file over it must not be refused by our own handles.
  return CreateFileW(archivo.c_str(), acceso, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                     disposicion, FILE_ATTRIBUTE_NORMAL, nullptr);
}

HANDLE h(intptr_t v) { return reinterpret_cast<HANDLE>(v); }

// The size of an open file, 0 when it cannot be told.
uint64_t tamanio_de(HANDLE f) {
  LARGE_INTEGER t{};
  return GetFileSizeEx(f, &t) ? static_cast<uint64_t>(t.QuadPart) : 0;
}

}  // namespace

// ---- Retencion: Windows refuses to rename over a file that a handle keeps
// open without delete sharing, and frees a replaced file itself: nothing to hold.

std::unique_ptr<Retencion> Retencion::de(const std::filesystem::path&) { return nullptr; }

Retencion::~Retencion() = default;

// ---- Cerrojo: an exclusive byte-range lock on the lock file, refused to a
// second handle in this same process too, released by the system when the
// process ends.

std::unique_ptr<Cerrojo> Cerrojo::tomar(const std::filesystem::path& archivo) {
  HANDLE f = abrir(archivo, GENERIC_READ | GENERIC_WRITE, OPEN_ALWAYS);
  if (f == INVALID_HANDLE_VALUE) fallar("open", archivo);
  OVERLAPPED o{};
  if (!LockFileEx(f, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &o)) {
    const DWORD e = GetLastError();
    CloseHandle(f);
    if (e == ERROR_LOCK_VIOLATION || e == ERROR_IO_PENDING) return nullptr;
    fallar("lock", archivo, e);
  }
  std::unique_ptr<Cerrojo> c(new Cerrojo());
  c->h_ = reinterpret_cast<intptr_t>(f);
  c->archivo_ = archivo;
  return c;
}

Cerrojo::~Cerrojo() {
  if (h_ != -1) CloseHandle(h(h_));
}

// ---- Mapa

Mapa::Mapa(const std::filesystem::path& archivo) {
  HANDLE f = abrir(archivo, GENERIC_READ, OPEN_EXISTING);
  if (f == INVALID_HANDLE_VALUE) fallar("open", archivo);
  LARGE_INTEGER largo{};
  if (!GetFileSizeEx(f, &largo)) {
    const DWORD e = GetLastError();
    CloseHandle(f);
    fallar("stat", archivo, e);
  }
  tamanio_ = static_cast<uint64_t>(largo.QuadPart);
  if (tamanio_ > 0) {
    HANDLE m = CreateFileMappingW(f, nullptr, PAGE_READONLY, 0, 0, nullptr);
    if (!m) {
      const DWORD e = GetLastError();
      CloseHandle(f);
      fallar("map", archivo, e);
    }
    void* p = MapViewOfFile(m, FILE_MAP_READ, 0, 0, 0);
    const DWORD e = GetLastError();
    CloseHandle(m);  // the view keeps the mapping
    if (!p) {
      CloseHandle(f);
      fallar("map", archivo, e);
    }
    datos_ = static_cast<const char*>(p);
  }
  CloseHandle(f);
}

Mapa::~Mapa() {
  if (datos_) UnmapViewOfFile(datos_);
}

// A view does not grow: the caller maps the file anew.
bool Mapa::ampliar(uint64_t) noexcept { return false; }

// Unlocking pages that were never locked takes them out of the working set.
void Mapa::soltar(uint64_t desde, uint64_t largo) const noexcept {
  const uint64_t a = (desde + 4095) / 4096 * 4096;
  const uint64_t b = std::min(desde + largo, tamanio_) / 4096 * 4096;
  if (datos_ && b > a) VirtualUnlock(const_cast<char*>(datos_) + a, static_cast<SIZE_T>(b - a));
}

// ---- Escritura

Escritura::Escritura(const std::filesystem::path& archivo, bool crear, Permisos) {
  HANDLE f;
  if (crear) {
    // The stale entry goes as itself (a link or junction is removed, never
    // followed); then the file is created new, refused if anything took the
    // name meanwhile, and refused if what was opened is a reparse point.
    const DWORD a = GetFileAttributesW(archivo.c_str());
    if (a != INVALID_FILE_ATTRIBUTES) {
      const bool carpeta = (a & FILE_ATTRIBUTE_DIRECTORY) != 0;
      if (carpeta && (a & FILE_ATTRIBUTE_REPARSE_POINT) == 0) fallar("unlink", archivo, ERROR_DIRECTORY);
      if (!carpeta) borrar_archivo(archivo);
      else if (!RemoveDirectoryW(archivo.c_str())) fallar("unlink", archivo);
    }
    f = CreateFileW(archivo.c_str(), GENERIC_READ | GENERIC_WRITE,
                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                    FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (f == INVALID_HANDLE_VALUE) fallar("open", archivo);
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(f, &info) || (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
      CloseHandle(f);
      fallar("open", archivo, ERROR_ACCESS_DENIED);
    }
  } else {
    f = abrir(archivo, GENERIC_READ | GENERIC_WRITE, OPEN_EXISTING);
    if (f == INVALID_HANDLE_VALUE) fallar("open", archivo);
  }
  h_ = reinterpret_cast<intptr_t>(f);
  ruta_ = archivo;
  if (!crear) posicion_ = tamanio();
}

Escritura::~Escritura() {
  if (h_ != -1) CloseHandle(h(h_));
}

void Escritura::escribir(std::string_view datos) {
  escribir_en(posicion_, datos);
  posicion_ += datos.size();
}

void Escritura::escribir_en(uint64_t posicion, std::string_view datos) {
  if (!costura::cabe(posicion, datos.size(), [this] { return tamanio_de(h(h_)); })) fallar("write", ERROR_DISK_FULL);
  const char* p = datos.data();
  size_t resto = datos.size();
  while (resto > 0) {
    const DWORD parte = static_cast<DWORD>(resto > (1u << 30) ? (1u << 30) : resto);
    OVERLAPPED o{};
    o.Offset = static_cast<DWORD>(posicion & 0xFFFFFFFFu);
    o.OffsetHigh = static_cast<DWORD>(posicion >> 32);
    DWORD n = 0;
    if (!WriteFile(h(h_), p, parte, &n, &o)) fallar("write");
    if (n == 0) fallar("write", ERROR_DISK_FULL);
    p += n;
    resto -= n;
    posicion += n;
  }
}

void Escritura::truncar(uint64_t tamanio) {
  FILE_END_OF_FILE_INFO fin{};
  fin.EndOfFile.QuadPart = static_cast<LONGLONG>(tamanio);
  if (!SetFileInformationByHandle(h(h_), FileEndOfFileInfo, &fin, sizeof fin)) fallar("truncate");
  posicion_ = tamanio;
}

uint64_t Escritura::tamanio() const {
  LARGE_INTEGER largo{};
  if (!GetFileSizeEx(h(h_), &largo)) fallar("stat");
  return static_cast<uint64_t>(largo.QuadPart);
}

void Escritura::sincronizar() {
  if (costura::volcado_simulado()) return;
  if (!FlushFileBuffers(h(h_))) fallar("flush");
}

void Escritura::adelantar(uint64_t, uint64_t) {}

void Escritura::cerrar() {
  if (h_ == -1) return;
  HANDLE f = h(h_);
  h_ = -1;
  if (!CloseHandle(f)) fallar("close");
}

// ---- Files

void reemplazar(const std::filesystem::path& temporal, const std::filesystem::path& destino) {
  {
    HANDLE f = abrir(temporal, GENERIC_READ | GENERIC_WRITE, OPEN_EXISTING);
    if (f == INVALID_HANDLE_VALUE) fallar("open", temporal);
    const bool ok = FlushFileBuffers(f);
    const DWORD e = GetLastError();
    CloseHandle(f);
    if (!ok) fallar("flush", temporal, e);
  }
  renombrar(temporal, destino);
}

// Windows keeps a folder's entries durable with the write-through rename;
// there is no folder handle to flush.
void sincronizar_carpeta(const std::filesystem::path&) {}

void renombrar(const std::filesystem::path& de, const std::filesystem::path& a) {
  // Write-through: the call returns once the rename is on the disk. A rename
  // over a file that another program holds open (an antivirus, an indexer, a
  // sync tool, each for a moment) is refused with a sharing or access error:
  // it is tried again for about a second before the failure is told.
  DWORD e = ERROR_SUCCESS;
  for (DWORD espera = 15;; espera *= 2) {
    if (MoveFileExW(de.c_str(), a.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return;
    e = GetLastError();
    if ((e != ERROR_SHARING_VIOLATION && e != ERROR_ACCESS_DENIED && e != ERROR_LOCK_VIOLATION) || espera > 500) break;
    Sleep(espera);
  }
  // The access error of a destination still held open is told as what it is.
  if (e == ERROR_ACCESS_DENIED) {
    HANDLE f = CreateFileW(a.c_str(), DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (f != INVALID_HANDLE_VALUE) CloseHandle(f);
    else if (GetLastError() == ERROR_SHARING_VIOLATION) e = ERROR_SHARING_VIOLATION;
  }
  fallar("rename", a, e);
}

bool borrar_archivo(const std::filesystem::path& archivo) {
  if (DeleteFileW(archivo.c_str())) return true;
  DWORD e = GetLastError();
  if (e == ERROR_FILE_NOT_FOUND || e == ERROR_PATH_NOT_FOUND) return false;
  // A read-only file is refused; in our own folders its attribute is no reason
  // to keep it.
  const DWORD atributos = GetFileAttributesW(archivo.c_str());
  if (e == ERROR_ACCESS_DENIED && atributos != INVALID_FILE_ATTRIBUTES && (atributos & FILE_ATTRIBUTE_READONLY) &&
      SetFileAttributesW(archivo.c_str(), atributos & ~DWORD{FILE_ATTRIBUTE_READONLY})) {
    if (DeleteFileW(archivo.c_str())) return true;
    e = GetLastError();
    SetFileAttributesW(archivo.c_str(), atributos);
  }
  fallar("unlink", archivo, e);
}

void borrar_durable(const std::filesystem::path& archivo) { borrar_archivo(archivo); }

void crear_carpetas(const std::filesystem::path& carpeta) {
  // The standard library, given a drive that does not exist, climbs to the
  // root and fails with a name too long: the root is looked at first.
  const std::filesystem::path raiz = carpeta.root_path();
  if (!raiz.empty() && GetFileAttributesW(raiz.c_str()) == INVALID_FILE_ATTRIBUTES) {
    const DWORD e = GetLastError();
    if (e == ERROR_FILE_NOT_FOUND || e == ERROR_PATH_NOT_FOUND || e == ERROR_INVALID_DRIVE || e == ERROR_BAD_NETPATH ||
        e == ERROR_BAD_NET_NAME || e == ERROR_INVALID_NAME)
      fallar("mkdir", carpeta, ERROR_INVALID_DRIVE);
    fallar("mkdir", carpeta, e);
  }
  std::filesystem::create_directories(carpeta);
}

// Windows has no request to back memory without touching it: the first
// writes fault it in as usual.
void anticipar_memoria(void*, size_t) noexcept {}

// The heap gives a large block's pages back when it is freed.
void soltar_memoria(void*, size_t) noexcept {}

uint64_t espacio_libre(const std::filesystem::path& ruta) {
  std::filesystem::path p = ruta.empty() ? std::filesystem::path(".") : ruta;
  std::error_code ec;
  while (!std::filesystem::exists(p, ec) && p.has_parent_path() && p.parent_path() != p) p = p.parent_path();
  // A share's root (\\servidor\recurso) is only taken with a trailing
  // backslash; any folder is.
  std::wstring w = p.native();
  if (std::filesystem::is_directory(p, ec) && !w.empty() && w.back() != L'\\' && w.back() != L'/') w += L'\\';
  ULARGE_INTEGER libres{};
  if (!GetDiskFreeSpaceExW(w.c_str(), &libres, nullptr, nullptr)) fallar("statvfs", p);
  return static_cast<uint64_t>(libres.QuadPart);
}

std::filesystem::path ruta_programa() {
  std::wstring buf(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, buf.data(), static_cast<DWORD>(buf.size()));
    if (n == 0) fallar("GetModuleFileName");
    if (n < buf.size()) {
      buf.resize(n);
      return std::filesystem::path(buf);
    }
    buf.resize(buf.size() * 2);
  }
}

bool es_sin_espacio(const std::error_code& ec) { return error_generico(ec) == std::errc::no_space_on_device; }

std::error_code error_generico(const std::error_code& ec) {
  if (ec.category() != std::system_category()) return ec;
  return {errno_de(static_cast<DWORD>(ec.value())), std::generic_category()};
}

}  // namespace quelvara::plataforma
