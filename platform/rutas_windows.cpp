#include "platform/rutas.h"

#include <windows.h>

#include <system_error>

namespace quelvara::plataforma {

std::string ruta_para_fopen(const std::filesystem::path& ruta) {
  const std::wstring w = ruta.wstring();
  if (w.empty()) return {};
  // A name with a character the code page lacks would open another file
  // (a best-fit letter, a "?"): refused instead. The UTF-8 code page
  // writes every name and admits no such flag.
  const bool utf8 = GetACP() == CP_UTF8;
  const DWORD marcas = utf8 ? 0 : WC_NO_BEST_FIT_CHARS;
  BOOL perdida = FALSE;
  const int largo = static_cast<int>(w.size());
  const int n = WideCharToMultiByte(CP_ACP, marcas, w.data(), largo, nullptr, 0, nullptr, utf8 ? nullptr : &perdida);
  if (n <= 0 || perdida) throw std::system_error(std::make_error_code(std::errc::illegal_byte_sequence));
  std::string r(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_ACP, marcas, w.data(), largo, r.data(), n, nullptr, utf8 ? nullptr : &perdida);
  return r;
}

}  // namespace quelvara::plataforma
