#include "core/tabla/vaciado.h"
#include "platform/rutas.h"

#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include "core/tabla/interno.h"

namespace quelvara::tabla {

namespace fs = std::filesystem;

namespace {

// The end of the emptying: the file emptied and flushed first, which needs
// no flush of the folder on any system (an empty file names nothing to
// empty), then removed.
void terminar(const fs::path& pendiente) {
  try {
    exigir_comun(pendiente);
    plataforma::Escritura w(pendiente, false);
    w.truncar(0);
    w.sincronizar();
    w.cerrar();
  } catch (const std::system_error& x) {
    fallo_disco(x, "borrar el archivo " + nombre_de(pendiente));
  }
  try {
    plataforma::borrar_archivo(pendiente);
  } catch (const std::system_error&) {
    // Empty, it names nothing: left, it does no harm.
  }
}

}  // namespace

void vaciar_juntas(const std::vector<Tabla*>& tablas, const fs::path& pendiente) {
  std::string nombres;  // one table file name per line
  for (Tabla* t : tablas)
    if (t->total() > 0) nombres += plataforma::texto_utf8(t->archivo().filename()) + "\n";
  if (nombres.empty()) return;
  try {
    plataforma::escribir_archivo(pendiente, nombres, plataforma::Permisos::del_propietario);
  } catch (const std::system_error& x) {
    fallo_disco(x, "escribir el archivo " + nombre_de(pendiente));
  }
  for (Tabla* t : tablas)
    if (t->total() > 0) t->vaciar();
  terminar(pendiente);
}

bool completar_vaciado(const fs::path& pendiente, const std::vector<Tabla*>& abiertas) {
  std::error_code ec;
  exigir_comun(pendiente);
  if (!fs::exists(pendiente, ec)) return false;
  std::vector<std::string> nombres;
  {
    // Read and closed before the file is removed: Windows refuses to remove
    // a file that is still open.
    std::ifstream in(pendiente, std::ios::binary);
    for (std::string nombre; std::getline(in, nombre);) nombres.push_back(nombre);
  }
  for (const std::string& nombre : nombres)
    for (Tabla* t : abiertas)
      if (t && !nombre.empty() && plataforma::texto_utf8(t->archivo().filename()) == nombre && t->total() > 0)
        t->vaciar();
  terminar(pendiente);
  return !nombres.empty();
}

}  // namespace quelvara::tabla
