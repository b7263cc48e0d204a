#include "apoyo/cli.h"

#include "apoyo/registros.h"
#include "platform/proceso.h"

namespace quelvara::prueba {

Corrida correr_cli(const std::vector<std::string>& args, const std::filesystem::path& carpeta) {
  const std::filesystem::path out = carpeta / "stdout.txt";
  const std::filesystem::path err = carpeta / "stderr.txt";
  Corrida c;
  auto p = plataforma::Proceso::iniciar(QV_CLI, args, out, err);
  c.estado = p->esperar();
  c.salida = leer_archivo(out);
  c.errores = leer_archivo(err);
  std::error_code ec;
  std::filesystem::remove(out, ec);
  return c;
}

}  // namespace quelvara::prueba
