#include "apoyo/cli.h"

#include <sys/wait.h>

#include <cstdio>

#include "apoyo/registros.h"

namespace quelvara::prueba {

namespace {
std::string entre_comillas(const std::string& s) {
  std::string r = "'";
  for (char c : s) r += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return r + "'";
}
}  // namespace

Corrida correr_cli(const std::vector<std::string>& args, const std::filesystem::path& carpeta) {
  std::string cmd = entre_comillas(QV_CLI);
  for (const auto& a : args) cmd += " " + entre_comillas(a);
  const std::filesystem::path err = carpeta / "stderr.txt";
  cmd += " 2>" + entre_comillas(err.string());
  Corrida c;
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return c;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) c.salida.append(buf, n);
  const int st = pclose(p);
  c.estado = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  c.errores = leer_archivo(err);
  return c;
}

}  // namespace quelvara::prueba
