#include "core/tabla/claves.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <exception>
#include <system_error>
#include <thread>
#include <vector>

#include "core/comun/paralelo.h"
#include "core/comun/texto.h"
#include "core/tabla/tabla.h"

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
        if (largo > p.ancho)
          std::memset(d, '*', static_cast<size_t>(p.ancho));  // does not fit, as STR() shows it
        else
          std::memcpy(d, buf, static_cast<size_t>(p.ancho));
        d += p.ancho;
        break;
      }
    }
  }
  std::memset(d, ' ', static_cast<size_t>(destino + ancho_ - d));
}

namespace {


constexpr size_t kParaHilos = 100000;  // records from which a sort runs on several threads

unsigned hilos_de_orden(size_t m) {
  if (m < kParaHilos) return 1;
  return paralelo::hilos(8);
}

}  // namespace

std::vector<uint32_t> ordenar(const char* base, size_t largo_registro, const Expresion& x, uint32_t desde,
                              uint32_t hasta) {
  std::vector<uint32_t> r;
  if (hasta < desde) return r;
  const size_t m = hasta - desde + 1;
  const size_t kw = x.ancho();
  // Whole keys are kept only when they are longer than the prefixes.
  std::vector<char> claves(kw > 16 ? m * kw : 0);
  // The first 16 key bytes as two big-endian numbers settle most comparisons
  // without touching the key buffer.
  struct Item {
    uint64_t alto, bajo;
    uint32_t i;
  };
  std::vector<Item> items(m);
  const char* cl = claves.data();
  const size_t resto = kw > 16 ? kw - 16 : 0;
  // A total order (equal keys by position), so that stretches sorted apart
  // and merged give exactly what one sort gives.
  auto menor = [cl, kw, resto](const Item& a, const Item& b) {
    if (a.alto != b.alto) return a.alto < b.alto;
    if (a.bajo != b.bajo) return a.bajo < b.bajo;
    if (resto) {
      int c = std::memcmp(cl + a.i * kw + 16, cl + b.i * kw + 16, resto);
      if (c != 0) return c < 0;
    }
    return a.i < b.i;
  };
  // Stretches of the records: their keys taken and sorted, each on a thread.
  const unsigned h = hilos_de_orden(m);
  std::vector<size_t> limites(h + 1);
  for (unsigned k = 0; k <= h; ++k) limites[k] = m * k / h;
  paralelo::en_hilos(h, [&](unsigned k) {
    std::vector<char> una(kw);
    for (size_t i = limites[k]; i < limites[k + 1]; ++i) {
      char* c = kw > 16 ? &claves[i * kw] : una.data();
      x.clave(base + (desde - 1 + i) * largo_registro, c);
      uint64_t p[2] = {0, 0};
      for (size_t b = 0; b < 16; ++b)
        p[b / 8] = (p[b / 8] << 8) | static_cast<unsigned char>(b < kw ? c[b] : ' ');
      items[i] = {p[0], p[1], static_cast<uint32_t>(i)};
    }
    // A stretch already in key order (records appended in that order) is
    // left as it is: under a total order there is only one sorted sequence.
    const auto ini = items.begin() + static_cast<std::ptrdiff_t>(limites[k]);
    const auto fin = items.begin() + static_cast<std::ptrdiff_t>(limites[k + 1]);
    if (!std::is_sorted(ini, fin, menor)) std::sort(ini, fin, menor);
  });
  // Stretches that follow each other in order need no merging.
  bool en_orden = true;
  for (size_t j = 1; en_orden && j + 1 < limites.size(); ++j)
    if (limites[j] > 0 && limites[j] < m) en_orden = menor(items[limites[j] - 1], items[limites[j]]);
  // Sorted stretches merged two by two until one is left.
  if (!en_orden && limites.size() > 2) {
    std::vector<Item> otro(m);
    while (limites.size() > 2) {
      const unsigned pares = static_cast<unsigned>((limites.size() - 1) / 2);
      const bool suelto = (limites.size() - 1) % 2 != 0;
      paralelo::en_hilos(pares + (suelto ? 1 : 0), [&](unsigned k) {
        auto ini = [&](size_t j) { return items.begin() + static_cast<std::ptrdiff_t>(limites[j]); };
        auto dst = otro.begin() + static_cast<std::ptrdiff_t>(limites[2 * k]);
        if (k < pares)
          std::merge(ini(2 * k), ini(2 * k + 1), ini(2 * k + 1), ini(2 * k + 2), dst, menor);
        else
          std::copy(ini(2 * k), ini(2 * k + 1), dst);
      });
      items.swap(otro);
      std::vector<size_t> nuevos;
      for (size_t j = 0; j < limites.size(); j += 2) nuevos.push_back(limites[j]);
      if (nuevos.back() != m) nuevos.push_back(m);
      limites.swap(nuevos);
    }
  }
  r.resize(m);
  for (size_t i = 0; i < m; ++i) r[i] = desde + items[i].i;
  return r;
}

}  // namespace quelvara::tabla
