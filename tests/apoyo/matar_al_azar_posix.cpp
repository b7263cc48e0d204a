#include "apoyo/matar_al_azar.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>
#include <thread>

namespace quelvara::prueba {

void matar_al_azar(const std::function<void()>& preparar, const std::function<void()>& obra,
                   std::chrono::microseconds hasta, std::mt19937& azar) {
  int tubo[2];
  if (pipe(tubo) != 0) throw std::runtime_error("pipe");
  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork");
  if (pid == 0) {
    close(tubo[0]);
    try {
      preparar();
      if (write(tubo[1], "l", 1) != 1) _exit(3);
      obra();
    } catch (...) {
      _exit(2);
    }
    _exit(0);
  }
  close(tubo[1]);
  char listo = 0;
  const bool preparado = read(tubo[0], &listo, 1) == 1;
  close(tubo[0]);
  if (preparado) {
    const auto tope = static_cast<unsigned long long>(std::max<long long>(1, hasta.count()));
    std::this_thread::sleep_for(std::chrono::microseconds(azar() % tope));
  }
  kill(pid, SIGKILL);
  int st = 0;
  waitpid(pid, &st, 0);
  if (!preparado) throw std::runtime_error("el proceso hijo no llego a empezar");
  if (!(WIFSIGNALED(st) || (WIFEXITED(st) && WEXITSTATUS(st) == 0)))
    throw std::runtime_error("el proceso hijo fallo con " + std::to_string(WEXITSTATUS(st)));
}

}  // namespace quelvara::prueba
