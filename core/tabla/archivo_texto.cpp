// Fixed-width text files: a table written out, a file read in.
#include <algorithm>
#include <cstring>
#include <fstream>

#include "core/comun/texto.h"
#include "core/tabla/interno.h"

namespace quelvara::tabla {

namespace fs = std::filesystem;

void Tabla::copiar_a_texto(const fs::path& destino, const Filtro& filtro) const {
  const Impl& d = *d_;
  const std::vector<uint32_t> recs = recorrido(filtro);
  try {
    plataforma::escribir_atomico(destino, [&](plataforma::Escritura& w) {
      std::string bufer;
      bufer.reserve(kBloque + d.largo_registro + 2);
      for (uint32_t r : recs) {
        bufer.append(d.registro(r) + 1, d.largo_registro - 1);
        bufer.append("\r\n");
        if (bufer.size() >= kBloque) {
          w.escribir(bufer);
          bufer.clear();
        }
      }
      w.escribir(bufer);
    });
  } catch (const std::system_error& x) {
    fallo_disco(x, "escribir el archivo " + texto::latin1(destino.filename().string()));
  }
}

namespace {

// The first CR or LF in [p, fin), nullptr when none. Lines are looked for
// near their expected length first, so that a file without any LF is not
// searched to its end once per line.
const char* fin_de_linea(const char* p, const char* fin, size_t cerca) {
  const size_t tramo = std::min(static_cast<size_t>(fin - p), cerca);
  const char* lf = static_cast<const char*>(std::memchr(p, '\n', tramo));
  const char* cr = static_cast<const char*>(std::memchr(p, '\r', lf ? static_cast<size_t>(lf - p) : tramo));
  if (cr) return cr;
  if (lf) return lf;
  for (const char* q = p + tramo; q < fin; ++q)
    if (*q == '\n' || *q == '\r') return q;
  return nullptr;
}

}  // namespace

uint32_t Tabla::agregar_desde_texto(const fs::path& origen,
                                    const std::function<bool(std::string_view linea)>& admitir) {
  const Impl& d = *d_;
  std::ifstream in(origen, std::ios::binary);
  if (!in) throw ErrorTabla("No se puede leer el archivo " + texto::latin1(origen.string()) + ".");
  const size_t ancho = d.largo_registro - 1;
  Lote lote(*this);
  if (!d.persistente()) {
    // Lines of full width take about as many bytes as their records: room
    // for them at once, rather than a buffer grown (and copied) by doubling.
    std::error_code ec;
    const auto largo = fs::file_size(origen, ec);
    if (!ec) d_->memoria.reserve(d.memoria.size() + static_cast<size_t>(largo) + d.largo_registro);
  }
  // One line: its record columns (cut to the width) go through `admitir`,
  // and blank-padded into the table.
  std::string linea;
  linea.reserve(ancho);
  auto una = [&](std::string_view columnas) {
    columnas = columnas.substr(0, std::min(columnas.size(), ancho));
    if (admitir && !admitir(columnas)) return;
    if (columnas.size() == ancho) {
      lote.agregar_crudo(columnas);
    } else {
      linea.assign(columnas);
      linea.resize(ancho, ' ');
      lote.agregar_crudo(linea);
    }
  };
  // A line that crosses the end of a read chunk is gathered here (its
  // record columns only); `en_curso` tells that one has begun.
  std::string partida;
  partida.reserve(ancho);
  bool en_curso = false;
  bool saltar_lf = false;  // the chunk before ended in a CR: an LF first is its pair
  std::vector<char> bufer(kBloque);
  while (in) {
    in.read(bufer.data(), static_cast<std::streamsize>(bufer.size()));
    const size_t leidos = static_cast<size_t>(in.gcount());
    if (leidos == 0) break;
    const char* p = bufer.data();
    const char* fin = p + leidos;
    if (saltar_lf && *p == '\n') ++p;
    saltar_lf = false;
    while (p < fin) {
      const char* e = fin_de_linea(p, fin, ancho + 2);
      if (!e) {
        // The line goes on in the next chunk.
        partida.append(p, std::min(static_cast<size_t>(fin - p), ancho - std::min(ancho, partida.size())));
        en_curso = true;
        break;
      }
      if (en_curso) {
        partida.append(p, std::min(static_cast<size_t>(e - p), ancho - std::min(ancho, partida.size())));
        una(partida);
        partida.clear();
        en_curso = false;
      } else {
        una(std::string_view(p, static_cast<size_t>(e - p)));
      }
      // A line ends at LF, at CR LF, or at a CR not followed by LF.
      p = e + 1;
      if (*e == '\r') {
        if (p < fin) {
          if (*p == '\n') ++p;
        } else {
          saltar_lf = true;
        }
      }
    }
  }
  if (in.bad()) throw ErrorTabla("No se puede leer el archivo " + texto::latin1(origen.string()) + ".");
  if (en_curso && !partida.empty()) una(partida);
  uint32_t n = lote.cantidad();
  lote.confirmar();
  return n;
}

}  // namespace quelvara::tabla
