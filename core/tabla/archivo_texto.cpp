// Fixed-width text files: a table written out, a file read in.
#include <algorithm>
#include <cstring>
#include <fstream>
#include <memory>
#include <optional>

#include "core/comun/texto.h"
#include "platform/rutas.h"
#include "core/tabla/interno.h"
#include "platform/paralelo.h"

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
    fallo_disco(x, "escribir el archivo " + texto::latin1(plataforma::texto_utf8(destino.filename())));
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

// The first line start at or after `a` in [datos, datos + n) (n when none):
// a line begins at 0, after an LF, and after a CR not followed by an LF.
size_t inicio_de_linea(const char* datos, size_t n, size_t a) {
  if (a == 0 || a >= n) return std::min(a, n);
  if (datos[a - 1] == '\n' || (datos[a - 1] == '\r' && datos[a] != '\n')) return a;
  const char* e = datos[a - 1] == '\r' ? datos + a : fin_de_linea(datos + a, datos + n, n - a);
  if (!e) return n;
  const size_t s = static_cast<size_t>(e - datos) + 1;
  return (*e == '\r' && s < n && datos[s] == '\n') ? s + 1 : s;
}

// Calls una(columnas) for each line that starts in [desde, hasta) (line
// starts, as inicio_de_linea gives them), with the line's record columns: the
// line end removed, cut to `ancho`. A line may end past `hasta`.
template <class F>
void lineas_de(const char* datos, size_t n, size_t desde, size_t hasta, size_t ancho, const F& una) {
  const char* fin = datos + n;
  const char* p = datos + desde;
  const char* tope = datos + hasta;
  while (p < tope) {
    const char* e = fin_de_linea(p, fin, ancho + 2);
    const char* cierre = e ? e : fin;
    una(std::string_view(p, std::min(static_cast<size_t>(cierre - p), ancho)));
    if (!e) break;
    p = e + 1;
    if (*e == '\r' && p < fin && *p == '\n') ++p;
  }
}

// The bytes from one line's start to the next in a file whose lines all
// take exactly `ancho` bytes and end alike, CR LF or LF, as the first line
// does; nothing when the first line is not so.
std::optional<size_t> paso_fijo(const char* datos, size_t n, size_t ancho) {
  if (n < ancho + 1 || std::memchr(datos, '\n', ancho) || std::memchr(datos, '\r', ancho)) return std::nullopt;
  if (datos[ancho] == '\n') return ancho + 1;
  if (n >= ancho + 2 && datos[ancho] == '\r' && datos[ancho + 1] == '\n') return ancho + 2;
  return std::nullopt;
}

// Whether the line at `l` is one of such a file: `ancho` bytes without a
// line end among them, then the same end as the first line.
inline bool linea_fija(const char* l, size_t ancho, size_t paso) {
  if (std::memchr(l, '\n', ancho) || std::memchr(l, '\r', ancho)) return false;
  return paso == ancho + 1 ? l[ancho] == '\n' : l[ancho] == '\r' && l[ancho + 1] == '\n';
}

// From this size a work table's file is read on several threads, in parts
// of kParte bytes, each let go once read, so that the mapped file does not
// stay resident beside the table.
constexpr uint64_t kParaHilos = 8u << 20;
constexpr size_t kParte = 4u << 20;

}  // namespace

