#include "platform/propietario.h"

#include <sys/stat.h>
#include <unistd.h>

namespace quelvara::plataforma {

bool del_usuario_actual(const std::filesystem::path& archivo) {
  struct stat st {};
  if (::stat(archivo.c_str(), &st) != 0) return false;
  return st.st_uid == ::geteuid();
}

bool solo_del_propietario(const std::filesystem::path& archivo) {
  using std::filesystem::perms;
  std::error_code ec;
  const auto estado = std::filesystem::status(archivo, ec);
  if (ec) return false;
  return (estado.permissions() & (perms::group_all | perms::others_all)) == perms::none;
}

const char* acceso_exigido() { return "permisos 600"; }

}  // namespace quelvara::plataforma
