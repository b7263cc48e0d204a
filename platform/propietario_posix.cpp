#include "platform/propietario.h"

#include <sys/stat.h>
#include <unistd.h>

namespace quelvara::plataforma {

bool del_usuario_actual(const std::filesystem::path& archivo) {
  struct stat st {};
  if (::stat(archivo.c_str(), &st) != 0) return false;
  return st.st_uid == ::geteuid();
}

}  // namespace quelvara::plataforma