uint32_t Tabla::agregar_desde_texto(const fs::path& origen, const std::function<bool(std::string_view linea)>& admitir,
                                    size_t parte) {
  const Impl& d = *d_;
  if (!d.persistente() && d.largo_registro > 1) {
    std::error_code ec;
    const auto largo = fs::file_size(origen, ec);
    const unsigned hilos = paralelo::hilos(16);
    if (!ec && (parte > 0 || (hilos > 1 && largo >= kParaHilos))) {
      std::unique_ptr<plataforma::Mapa> mapa;
      try {
        mapa = std::make_unique<plataforma::Mapa>(origen);
      } catch (const std::system_error&) {
        // Not mappable (a device, a pipe): read below as a stream.
      }
      if (mapa) {
        // The file cut into parts that find their own lines: a first pass
        // counts each part's records, which places every part's first record,
        // and a second writes them into room reserved for all, the parts
        // shared among the threads, every byte of each record: the blank
        // deletion mark, the line, blanks after a short line.
        const char* datos = mapa->datos();
        const size_t n = static_cast<size_t>(mapa->tamanio());
        if (parte == 0) parte = kParte;
        const size_t partes = std::max<size_t>(1, (n + parte - 1) / parte);
        const size_t lr = d.largo_registro, ancho = lr - 1;
        std::vector<size_t> inicio(partes + 1);
        for (size_t k = 0; k <= partes; ++k) inicio[k] = inicio_de_linea(datos, n, std::min(n, k * parte));
        const unsigned cuantos = static_cast<unsigned>(std::min<size_t>(hilos, partes));
        auto por_hilo = [&](const auto& hacer) {
          paralelo::en_hilos(cuantos, [&](unsigned h) {
            for (size_t k = paralelo::corte(partes, h, cuantos); k < paralelo::corte(partes, h + 1, cuantos); ++k)
              hacer(k);
          });
        };
        // The usual batch file has lines of exactly the record's width, all
        // ended alike: each record's place is then its line's offset over
        // the line's length, and one pass reads and places every record.
        // When any line (or a part's first) breaks the pattern, or the
        // filter refuses one, the batch is discarded and the two passes
        // below read the file.
        const std::optional<size_t> paso = paso_fijo(datos, n, ancho);
        if (paso && n % *paso == 0 && n / *paso <= UINT32_MAX) {
          const uint32_t total = static_cast<uint32_t>(n / *paso);
          // What finding the parts' first lines mapped goes before the room
          // is taken (a file cached in large pages maps a large page for
          // each), so that the file's pages and the table's are not resident
          // together.
          mapa->soltar(0, n);
          Lote lote(*this);
          lote.reservar(total, false);
          char* base = d_->memoria.data() + d.memoria.size() - static_cast<size_t>(total) * lr;
          std::vector<char> regular(partes, 1);
          por_hilo([&](size_t k) {
            if (inicio[k] % *paso != 0) {
              regular[k] = 0;
              return;
            }
            PaginasPorDelante paginas(base + inicio[k] / *paso * lr, base + inicio[k + 1] / *paso * lr);
            for (size_t p = inicio[k]; p < inicio[k + 1]; p += *paso) {
              const char* l = datos + p;
              if (!linea_fija(l, ancho, *paso) || (admitir && !admitir(std::string_view(l, ancho)))) {
                regular[k] = 0;
                return;
              }
              char* r = base + p / *paso * lr;
              paginas.antes_de(r + lr);
              r[0] = ' ';
              std::memcpy(r + 1, l, ancho);
            }
            mapa->soltar(inicio[k], inicio[k + 1] - inicio[k]);
          });
          if (std::all_of(regular.begin(), regular.end(), [](char c) { return c != 0; })) {
            lote.confirmar();
            return total;
          }
        }
        Lote lote(*this);
        std::vector<uint64_t> primero(partes + 1, 0);  // batch position of each part's first record
        por_hilo([&](size_t k) {
          uint64_t c = 0;
          lineas_de(datos, n, inicio[k], inicio[k + 1], ancho,
                    [&](std::string_view l) { c += !admitir || admitir(l); });
          primero[k + 1] = c;
          mapa->soltar(inicio[k], inicio[k + 1] - inicio[k]);
        });
        for (size_t k = 0; k < partes; ++k) primero[k + 1] += primero[k];
        if (primero[partes] > UINT32_MAX) throw ErrorTabla("Demasiados registros para la tabla.");
        const uint32_t total = static_cast<uint32_t>(primero[partes]);
        lote.reservar(total, false);
        char* base = d_->memoria.data() + d.memoria.size() - static_cast<size_t>(total) * lr;
        por_hilo([&](size_t k) {
          char* r = base + primero[k] * lr;
          PaginasPorDelante paginas(r, base + primero[k + 1] * lr);
          lineas_de(datos, n, inicio[k], inicio[k + 1], ancho, [&](std::string_view l) {
            if (admitir && !admitir(l)) return;
            paginas.antes_de(r + lr);
            r[0] = ' ';
            std::memcpy(r + 1, l.data(), l.size());
            std::memset(r + 1 + l.size(), ' ', ancho - l.size());
            r += lr;
          });
          mapa->soltar(inicio[k], inicio[k + 1] - inicio[k]);
        });
        lote.confirmar();
        return total;
      }
    }
  }
  std::ifstream in(origen, std::ios::binary);
  if (!in) throw ErrorTabla("No se puede leer el archivo " + texto::latin1(plataforma::texto_utf8(origen)) + ".");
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
  if (in.bad()) throw ErrorTabla("No se puede leer el archivo " + texto::latin1(plataforma::texto_utf8(origen)) + ".");
  if (en_curso && !partida.empty()) una(partida);
  uint32_t n = lote.cantidad();
  lote.confirmar();
  return n;
}

}  // namespace quelvara::tabla
