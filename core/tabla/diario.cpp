#include "core/tabla/diario.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <system_error>

#include "core/comun/texto.h"
#include "core/tabla/interno.h"
#include "platform/errores.h"
#include "platform/exclusivo.h"
#include "platform/plataforma.h"
#include "platform/rutas.h"

namespace quelvara::tabla::diario {

namespace fs = std::filesystem;

namespace {

// Both formats begin with a mark and end with a 64-bit FNV-1a sum; numbers
// little-endian.
// Earlier versions ("QVJNL1"): size (8), count (4), per range position (8),
// length (4) and bytes; the sum of everything before it.
// This one ("QVJNL2"): state (1: 'V' valid, 'X' invalidated), kind (1),
// length of the whole journal (4), table name (length 2, bytes), layout sum
// (8), size before (8), size after (8), count before (4), ranges (4), per
// range position (8), length (4) and old bytes; then the sum of the new
// bytes of every piece of every range, a piece being what of a range lies in
// one 512-byte sector of the file, so that a change torn at a sector still
// shows each piece as old or new; last the sum of everything but the state
// byte, which is overwritten in place.
constexpr char kAntiguo[8] = {'Q', 'V', 'J', 'N', 'L', '1', '\r', '\n'};
constexpr char kMarca[8] = {'Q', 'V', 'J', 'N', 'L', '2', '\r', '\n'};
constexpr size_t kEstado = 8;
constexpr uint64_t kSector = 512;
constexpr char kValido = 'V', kInvalidado = 'X';

void poner(std::string& s, uint64_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

uint64_t tomar(std::string_view s, size_t& p, int bytes) {
  uint64_t v = 0;
  for (int i = 0; i < bytes; ++i) v |= static_cast<uint64_t>(static_cast<unsigned char>(s[p + i])) << (8 * i);
  p += static_cast<size_t>(bytes);
  return v;
}

uint64_t suma(std::string_view d, uint64_t h = 0xcbf29ce484222325ull) {
  for (unsigned char c : d) {
    h ^= c;
    h *= 0x100000001b3ull;
  }
  return h;
}

// The sum of a journal of this format: every byte before the sum but the state.
uint64_t suma_propia(std::string_view j, size_t fin) {
  return suma(j.substr(kEstado + 1, fin - kEstado - 1), suma(j.substr(0, kEstado)));
}

// Calls f(desde, hasta) for each piece of [posicion, posicion + largo), offsets within the range.
template <class F>
void piezas(uint64_t posicion, uint64_t largo, F f) {
  uint64_t a = 0;
  while (a < largo) {
    const uint64_t b = std::min(largo, (posicion + a) / kSector * kSector + kSector - posicion);
    f(static_cast<size_t>(a), static_cast<size_t>(b));
    a = b;
  }
}

uint64_t cuantas_piezas(uint64_t posicion, uint64_t largo) {
  uint64_t k = 0;
  piezas(posicion, largo, [&](size_t, size_t) { ++k; });
  return k;
}

bool leer_antiguo(std::string_view j, Contenido& c) {
  if (j.size() < sizeof kAntiguo + 8 + 4 + 8) return false;
  const size_t fin = j.size() - 8;
  size_t p = fin;
  if (tomar(j, p, 8) != suma(j.substr(0, fin))) return false;
  p = sizeof kAntiguo;
  c = Contenido{};
  c.antiguo = true;
  c.tamanio = tomar(j, p, 8);
  const uint64_t cuantos = tomar(j, p, 4);
  for (uint64_t i = 0; i < cuantos; ++i) {
    if (fin - p < 12) return false;
    Bytes b;
    b.posicion = tomar(j, p, 8);
    const uint64_t largo = tomar(j, p, 4);
    if (fin - p < largo) return false;
    b.datos.assign(j.substr(p, static_cast<size_t>(largo)));
    p += static_cast<size_t>(largo);
    c.anteriores.push_back(std::move(b));
  }
  return p == fin;
}

std::string leer_archivo(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  if (!in) throw std::system_error(std::make_error_code(std::errc::io_error), "open " + plataforma::texto_utf8(p));
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

[[noreturn]] void rechazar(const fs::path& tabla, const std::string& motivo) {
  const fs::path aparte = ruta_rechazado(tabla);
  std::string donde;
  try {
    plataforma::renombrar(ruta(tabla), aparte);
    donde = texto::latin1("; se apartó como ") + nombre_de(aparte);
  } catch (const std::system_error& x) {
    donde = "; no se pudo apartar: " + plataforma::describir(x);
  }
  throw TablaDaniada("La tabla " + nombre_de(tabla) + texto::latin1(" está dañada: su diario de cambios ") +
                     texto::latin1(motivo) + donde + ".");
}

// Whether every piece of every range of the table as found holds the old
// bytes or the new ones.
bool piezas_conocidas(const Contenido& c, const char* datos) {
  size_t k = 0;
  for (const auto& b : c.anteriores) {
    bool bien = true;
    piezas(b.posicion, b.datos.size(), [&](size_t a, size_t z) {
      const std::string_view hoy(datos + b.posicion + a, z - a);
      if (k >= c.sumas_nuevas.size()) bien = false;
      else if (hoy != std::string_view(b.datos).substr(a, z - a) && suma(hoy) != c.sumas_nuevas[k]) bien = false;
      ++k;
    });
    if (!bien) return false;
  }
  return true;
}

// The count (bytes 4 to 7 of the header) that the old bytes of an earlier
// version's journal put back, when they do.
bool cuenta_restituida(const Contenido& c, uint32_t& cuenta) {
  for (const auto& b : c.anteriores) {
    if (b.posicion <= 4 && b.posicion + b.datos.size() >= 8) {
      size_t p = static_cast<size_t>(4 - b.posicion);
      cuenta = static_cast<uint32_t>(tomar(b.datos, p, 4));
      return true;
    }
  }
  return false;
}

}  // namespace

fs::path ruta(const fs::path& tabla) {
  fs::path p = tabla;
  p.replace_extension(".jnl");
  return p;
}

fs::path ruta_rechazado(const fs::path& tabla) {
  fs::path p = ruta(tabla);
  p += ".rechazado";
  return p;
}

Identidad identidad_de(const fs::path& tabla, std::string_view cab) {
  Identidad i;
  i.nombre = plataforma::texto_utf8(tabla.filename());
  if (cab.size() >= 32) {
    const size_t largo = std::min(cab.size(), static_cast<size_t>(static_cast<unsigned char>(cab[8]) |
                                                                  (static_cast<unsigned char>(cab[9]) << 8)));
    // The version and the lengths, then the field descriptors (not the date and count).
    i.estructura = suma(cab.substr(32, largo > 32 ? largo - 32 : 0), suma(cab.substr(8, 4), suma(cab.substr(0, 1))));
  }
  return i;
}

namespace {
std::string cabecera_de(char estado, Tipo tipo, const Identidad& de, uint64_t tamanio, uint64_t tamanio_nuevo,
                        uint32_t registros) {
  std::string j(kMarca, sizeof kMarca);
  j.push_back(estado);
  j.push_back(static_cast<char>(tipo));
  poner(j, 0, 4);  // the length, set at the end
  poner(j, de.nombre.size(), 2);
  j += de.nombre.substr(0, 0xFFFF);
  poner(j, de.estructura, 8);
  poner(j, tamanio, 8);
  poner(j, tamanio_nuevo, 8);
  poner(j, registros, 4);
  return j;
}

std::string cerrar(std::string j) {
  const uint64_t largo = j.size() + 8;
  for (int i = 0; i < 4; ++i) j[10 + i] = static_cast<char>((largo >> (8 * i)) & 0xFF);
  poner(j, suma_propia(j, j.size()), 8);
  return j;
}
}  // namespace

std::string formar_cambio(const Identidad& de, uint64_t tamanio, uint64_t tamanio_nuevo,
                          const std::vector<Bytes>& anteriores, const std::vector<Bytes>& nuevos) {
  std::string j = cabecera_de(kValido, Tipo::Cambio, de, tamanio, tamanio_nuevo, 0);
  poner(j, anteriores.size(), 4);
  for (const auto& b : anteriores) {
    poner(j, b.posicion, 8);
    poner(j, b.datos.size(), 4);
    j += b.datos;
  }
  for (size_t i = 0; i < anteriores.size(); ++i) {
    const Bytes& b = anteriores[i];
    const std::string_view nuevo = nuevos[i].datos;
    piezas(b.posicion, b.datos.size(), [&](size_t a, size_t z) { poner(j, suma(nuevo.substr(a, z - a)), 8); });
  }
  return cerrar(std::move(j));
}

std::string formar_alta(const Identidad& de, uint64_t tamanio, uint32_t registros) {
  std::string j = cabecera_de(kValido, Tipo::Alta, de, tamanio, tamanio, registros);
  poner(j, 0, 4);
  return cerrar(std::move(j));
}

std::string formar_antiguo(uint64_t tamanio, const std::vector<Bytes>& anteriores) {
  std::string j(kAntiguo, sizeof kAntiguo);
  poner(j, tamanio, 8);
  poner(j, anteriores.size(), 4);
  for (const auto& b : anteriores) {
    poner(j, b.posicion, 8);
    poner(j, b.datos.size(), 4);
    j += b.datos;
  }
  poner(j, suma(j), 8);
  return j;
}

bool leer(std::string_view j, Contenido& c) {
  if (j.size() >= sizeof kAntiguo && j.compare(0, sizeof kAntiguo, std::string_view(kAntiguo, sizeof kAntiguo)) == 0)
    return leer_antiguo(j, c);
  constexpr size_t kMinimo = sizeof kMarca + 2 + 4 + 2 + 8 + 8 + 8 + 4 + 4 + 8;
  if (j.size() < kMinimo || j.compare(0, sizeof kMarca, std::string_view(kMarca, sizeof kMarca)) != 0) return false;
  size_t p = 10;
  const uint64_t largo = tomar(j, p, 4);
  if (largo < kMinimo || largo > j.size()) return false;
  j = j.substr(0, static_cast<size_t>(largo));  // what follows is left from a longer, earlier journal
  const size_t fin = j.size() - 8;
  size_t q = fin;
  if (tomar(j, q, 8) != suma_propia(j, fin)) return false;
  c = Contenido{};
  const char estado = j[kEstado];
  if (estado != kValido && estado != kInvalidado) return false;
  c.vigente = estado == kValido;
  if (j[9] != static_cast<char>(Tipo::Cambio) && j[9] != static_cast<char>(Tipo::Alta)) return false;
  c.tipo = static_cast<Tipo>(j[9]);
  const size_t nombre = static_cast<size_t>(tomar(j, p, 2));
  if (fin - p < nombre + 8 + 8 + 8 + 4 + 4) return false;
  c.de.nombre.assign(j.substr(p, nombre));
  p += nombre;
  c.de.estructura = tomar(j, p, 8);
  c.tamanio = tomar(j, p, 8);
  c.tamanio_nuevo = tomar(j, p, 8);
  c.registros = static_cast<uint32_t>(tomar(j, p, 4));
  const uint64_t cuantos = tomar(j, p, 4);
  uint64_t total_piezas = 0;
  for (uint64_t i = 0; i < cuantos; ++i) {
    if (fin - p < 12) return false;
    Bytes b;
    b.posicion = tomar(j, p, 8);
    const uint64_t n = tomar(j, p, 4);
    if (fin - p < n || b.posicion > UINT64_MAX - n) return false;
    b.datos.assign(j.substr(p, static_cast<size_t>(n)));
    p += static_cast<size_t>(n);
    total_piezas += cuantas_piezas(b.posicion, n);
    c.anteriores.push_back(std::move(b));
  }
  if ((fin - p) / 8 != total_piezas || (fin - p) % 8 != 0) return false;
  for (uint64_t i = 0; i < total_piezas; ++i) c.sumas_nuevas.push_back(tomar(j, p, 8));
  return p == fin;
}

void escribir(const fs::path& tabla, std::string_view bytes) {
  const fs::path p = ruta(tabla);
  if (plataforma::clase_de(p) == plataforma::Clase::Ninguna) {
    plataforma::crear_exclusivo(p);
    plataforma::sincronizar_carpeta(p.parent_path());
  }
  exigir_comun(p);
  plataforma::Escritura w(p, false);
  w.escribir_en(0, bytes);
  w.sincronizar();
  w.cerrar();
}

void invalidar(const fs::path& tabla, bool volcar) {
  const fs::path p = ruta(tabla);
  exigir_comun(p);
  plataforma::Escritura w(p, false);
  w.escribir_en(kEstado, std::string_view(&kInvalidado, 1));
  if (volcar) w.sincronizar();
  w.cerrar();
}

void deshacer(const fs::path& tabla, uint64_t tamanio, const std::vector<Bytes>& anteriores) {
  plataforma::Escritura w(tabla, false);
  for (const auto& b : anteriores) w.escribir_en(b.posicion, b.datos);
  if (w.tamanio() != tamanio) w.truncar(tamanio);
  w.sincronizar();
  w.cerrar();
}

AltaPendiente recuperar(const fs::path& tabla) {
  const fs::path p = ruta(tabla);
  const fs::path aparte = ruta_rechazado(tabla);
  exigir_comun(aparte);
  if (plataforma::clase_de(aparte) != plataforma::Clase::Ninguna)
    throw TablaDaniada("La tabla " + nombre_de(tabla) +
                       texto::latin1(" está dañada: tiene un diario de cambios apartado (") + nombre_de(aparte) +
                       ") que debe revisarse.");
  exigir_comun(p);
  if (plataforma::clase_de(p) == plataforma::Clase::Ninguna) return {};
  const std::string j = leer_archivo(p);
  if (j.empty()) return {};  // created, never written: the table was not touched
  Contenido c;
  if (!leer(j, c)) rechazar(tabla, "no se puede leer entero");
  if (!c.vigente) return {};
  {
    plataforma::Mapa m(tabla);
    const std::string_view t(m.datos() ? m.datos() : "", static_cast<size_t>(m.tamanio()));
    if (!c.antiguo) {
      const Identidad aqui = identidad_de(tabla, t);
      if (c.de.nombre != aqui.nombre || c.de.estructura != aqui.estructura) rechazar(tabla, "es de otra tabla");
    }
    if (c.tipo == Tipo::Alta) return {true, c.registros, c.tamanio};
    const uint64_t hoy = m.tamanio();
    bool bien = c.tamanio <= hoy;
    for (const auto& b : c.anteriores) bien = bien && b.posicion + b.datos.size() <= c.tamanio;
    if (bien && c.antiguo) {
      // No record of the state it applies to: played only when it cannot cut
      // a record that was committed, i.e. the size is as it says, or the
      // count it puts back accounts for the size it cuts to.
      uint32_t cuenta = 0;
      const uint64_t cab = t.size() >= 12
                               ? (static_cast<unsigned char>(t[8]) | (static_cast<unsigned char>(t[9]) << 8))
                               : 0;
      const uint64_t lr = t.size() >= 12
                              ? (static_cast<unsigned char>(t[10]) | (static_cast<unsigned char>(t[11]) << 8))
                              : 0;
      bien = c.tamanio == hoy || (cuenta_restituida(c, cuenta) && c.tamanio == cab + cuenta * lr + 1);
    } else if (bien) {
      bien = hoy <= c.tamanio_nuevo && piezas_conocidas(c, t.data());
    }
    if (!bien) rechazar(tabla, "no corresponde a la tabla tal como está");
  }
  deshacer(tabla, c.tamanio, c.anteriores);
  if (c.antiguo) plataforma::borrar_durable(p);
  else invalidar(tabla, true);
  return {};
}

bool vigente(const fs::path& tabla) {
  const fs::path p = ruta(tabla);
  if (plataforma::clase_de(p) != plataforma::Clase::Comun) return false;
  Contenido c;
  return leer(leer_archivo(p), c) && c.vigente && c.tipo == Tipo::Cambio;
}

void borrar(const fs::path& tabla) { plataforma::borrar_durable(ruta(tabla)); }

}  // namespace quelvara::tabla::diario
