#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "platform/proceso.h"
#include "platform/rutas.h"

extern char** environ;

namespace quelvara::plataforma {

std::unique_ptr<Proceso> Proceso::iniciar(const std::filesystem::path& programa,
                                          const std::vector<std::string>& argumentos,
                                          const std::filesystem::path& salida, const std::filesystem::path& errores) {
  posix_spawn_file_actions_t acciones;
  posix_spawn_file_actions_init(&acciones);
  if (!salida.empty())
    posix_spawn_file_actions_addopen(&acciones, STDOUT_FILENO, salida.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (!errores.empty())
    posix_spawn_file_actions_addopen(&acciones, STDERR_FILENO, errores.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  std::vector<std::string> textos;
  textos.push_back(texto_utf8(programa));
  textos.insert(textos.end(), argumentos.begin(), argumentos.end());
  std::vector<char*> argv;
  for (auto& t : textos) argv.push_back(t.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  const int e = posix_spawn(&pid, programa.c_str(), &acciones, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&acciones);
  if (e != 0) throw std::system_error(e, std::generic_category(), "spawn " + texto_utf8(programa));
  std::unique_ptr<Proceso> p(new Proceso());
  p->h_ = pid;
  return p;
}

Proceso::~Proceso() {
  if (!terminado_ && h_ > 0) {
    matar();
    esperar();
  }
}

int Proceso::esperar() {
  if (terminado_) return estado_;
  int st = 0;
  while (::waitpid(static_cast<pid_t>(h_), &st, 0) < 0) {
    if (errno != EINTR) throw std::system_error(errno, std::generic_category(), "waitpid");
  }
  terminado_ = true;
  estado_ = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  return estado_;
}

void Proceso::matar() {
  if (!terminado_) ::kill(static_cast<pid_t>(h_), SIGKILL);
}

}  // namespace quelvara::plataforma
