// A power cut for the tests: what was flushed stays, and of what was not, a
// random part of the data writes reaches the disk while every change of a
// folder's entries (files created, renamed, removed) since its last flush is
// lost, as on a file system that orders nothing it was not told to.
#include "platform/simulacion.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <fstream>
#include <mutex>
#include <random>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "platform/plataforma.h"
#include "platform/pruebas.h"

namespace quelvara::plataforma {

namespace simulacion {

namespace {

namespace fs = std::filesystem;

enum class Tipo { Datos, Crear, Renombrar, Borrar };

struct Cambio {
  Tipo tipo;
  fs::path a, b;          // the file (Datos, Crear, Borrar); de and a (Renombrar)
  ino_t ino = 0;          // Datos: the file written
  uint64_t posicion = 0;  // Datos: where
  uint64_t tamanio_previo = 0;
  uint64_t tamanio_nuevo = 0;  // Datos of a cut: the size it left
  bool corte = false;          // Datos: a cut rather than a write
  std::string previo = {};     // Datos: the bytes overwritten; Borrar, Renombrar: the whole file replaced
  std::string nuevo = {};      // Datos: the bytes written
  bool habia = false;          // Renombrar: `a` existed before
};

struct Estado {
  std::recursive_mutex m;
  long quedan = -1;  // operations until the cut; -1 when off
  bool cortado = false;
  std::mt19937 azar;
  std::vector<Cambio> sin_volcar;
};

Estado& estado() {
  static Estado e;
  return e;
}

// Whether the simulation is on, read without the lock by every operation.
std::atomic<bool> encendida{false};

std::string contenido(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void poner(const fs::path& p, const std::string& bytes) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out << bytes;
}

ino_t ino_de(int fd) {
  struct stat st {};
  return ::fstat(fd, &st) == 0 ? st.st_ino : 0;
}

// The file's size and the `largo` bytes from `posicion` that a change is about to replace.
void antes_de(int fd, uint64_t posicion, uint64_t largo, Cambio& c) {
  c.ino = ino_de(fd);
  c.posicion = posicion;
  struct stat st {};
  c.tamanio_previo = ::fstat(fd, &st) == 0 ? static_cast<uint64_t>(st.st_size) : 0;
  if (posicion < c.tamanio_previo) {
    c.previo.resize(static_cast<size_t>(std::min<uint64_t>(largo, c.tamanio_previo - posicion)));
    if (::pread(fd, c.previo.data(), c.previo.size(), static_cast<off_t>(posicion)) < 0) c.previo.clear();
  }
}

[[noreturn]] void sin_corriente() { throw std::system_error(EIO, std::generic_category(), "corte de luz simulado"); }

void escribir_en(const fs::path& p, uint64_t posicion, const std::string& bytes, uint64_t tamanio) {
  int fd = ::open(p.c_str(), O_RDWR);
  if (fd < 0) return;
  if (!bytes.empty() && ::pwrite(fd, bytes.data(), bytes.size(), static_cast<off_t>(posicion)) < 0) {
  }
  if (::ftruncate(fd, static_cast<off_t>(tamanio)) != 0) {
  }
  ::close(fd);
}

// What the disk holds after the cut.
void cortar(Estado& e) {
  std::vector<bool> queda(e.sin_volcar.size());
  for (size_t i = 0; i < queda.size(); ++i) queda[i] = e.sin_volcar[i].tipo == Tipo::Datos && e.azar() % 2 == 0;
  // Everything not flushed undone, the last first...
  for (size_t k = e.sin_volcar.size(); k-- > 0;) {
    const Cambio& c = e.sin_volcar[k];
    std::error_code ec;
    switch (c.tipo) {
      case Tipo::Datos: escribir_en(c.a, c.posicion, c.previo, c.tamanio_previo); break;
      case Tipo::Crear: fs::remove(c.a, ec); break;
      case Tipo::Renombrar:
        fs::rename(c.b, c.a, ec);
        if (c.habia) poner(c.b, c.previo);
        break;
      case Tipo::Borrar: poner(c.a, c.previo); break;
    }
  }
  // ...then the data writes that reached the disk all the same, in order.
  for (size_t k = 0; k < e.sin_volcar.size(); ++k) {
    if (!queda[k]) continue;
    const Cambio& c = e.sin_volcar[k];
    std::error_code ec;
    if (!fs::exists(c.a, ec)) continue;
    const uint64_t tam = fs::file_size(c.a, ec);
    if (c.corte) escribir_en(c.a, 0, "", c.tamanio_nuevo);
    else escribir_en(c.a, c.posicion, c.nuevo, std::max<uint64_t>(tam, c.posicion + c.nuevo.size()));
  }
  e.sin_volcar.clear();
  e.cortado = true;
}

}  // namespace

bool activa() { return encendida.load(std::memory_order_relaxed); }

void operar() {
  if (!activa()) return;
  Estado& e = estado();
  std::lock_guard<std::recursive_mutex> l(e.m);
  if (e.cortado) sin_corriente();
  if (e.quedan < 0) return;
  if (e.quedan-- == 0) {
    cortar(e);
    sin_corriente();
  }
}

void escritura(int fd, const fs::path& archivo, uint64_t posicion, std::string_view datos) {
  if (!activa()) return;
  Estado& e = estado();
  std::lock_guard<std::recursive_mutex> l(e.m);
  if (e.quedan < 0) return;
  Cambio c{Tipo::Datos, archivo, {}};
  antes_de(fd, posicion, datos.size(), c);
  c.nuevo.assign(datos);
  e.sin_volcar.push_back(std::move(c));
}

void truncado(int fd, const fs::path& archivo, uint64_t tamanio) {
  if (!activa()) return;
  Estado& e = estado();
  std::lock_guard<std::recursive_mutex> l(e.m);
  if (e.quedan < 0) return;
  Cambio c{Tipo::Datos, archivo, {}};
  antes_de(fd, tamanio, UINT64_MAX, c);
  c.corte = true;
  c.tamanio_nuevo = tamanio;
  e.sin_volcar.push_back(std::move(c));
}

void creacion(const fs::path& archivo) {
  if (!activa()) return;
  Estado& e = estado();
  std::lock_guard<std::recursive_mutex> l(e.m);
  if (e.quedan < 0) return;
  std::error_code ec;
  if (fs::exists(archivo, ec)) {
    // Emptied: its old bytes, as a cut to nothing.
    Cambio c{Tipo::Datos, archivo, {}};
    c.corte = true;
    c.previo = contenido(archivo);
    c.tamanio_previo = c.previo.size();
    struct stat st {};
    if (::stat(archivo.c_str(), &st) == 0) c.ino = st.st_ino;
    e.sin_volcar.push_back(std::move(c));
  } else {
    e.sin_volcar.push_back(Cambio{Tipo::Crear, archivo, {}});
  }
}

void renombre(const fs::path& de, const fs::path& a) {
  if (!activa()) return;
  Estado& e = estado();
  std::lock_guard<std::recursive_mutex> l(e.m);
  if (e.quedan < 0) return;
  Cambio c{Tipo::Renombrar, de, a};
  std::error_code ec;
  c.habia = fs::exists(a, ec);
  if (c.habia) c.previo = contenido(a);
  e.sin_volcar.push_back(std::move(c));
}

void borrado(const fs::path& archivo) {
  if (!activa()) return;
  Estado& e = estado();
  std::lock_guard<std::recursive_mutex> l(e.m);
  if (e.quedan < 0) return;
  std::error_code ec;
  if (!fs::exists(archivo, ec)) return;
  Cambio c{Tipo::Borrar, archivo, {}};
  c.previo = contenido(archivo);
  e.sin_volcar.push_back(std::move(c));
}

void volcado(int fd) {
  if (!activa()) return;
  Estado& e = estado();
  std::lock_guard<std::recursive_mutex> l(e.m);
  if (e.quedan < 0) return;
  const ino_t ino = ino_de(fd);
  std::erase_if(e.sin_volcar, [ino](const Cambio& c) { return c.tipo == Tipo::Datos && c.ino == ino; });
}

void volcado_carpeta(const fs::path& carpeta) {
  if (!activa()) return;
  Estado& e = estado();
  std::lock_guard<std::recursive_mutex> l(e.m);
  if (e.quedan < 0) return;
  const fs::path esta = (carpeta.empty() ? fs::path(".") : carpeta).lexically_normal();
  auto en_esta = [&](const fs::path& p) {
    fs::path padre = p.parent_path();
    return (padre.empty() ? fs::path(".") : padre).lexically_normal() == esta;
  };
  std::erase_if(e.sin_volcar, [&](const Cambio& c) {
    return c.tipo != Tipo::Datos && en_esta(c.tipo == Tipo::Renombrar ? c.b : c.a);
  });
}

}  // namespace simulacion

void simular_corte_de_luz(long operaciones, unsigned semilla) {
  simulacion::Estado& e = simulacion::estado();
  std::lock_guard<std::recursive_mutex> l(e.m);
  e.quedan = operaciones < 0 ? -1 : operaciones;
  e.cortado = false;
  simulacion::encendida = operaciones >= 0;
  e.azar.seed(semilla);
  e.sin_volcar.clear();
}

bool hubo_corte_de_luz() {
  simulacion::Estado& e = simulacion::estado();
  std::lock_guard<std::recursive_mutex> l(e.m);
  return e.cortado;
}

}  // namespace quelvara::plataforma
