#include "platform/exclusivo.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "platform/simulacion.h"

namespace quelvara::plataforma {

Clase clase_de(const std::filesystem::path& p) {
  struct stat st {};
  if (::lstat(p.c_str(), &st) != 0) {
    if (errno == ENOENT || errno == ENOTDIR) return Clase::Ninguna;
    throw std::system_error(errno, std::generic_category(), "lstat " + p.string());
  }
  if (S_ISREG(st.st_mode)) return Clase::Comun;
  if (S_ISDIR(st.st_mode)) return Clase::Carpeta;
  if (S_ISFIFO(st.st_mode)) return Clase::Tuberia;
  if (S_ISLNK(st.st_mode)) return Clase::Enlace;
  return Clase::Otra;
}

void crear_exclusivo(const std::filesystem::path& p) {
  simulacion::operar();
  simulacion::creacion(p);
  int fd;
  do {
    fd = ::open(p.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) throw std::system_error(errno, std::generic_category(), "open " + p.string());
  ::close(fd);
}

}  // namespace quelvara::plataforma
