#include "platform/enlaces.h"

#include <vector>

namespace quelvara::plataforma {

bool es_enlace(const std::filesystem::path& p) {
  std::error_code ec;
  return std::filesystem::is_symlink(std::filesystem::symlink_status(p, ec));
}

void quitar_sin_seguir_enlaces(const std::filesystem::path& p) {
  namespace fs = std::filesystem;
  if (!es_enlace(p) && fs::is_directory(fs::symlink_status(p))) {
    std::vector<fs::path> hijos;
    for (const fs::directory_entry& e : fs::directory_iterator(p)) hijos.push_back(e.path());
    for (const fs::path& h : hijos) quitar_sin_seguir_enlaces(h);
  }
  fs::remove(p);
}

}  // namespace quelvara::plataforma
