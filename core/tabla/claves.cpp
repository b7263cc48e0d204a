#include "core/tabla/claves.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <exception>
#include <system_error>
#include <thread>
#include <vector>

#include "core/comun/memoria.h"
#include "core/comun/texto.h"
#include "core/tabla/tabla.h"
#include "platform/paralelo.h"

namespace quelvara::tabla {

namespace {

std::string mayus(std::string_view s) {
  std::string r(s);
  for (char& c : r)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return r;
}

int campo_de(std::string_view nombre, const Estructura& e, std::string_view expr) {
  int i = e.posicion(texto::recortar(nombre));
  if (i < 0) throw ErrorTabla("Campo desconocido en la clave: " + std::string(expr));
  return i;
}

}  // namespace

Expresion::Expresion(std::string_view expr, const Estructura& e) {
  size_t inicio = 0;
  while (inicio <= expr.size()) {
    size_t fin = expr.find('+', inicio);
    if (fin == std::string_view::npos) fin = expr.size();
    std::string_view parte = texto::recortar(expr.substr(inicio, fin - inicio));
    if (parte.empty()) throw ErrorTabla("Clave de orden no admitida: " + std::string(expr));
    Parte p{};
    size_t abre = parte.find('(');
    if (abre == std::string_view::npos) {
      int i = campo_de(parte, e, expr);
      p = {Clase::Campo, e.desplazamiento(i), e.campos[i].ancho, e.campos[i].ancho};
    } else {
      if (parte.back() != ')') throw ErrorTabla("Clave de orden no admitida: " + std::string(expr));
      std::string funcion = mayus(texto::recortar(parte.substr(0, abre)));
      std::string_view args = parte.substr(abre + 1, parte.size() - abre - 2);
      if (funcion == "ALLTRIM") {
        int i = campo_de(args, e, expr);
        p = {Clase::Recortado, e.desplazamiento(i), e.campos[i].ancho, e.campos[i].ancho};
      } else if (funcion == "STR") {
        size_t coma = args.find(',');
        if (coma == std::string_view::npos) throw ErrorTabla("Clave de orden no admitida: " + std::string(expr));
        int i = campo_de(args.substr(0, coma), e, expr);
        std::string_view w = texto::recortar(args.substr(coma + 1));
        long long ancho = texto::valor_numerico(w);
        if (w.empty() || ancho < 1 || ancho > 30) throw ErrorTabla("Clave de orden no admitida: " + std::string(expr));
        p = {Clase::Numero, e.desplazamiento(i), e.campos[i].ancho, static_cast<int>(ancho)};
      } else {
        throw ErrorTabla("Clave de orden no admitida: " + std::string(expr));
      }
    }
    partes_.push_back(p);
    ancho_ += static_cast<size_t>(p.ancho);
    inicio = fin + 1;
  }
  // Fields next to each other in the record, in key order, make one run.
  if (std::all_of(partes_.begin(), partes_.end(), [](const Parte& p) { return p.clase == Clase::Campo; }))
    for (const Parte& p : partes_) {
      if (!tramos_.empty() && tramos_.back().desplazamiento + tramos_.back().ancho == p.desplazamiento)
        tramos_.back().ancho += p.ancho;
      else tramos_.push_back({p.desplazamiento, p.ancho});
    }
}

void Expresion::clave(const char* registro, char* destino) const {
  char* d = destino;
  for (const Parte& p : partes_) {
    const char* f = registro + p.desplazamiento;
    switch (p.clase) {
      case Clase::Campo:
        std::memcpy(d, f, static_cast<size_t>(p.ancho));
        d += p.ancho;
        break;
      case Clase::Recortado: {
        std::string_view v = texto::recortar(std::string_view(f, static_cast<size_t>(p.ancho_campo)));
        std::memcpy(d, v.data(), v.size());
        d += v.size();
        break;
      }
      case Clase::Numero: {
        long long n = texto::valor_numerico(std::string_view(f, static_cast<size_t>(p.ancho_campo)));
        char buf[64];
        int largo = std::snprintf(buf, sizeof buf, "%*lld", p.ancho, n);
        if (largo > p.ancho) std::memset(d, '*', static_cast<size_t>(p.ancho));  // does not fit, as STR() shows it
        else std::memcpy(d, buf, static_cast<size_t>(p.ancho));
        d += p.ancho;
        break;
      }
    }
  }
  std::memset(d, ' ', static_cast<size_t>(destino + ancho_ - d));
}

namespace {

unsigned hilos_de_orden(size_t m) {
  if (m < kOrdenEnHilos) return 1;
  return paralelo::hilos(8);
}

// A record's place in the sort: the first key bytes as big-endian numbers
// (blank-filled), which settle most comparisons, and its position. Keys of up
// to 12 bytes fit in 16 bytes an item, up to 16 in 24.
struct Item12 {
  uint64_t alto;
  uint32_t bajo;
  uint32_t i;
};
struct Item16 {
  uint64_t alto, bajo;
  uint32_t i;
};

// Byte b (0 the first) of an item's key, b < 8 + sizeof bajo.
template <class Item>
inline unsigned byte_de(const Item& x, size_t b) {
  constexpr size_t bits_bajo = sizeof(x.bajo) * 8;
  if (b < 8) return static_cast<unsigned>(x.alto >> (56 - 8 * b)) & 0xff;
  return static_cast<unsigned>(x.bajo >> (bits_bajo - 8 - 8 * (b - 8))) & 0xff;
}

template <class Item>
std::vector<uint32_t> ordenar_items(const char* base, size_t largo_registro, const Expresion& x, uint32_t desde,
                                    size_t m) {
  const size_t kw = x.ancho();
  constexpr size_t prefijo = 8 + sizeof(Item::bajo);
  // Keys short enough for the prefix and many records go by bytes; the rest by
  // comparisons.
  const bool por_bytes = kw <= prefijo && m >= kOrdenPorBytes;
  // Whole keys are kept only when they are longer than the prefix.
  std::vector<char> claves(kw > prefijo ? m * kw : 0);
  std::vector<Item> items(m);
  const char* cl = claves.data();
  const size_t resto = kw > prefijo ? kw - prefijo : 0;
  // A total order (equal keys by position), so that stretches sorted apart
  // and merged give exactly what one sort gives.
  auto menor = [cl, kw, resto](const Item& a, const Item& b) {
    if (a.alto != b.alto) return a.alto < b.alto;
    if (a.bajo != b.bajo) return a.bajo < b.bajo;
    if (resto) {
      int c = std::memcmp(cl + a.i * kw + prefijo, cl + b.i * kw + prefijo, resto);
      if (c != 0) return c < 0;
    }
    return a.i < b.i;
  };
  // Stretches of the records, each on a thread: their keys taken and, for the
  // passes by bytes, each key byte's values counted.
  const unsigned h = hilos_de_orden(m);
  std::vector<size_t> limites(h + 1);
  for (unsigned k = 0; k <= h; ++k) limites[k] = paralelo::corte(m, k, h);
  using Cuentas = std::vector<uint32_t>;  // [byte * 256 + value]
  std::vector<Cuentas> cuentas(por_bytes ? h : 0);
  std::vector<char> ordenado(h, 0);
  const std::vector<Expresion::Tramo>& tramos = x.tramos();
  const size_t primero = tramos.empty() ? 0 : static_cast<size_t>(tramos[0].desplazamiento);
  paralelo::en_hilos(h, [&](unsigned k) {
    // The key blank-filled to the prefix's width, so that its bytes past the
    // key's read as blanks.
    std::vector<char> una(std::max(kw, prefijo), ' ');
    if (por_bytes) cuentas[k].assign(kw * 256, 0);
    uint32_t* cu = por_bytes ? cuentas[k].data() : nullptr;
    for (size_t i = limites[k]; i < limites[k + 1]; ++i) {
      const char* registro = base + (desde - 1 + i) * largo_registro;
      // The records are far apart: the one a few ahead is asked for now.
      constexpr size_t kAdelanto = 8;
      if (i + kAdelanto < limites[k + 1]) memoria::anticipar(registro + kAdelanto * largo_registro + primero);
      char* c = kw > prefijo ? &claves[i * kw] : una.data();
      if (kw <= prefijo && !tramos.empty()) {
        // Plain fields, a run of them at a time.
        char* d = c;
        for (const Expresion::Tramo& t : tramos) {
          std::memcpy(d, registro + t.desplazamiento, static_cast<size_t>(t.ancho));
          d += t.ancho;
        }
      } else {
        x.clave(registro, c);
      }
      uint64_t alto = 0, bajo = 0;
      for (size_t b = 0; b < 8; ++b) alto = (alto << 8) | static_cast<unsigned char>(c[b]);
      for (size_t b = 8; b < prefijo; ++b) bajo = (bajo << 8) | static_cast<unsigned char>(c[b]);
      items[i].alto = alto;
      items[i].bajo = static_cast<decltype(Item::bajo)>(bajo);
      items[i].i = static_cast<uint32_t>(i);
      if (cu)
        for (size_t b = 0; b < kw; ++b) ++cu[b * 256 + static_cast<unsigned char>(c[b])];
    }
    // A stretch already in key order (records appended in that order) is
    // left as it is: under a total order there is only one sorted sequence.
    const auto ini = items.begin() + static_cast<std::ptrdiff_t>(limites[k]);
    const auto fin = items.begin() + static_cast<std::ptrdiff_t>(limites[k + 1]);
    ordenado[k] = std::is_sorted(ini, fin, menor);
    if (!ordenado[k] && !por_bytes) std::sort(ini, fin, menor);
  });
  // Stretches that follow each other in order need no merging.
  bool en_orden = !por_bytes || std::all_of(ordenado.begin(), ordenado.end(), [](char o) { return o != 0; });
  for (size_t j = 1; en_orden && j + 1 < limites.size(); ++j)
    if (limites[j] > 0 && limites[j] < m) en_orden = menor(items[limites[j] - 1], items[limites[j]]);
  if (!en_orden && por_bytes) {
    // Stable passes from the last key bytes to the first: the records of
    // equal keys stay in position order, the same total order as above. A
    // byte takes only the values it has somewhere (a digit ten, a byte of one
    // value throughout none, and is skipped), so that one pass can go by
    // several neighbouring bytes at once, as one digit of up to kCubetas
    // values.
    constexpr size_t kCubetas = 2048;
    std::vector<uint32_t> valores(kw, 0);               // distinct values of each byte
    std::vector<std::array<uint32_t, 256>> codigo(kw);  // the value's rank among them
    for (size_t b = 0; b < kw; ++b)
      for (unsigned v = 0; v < 256; ++v) {
        uint64_t n = 0;
        for (unsigned k = 0; k < h; ++k) n += cuentas[k][b * 256 + v];
        codigo[b][v] = valores[b];
        valores[b] += n != 0;
      }
    // The passes, each the bytes [desde, hasta) read as one digit (the
    // first the most significant) and its number of values.
    struct Pasada {
      size_t desde, hasta;
      size_t cubetas;
    };
    std::vector<Pasada> pasadas;
    for (size_t b = kw; b-- > 0;) {
      if (valores[b] < 2) continue;
      if (!pasadas.empty() && pasadas.back().cubetas * valores[b] <= kCubetas) {
        pasadas.back().desde = b;
        pasadas.back().cubetas *= valores[b];
      } else {
        pasadas.push_back({b, b + 1, valores[b]});
      }
    }
    std::vector<Item> otro(m);
    std::vector<uint16_t> cifras(m);  // each item's digit in the pass, taken once for counting and moving
    static_assert(kCubetas <= 65536);
    std::vector<std::vector<uint32_t>> por_cubeta(h, std::vector<uint32_t>(kCubetas));
    std::vector<std::vector<size_t>> lugar(h, std::vector<size_t>(kCubetas));
    for (const Pasada& pa : pasadas) {
      // What each byte of the pass adds to the digit: its rank times the
      // values of the bytes after it in the pass; bytes of one value add 0.
      std::vector<std::array<uint32_t, 256>> suma_de(pa.hasta - pa.desde);
      uint32_t peso = 1;
      for (size_t b = pa.hasta; b-- > pa.desde;) {
        for (unsigned v = 0; v < 256; ++v) suma_de[b - pa.desde][v] = valores[b] < 2 ? 0 : codigo[b][v] * peso;
        if (valores[b] >= 2) peso *= valores[b];
      }
      auto cifra = [&](const Item& it) {
        uint32_t c = 0;
        for (size_t b = pa.desde; b < pa.hasta; ++b) c += suma_de[b - pa.desde][byte_de(it, b)];
        return c;
      };
      paralelo::en_hilos(h, [&](unsigned k) {
        std::vector<uint32_t>& cu = por_cubeta[k];
        std::fill(cu.begin(), cu.begin() + static_cast<std::ptrdiff_t>(pa.cubetas), 0);
        for (size_t i = limites[k]; i < limites[k + 1]; ++i) {
          const uint32_t d = cifra(items[i]);
          cifras[i] = static_cast<uint16_t>(d);
          ++cu[d];
        }
      });
      size_t suma = 0;
      for (size_t v = 0; v < pa.cubetas; ++v)
        for (unsigned k = 0; k < h; ++k) {
          lugar[k][v] = suma;
          suma += por_cubeta[k][v];
        }
      // Each thread moves its own stretch; a digit's records go, stretch by
      // stretch, to consecutive places, which keeps the pass stable.
      paralelo::en_hilos(h, [&](unsigned k) {
        size_t* l = lugar[k].data();
        for (size_t i = limites[k]; i < limites[k + 1]; ++i) otro[l[cifras[i]]++] = items[i];
      });
      items.swap(otro);
    }
  } else if (!en_orden && limites.size() > 2) {
    // Sorted stretches merged two by two until one is left.
    std::vector<Item> otro(m);
    while (limites.size() > 2) {
      const unsigned pares = static_cast<unsigned>((limites.size() - 1) / 2);
      const bool suelto = (limites.size() - 1) % 2 != 0;
      paralelo::en_hilos(pares + (suelto ? 1 : 0), [&](unsigned k) {
        auto ini = [&](size_t j) { return items.begin() + static_cast<std::ptrdiff_t>(limites[j]); };
        auto dst = otro.begin() + static_cast<std::ptrdiff_t>(limites[2 * k]);
        if (k < pares) std::merge(ini(2 * k), ini(2 * k + 1), ini(2 * k + 1), ini(2 * k + 2), dst, menor);
        else std::copy(ini(2 * k), ini(2 * k + 1), dst);
      });
      items.swap(otro);
      std::vector<size_t> nuevos;
      for (size_t j = 0; j < limites.size(); j += 2) nuevos.push_back(limites[j]);
      if (nuevos.back() != m) nuevos.push_back(m);
      limites.swap(nuevos);
    }
  }
  std::vector<uint32_t> r;
  r.reserve(con_holgura(m));
  r.resize(m);
  for (size_t i = 0; i < m; ++i) r[i] = desde + items[i].i;
  return r;
}

}  // namespace

namespace {

// Whether the records desde..hasta are already in key order (appended in that
// order): one pass over the key's runs of neighbouring records, in parts on
// the sort's threads, that stops at the first pair out of order. Only for
// keys of plain fields.
bool ya_ordenados(const char* base, size_t largo_registro, const Expresion& x, uint32_t desde, uint32_t hasta) {
  const std::vector<Expresion::Tramo>& tramos = x.tramos();
  if (tramos.empty()) return false;
  const size_t pares = hasta - desde;  // record r against r + 1, desde <= r < hasta
  const unsigned h = hilos_de_orden(pares + 1);
  std::atomic<bool> desordenados{false};
  paralelo::en_hilos(h, [&](unsigned k) {
    const uint32_t r0 = desde + static_cast<uint32_t>(paralelo::corte(pares, k, h));
    const uint32_t r1 = desde + static_cast<uint32_t>(paralelo::corte(pares, k + 1, h));
    const char* a = base + static_cast<size_t>(r0 - 1) * largo_registro;
    for (uint32_t r = r0; r < r1; ++r, a += largo_registro) {
      if ((r & 4095) == 0 && desordenados.load(std::memory_order_relaxed)) return;
      const char* b = a + largo_registro;
      int c = 0;
      for (const Expresion::Tramo& t : tramos) {
        // Bytes compared as unsigned, as the sort compares keys.
        const auto* p = reinterpret_cast<const unsigned char*>(a + t.desplazamiento);
        const auto* q = reinterpret_cast<const unsigned char*>(b + t.desplazamiento);
        for (int i = 0; i < t.ancho && c == 0; ++i) c = static_cast<int>(p[i]) - static_cast<int>(q[i]);
        if (c != 0) break;
      }
      if (c > 0) {
        desordenados.store(true, std::memory_order_relaxed);
        return;
      }
    }
  });
  return !desordenados.load();
}

}  // namespace

std::vector<uint32_t> ordenar(const char* base, size_t largo_registro, const Expresion& x, uint32_t desde,
                              uint32_t hasta) {
  if (hasta < desde) return {};
  const size_t m = hasta - desde + 1;
  if (ya_ordenados(base, largo_registro, x, desde, hasta)) {
    std::vector<uint32_t> r;
    r.reserve(con_holgura(m));
    for (uint32_t rec = desde; rec <= hasta; ++rec) r.push_back(rec);
    return r;
  }
  if (x.ancho() <= 12) return ordenar_items<Item12>(base, largo_registro, x, desde, m);
  return ordenar_items<Item16>(base, largo_registro, x, desde, m);
}

}  // namespace quelvara::tabla
