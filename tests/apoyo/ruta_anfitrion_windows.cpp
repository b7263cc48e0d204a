#include <windows.h>

#include "apoyo/ruta_anfitrion.h"
#include "platform/rutas.h"

namespace quelvara::prueba {

namespace {

// wine's kernel32 converts a Windows path into the host's; on Windows the
// call does not exist.
using Conversion = char*(WINAPI*)(LPCWSTR);
Conversion conversion() {
  return reinterpret_cast<Conversion>(reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"),
                                                                             "wine_get_unix_file_name")));
}

}  // namespace

bool bajo_wine() { return conversion() != nullptr; }

std::string ruta_para_el_anfitrion(const std::filesystem::path& ruta) {
  const Conversion convertir = conversion();
  if (convertir == nullptr) return plataforma::texto_utf8(ruta);
  char* anfitrion = convertir(std::filesystem::absolute(ruta).c_str());
  if (anfitrion == nullptr) return plataforma::texto_utf8(ruta);
  std::string r(anfitrion);
  HeapFree(GetProcessHeap(), 0, anfitrion);
  return r;
}

}  // namespace quelvara::prueba
