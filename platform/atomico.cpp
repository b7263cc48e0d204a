// The one way to write a whole file in one step, the same on every system:
// a temporary file beside it, flushed, renamed over it, the folder flushed.
#include <system_error>

#include "platform/plataforma.h"

namespace quelvara::plataforma {

std::filesystem::path temporal_de(const std::filesystem::path& destino) {
  std::filesystem::path tmp = destino;
  tmp += ".tmp";
  return tmp;
}

void escribir_atomico(const std::filesystem::path& destino, const std::function<void(Escritura&)>& cuerpo,
                      const std::function<void()>& antes_de_reemplazar, const std::function<void()>& reemplazado,
                      Permisos permisos) {
  const std::filesystem::path tmp = temporal_de(destino);
  try {
    Escritura e(tmp, true, permisos);
    cuerpo(e);
    e.sincronizar();
    e.cerrar();
    if (antes_de_reemplazar) antes_de_reemplazar();
    renombrar(tmp, destino);
  } catch (...) {
    std::error_code ec;
    std::filesystem::remove(tmp, ec);
    throw;
  }
  if (reemplazado) reemplazado();
  sincronizar_carpeta(destino.parent_path());
}

void escribir_archivo(const std::filesystem::path& destino, std::string_view contenido, Permisos permisos) {
  escribir_atomico(
      destino, [&](Escritura& e) { e.escribir(contenido); }, nullptr, nullptr, permisos);
}

}  // namespace quelvara::plataforma
