// The lock taken with patience, the same on every system.
#include <thread>

#include "platform/plataforma.h"

namespace quelvara::plataforma {

std::unique_ptr<Cerrojo> Cerrojo::tomar(const std::filesystem::path& archivo, std::chrono::milliseconds paciencia) {
  const auto fin = std::chrono::steady_clock::now() + paciencia;
  for (;;) {
    if (auto c = tomar(archivo)) return c;
    if (std::chrono::steady_clock::now() >= fin) return nullptr;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
}

}  // namespace quelvara::plataforma
