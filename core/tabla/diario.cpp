#include "core/tabla/diario.h"
#include "platform/rutas.h"

#include <fstream>
#include <sstream>
#include <system_error>

#include "platform/plataforma.h"

namespace quelvara::tabla::diario {

namespace fs = std::filesystem;

namespace {

// "QVJNL", a format number, then: size (8), count (4), per range position (8),
// length (4) and bytes; last a 64-bit FNV-1a sum of everything before it.
// Numbers little-endian.
constexpr char kMarca[8] = {'Q', 'V', 'J', 'N', 'L', '1', '\r', '\n'};

void poner(std::string& s, uint64_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

uint64_t tomar(const std::string& s, size_t& p, int bytes) {
  uint64_t v = 0;
  for (int i = 0; i < bytes; ++i) v |= static_cast<uint64_t>(static_cast<unsigned char>(s[p + i])) << (8 * i);
  p += static_cast<size_t>(bytes);
  return v;
}

uint64_t suma(const char* d, size_t n) {
  uint64_t h = 0xcbf29ce484222325ull;
  for (size_t i = 0; i < n; ++i) {
    h ^= static_cast<unsigned char>(d[i]);
    h *= 0x100000001b3ull;
  }
  return h;
}

// The journal read back; false when it is not whole.
bool leer(const std::string& j, uint64_t& tamanio, std::vector<Bytes>& anteriores) {
  if (j.size() < sizeof kMarca + 8 + 4 + 8 || j.compare(0, sizeof kMarca, kMarca, sizeof kMarca) != 0) return false;
  size_t fin = j.size() - 8;
  size_t p = fin;
  if (tomar(j, p, 8) != suma(j.data(), fin)) return false;
  p = sizeof kMarca;
  tamanio = tomar(j, p, 8);
  const uint64_t cuantos = tomar(j, p, 4);
  anteriores.clear();
  for (uint64_t i = 0; i < cuantos; ++i) {
    if (fin - p < 12) return false;
    Bytes b;
    b.posicion = tomar(j, p, 8);
    const uint64_t largo = tomar(j, p, 4);
    if (fin - p < largo) return false;
    b.datos.assign(j, p, static_cast<size_t>(largo));
    p += static_cast<size_t>(largo);
    anteriores.push_back(std::move(b));
  }
  return p == fin;
}

}  // namespace

fs::path ruta(const fs::path& tabla) {
  fs::path p = tabla;
  p.replace_extension(".jnl");
  return p;
}

std::string formar(uint64_t tamanio, const std::vector<Bytes>& anteriores) {
  std::string j(kMarca, sizeof kMarca);
  poner(j, tamanio, 8);
  poner(j, anteriores.size(), 4);
  for (const auto& b : anteriores) {
    poner(j, b.posicion, 8);
    poner(j, b.datos.size(), 4);
    j += b.datos;
  }
  poner(j, suma(j.data(), j.size()), 8);
  return j;
}

void escribir(const fs::path& tabla, uint64_t tamanio, const std::vector<Bytes>& anteriores) {
  const fs::path p = ruta(tabla);
  plataforma::Escritura w(p, true, plataforma::Permisos::del_propietario);
  w.escribir(formar(tamanio, anteriores));
  w.sincronizar();
  w.cerrar();
  plataforma::sincronizar_carpeta(p.parent_path());
}

bool deshacer(const fs::path& tabla, const std::string& j) {
  uint64_t tamanio = 0;
  std::vector<Bytes> anteriores;
  if (!leer(j, tamanio, anteriores)) return false;
  plataforma::Escritura w(tabla, false);
  for (const auto& b : anteriores) w.escribir_en(b.posicion, b.datos);
  if (w.tamanio() != tamanio) w.truncar(tamanio);
  w.sincronizar();
  w.cerrar();
  return true;
}

bool recuperar(const fs::path& tabla) {
  const fs::path p = ruta(tabla);
  std::error_code ec;
  if (!fs::exists(p, ec)) return false;
  std::ostringstream s;
  {
    // Closed before the journal is removed: Windows refuses to remove a file
    // that is still open.
    std::ifstream in(p, std::ios::binary);
    if (!in) throw std::system_error(std::make_error_code(std::errc::io_error), "open " + plataforma::texto_utf8(p));
    s << in.rdbuf();
  }
  const bool hecho = deshacer(tabla, s.str());
  plataforma::borrar_durable(p);
  return hecho;
}

void borrar(const fs::path& tabla) { plataforma::borrar_durable(ruta(tabla)); }

}  // namespace quelvara::tabla::diario
