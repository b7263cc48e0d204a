#include <windows.h>

#include <system_error>
#include <vector>

#include "platform/enlaces.h"
#include "platform/plataforma.h"
#include "platform/rutas.h"

namespace quelvara::plataforma {

bool es_enlace(const std::filesystem::path& p) {
  const DWORD a = GetFileAttributesW(p.c_str());
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

void quitar_sin_seguir_enlaces(const std::filesystem::path& p) {
  namespace fs = std::filesystem;
  const DWORD a = GetFileAttributesW(p.c_str());
  if (a == INVALID_FILE_ATTRIBUTES) return;
  const bool carpeta = (a & FILE_ATTRIBUTE_DIRECTORY) != 0;
  if (carpeta && (a & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
    std::vector<fs::path> hijos;
    for (const fs::directory_entry& e : fs::directory_iterator(p)) hijos.push_back(e.path());
    for (const fs::path& h : hijos) quitar_sin_seguir_enlaces(h);
  }
  // A junction or a link to a folder is removed as a folder entry: the link
  // goes, its target stays.
  if (!carpeta) {
    borrar_archivo(p);
  } else if (!RemoveDirectoryW(p.c_str())) {
    const DWORD e = GetLastError();
    throw std::system_error(e == ERROR_ACCESS_DENIED ? EACCES : EIO, std::generic_category(),
                            "remove " + texto_utf8(p));
  }
}

}  // namespace quelvara::plataforma
