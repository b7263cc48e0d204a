#include "platform/exclusivo.h"

#include <windows.h>

#include <cerrno>
#include <string>
#include <system_error>

namespace quelvara::plataforma {

namespace {
[[noreturn]] void fallar(const char* que, const std::filesystem::path& p) {
  const DWORD e = GetLastError();
  const int n = e == ERROR_FILE_EXISTS || e == ERROR_ALREADY_EXISTS   ? EEXIST
                : e == ERROR_DISK_FULL || e == ERROR_HANDLE_DISK_FULL ? ENOSPC
                : e == ERROR_ACCESS_DENIED                            ? EACCES
                                                                      : EIO;
  throw std::system_error(n, std::generic_category(), std::string(que) + " " + p.string());
}
}  // namespace

Clase clase_de(const std::filesystem::path& p) {
  const DWORD a = GetFileAttributesW(p.c_str());
  if (a == INVALID_FILE_ATTRIBUTES) {
    const DWORD e = GetLastError();
    if (e == ERROR_FILE_NOT_FOUND || e == ERROR_PATH_NOT_FOUND) return Clase::Ninguna;
    fallar("GetFileAttributes", p);
  }
  if (a & FILE_ATTRIBUTE_REPARSE_POINT) return Clase::Enlace;
  if (a & FILE_ATTRIBUTE_DIRECTORY) return Clase::Carpeta;
  if (a & FILE_ATTRIBUTE_DEVICE) return Clase::Otra;
  return Clase::Comun;
}

void crear_exclusivo(const std::filesystem::path& p) {
  HANDLE h = CreateFileW(p.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                         FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (h == INVALID_HANDLE_VALUE) fallar("CreateFile", p);
  CloseHandle(h);
}

}  // namespace quelvara::plataforma
