#include "core/carga/respaldo.h"
#include "platform/rutas.h"

#include <cctype>
#include <string>
#include <system_error>

#include "platform/plataforma.h"

namespace quelvara::carga {

std::filesystem::path volumen_de(const std::filesystem::path& ruta, bool windows) {
  const std::string texto = plataforma::texto_utf8(ruta);
  if (windows && texto.size() >= 2 && texto[1] == ':' && std::isalpha(static_cast<unsigned char>(texto[0])))
    return plataforma::ruta_utf8(texto.substr(0, 2) + "\\");
  std::filesystem::path carpeta = ruta.parent_path();
  return carpeta.empty() ? std::filesystem::path(".") : carpeta;
}

bool hay_espacio(const std::filesystem::path& ruta, uint64_t registros, uint64_t bytes_registro) {
  try {
    return plataforma::espacio_libre(volumen_de(ruta)) > registros * bytes_registro;
  } catch (const std::system_error&) {
    return false;  // a volume that cannot be asked offers no known room
  }
}

uint64_t escribir_respaldo(const tabla::Tabla& t, const datos::Formulario& f, const std::filesystem::path& destino) {
  constexpr size_t tope = 1 << 20;  // bytes gathered before each write
  uint64_t lineas = 0;
  plataforma::escribir_atomico(destino, [&](plataforma::Escritura& salida) {
    std::string bloque;
    bloque.reserve(tope + static_cast<size_t>(f.ancho_lote) + 2);
    for (uint32_t recno : t.recorrido()) {
      for (int i = 0; i < f.campos_lote; ++i) bloque.append(t.valor(recno, i));
      bloque.append("\r\n");
      ++lineas;
      if (bloque.size() >= tope) {
        salida.escribir(bloque);
        bloque.clear();
      }
    }
    salida.escribir(bloque);
  });
  return lineas;
}

}  // namespace quelvara::carga
