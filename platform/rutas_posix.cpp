#include "platform/rutas.h"

namespace quelvara::plataforma {

std::string ruta_para_fopen(const std::filesystem::path& ruta) { return texto_utf8(ruta); }

}  // namespace quelvara::plataforma
