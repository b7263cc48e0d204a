#include "apoyo/ruta_anfitrion.h"

#include "platform/rutas.h"

namespace quelvara::prueba {

std::string ruta_para_el_anfitrion(const std::filesystem::path& ruta) { return plataforma::texto_utf8(ruta); }

bool bajo_wine() { return false; }

}  // namespace quelvara::prueba
