// Paths to and from Qt's text: the one crossing between QString and
// std::filesystem::path for the screens and the guide. A QString is UTF-16;
// its UTF-8 bytes make the path on POSIX and, through the platform's UTF-8
// helpers, the UTF-16 path on Windows. path::wstring() would throw on POSIX
// for any character outside ASCII.
#pragma once

#include <QString>
#include <filesystem>

#include "platform/rutas.h"

namespace quelvara {

inline std::filesystem::path ruta_qt(const QString& texto) { return plataforma::ruta_utf8(texto.toStdString()); }

inline QString texto_ruta(const std::filesystem::path& ruta) {
  return QString::fromStdString(plataforma::texto_utf8(ruta));
}

}  // namespace quelvara
