// The journal reader on arbitrary bytes, alone and beside a table at open.
// The first byte chooses what the rest is: 0, the journal's bytes as they
// are; 1 and 2, changes (pairs of offset and value) to a journal that fits
// the table, of a change in place (the table left half changed) or of an
// append (records left past the end), their sum set right again so that the
// checks past it are reached. Opening may refuse the table as damaged, but
// must never crash or hang, and a table refused is left byte for byte as it
// was found, or as a journal that fitted it and was played restored it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

#include "core/tabla/diario.h"
#include "core/tabla/tabla.h"
#include "comun.h"

using namespace quelvara::tabla;

namespace {

std::string leer(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The table's bytes before any change: three records.
const std::string& original(const std::filesystem::path& archivo) {
  static const std::string b = [&] {
    {
      auto t = Tabla::crear(archivo, {{C("refer", 6), C("texto", 10)}, {{"refer", "refer"}}});
      for (const char* r : {"000001", "000002", "000003"}) t->agregar({r, "uno"});
    }
    return leer(archivo);
  }();
  return b;
}

// The journal's own sum, as diario.cpp forms it: every byte but the state
// (offset 8), up to the length it records.
void sumar(std::string& j) {
  if (j.size() < 22) return;
  size_t largo = 0;
  for (int i = 0; i < 4; ++i) largo |= static_cast<size_t>(static_cast<unsigned char>(j[10 + i])) << (8 * i);
  if (largo < 22 || largo > j.size()) return;
  uint64_t h = 0xcbf29ce484222325ull;
  for (size_t i = 0; i + 8 < largo; ++i) {
    if (i == 8) continue;
    h ^= static_cast<unsigned char>(j[i]);
    h *= 0x100000001b3ull;
  }
  for (int i = 0; i < 8; ++i) j[largo - 8 + i] = static_cast<char>((h >> (8 * i)) & 0xFF);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* datos, size_t largo) {
  const std::string_view entrada(reinterpret_cast<const char*>(datos), largo);
  diario::Contenido c;
  (void)diario::leer(entrada, c);  // alone

  const auto archivo = quelvara::fuzz::carpeta() / "t.dbf";
  const std::string& antes = original(archivo);
  const size_t cab = static_cast<unsigned char>(antes[8]) | (static_cast<unsigned char>(antes[9]) << 8);
  const size_t lr = 17;
  std::string tabla = antes, j;
  const int modo = entrada.empty() ? 0 : static_cast<unsigned char>(entrada[0]) % 3;
  const diario::Identidad de = diario::identidad_de(archivo, antes);
  if (modo == 0) {
    j.assign(entrada.substr(entrada.empty() ? 0 : 1));
  } else if (modo == 1) {
    tabla[cab + lr] = '*';  // record 2 marked, not committed
    j = diario::formar_cambio(de, antes.size(), antes.size(), {{cab + lr, antes.substr(cab + lr, 1)}},
                              {{cab + lr, "*"}});
  } else {
    tabla.pop_back();
    tabla += std::string(2 * lr, 'r') + "\x1A";  // two records past the count
    j = diario::formar_alta(de, antes.size(), 3);
  }
  if (modo != 0) {
    for (size_t i = 1; i + 1 < entrada.size(); i += 2)
      j[static_cast<unsigned char>(entrada[i]) % j.size()] = entrada[i + 1];
    sumar(j);
  }
  quelvara::fuzz::escribir("t.dbf", tabla);
  quelvara::fuzz::escribir("t.jnl", j);
  std::error_code ec;
  std::filesystem::remove(diario::ruta_rechazado(archivo), ec);
  try {
    auto t = Tabla::abrir(archivo);
    for (uint32_t r = 1; r <= t->total(); ++r) (void)t->valor(r, 1);
  } catch (const ErrorTabla&) {
    // Refused: the table as it was found or, when a whole journal that fits
    // it was played first (then refused for what the rollback gave back),
    // exactly the state that journal restores.
    const std::string hoy = leer(archivo);
    if (hoy != tabla) {
      diario::Contenido jugado;
      const bool aparte = std::filesystem::exists(diario::ruta_rechazado(archivo));
      if (aparte || !diario::leer(j, jugado) || jugado.tipo != diario::Tipo::Cambio) std::abort();
      std::string restaurada = tabla;
      for (const diario::Bytes& b : jugado.anteriores) {
        if (b.posicion + b.datos.size() > restaurada.size()) restaurada.resize(b.posicion + b.datos.size());
        restaurada.replace(b.posicion, b.datos.size(), b.datos);
      }
      restaurada.resize(jugado.tamanio);
      if (hoy != restaurada) std::abort();  // refused, yet touched
    }
  }
  return 0;
}
