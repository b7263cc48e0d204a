// Another program run as a child process, its standard output and error sent
// to files: how the tests run the command-line tool and the helpers they kill
// at random moments, on both systems (no fork).
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace quelvara::plataforma {

class Proceso {
 public:
  // Starts `programa` with `argumentos` (UTF-8 texts, passed as they are);
  // standard output and standard error go to the files named, or stay the
  // caller's when a name is empty. Throws std::system_error when it cannot start.
  static std::unique_ptr<Proceso> iniciar(const std::filesystem::path& programa,
                                          const std::vector<std::string>& argumentos,
                                          const std::filesystem::path& salida = {},
                                          const std::filesystem::path& errores = {});
  ~Proceso();  // a child still running is ended
  Proceso(const Proceso&) = delete;
  Proceso& operator=(const Proceso&) = delete;

  // Waits for the end: the exit status, or -1 when the child was killed or
  // ended by a signal.
  int esperar();
  // Ends the child at once, as a pulled plug would (SIGKILL, TerminateProcess).
  void matar();

 private:
  Proceso() = default;
  intptr_t h_ = -1;
  bool terminado_ = false;
  int estado_ = -1;
};

}  // namespace quelvara::plataforma
