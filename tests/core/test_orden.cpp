// The sort of records by a tag's key against a plain stable sort of the key
// texts: the passes by bytes, the comparisons, on one thread and several.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "apoyo/entorno.h"
#include "core/tabla/claves.h"

using namespace quelvara;
using namespace quelvara::tabla;

namespace {

// Fields of several widths; the expressions below give keys of 1 to 24
// bytes, plain fields and computed parts.
Estructura disposicion() {
  return {{C("a", 1), C("b", 3), C("c", 4), C("d", 8), C("e", 9), C("f", 20), N("n", 6)}, {}};
}

const std::vector<const char*> kExpresiones = {
    "a", "b", "d", "e", "d+c", "e+b", "e+c", "e+b+c", "e+d", "f+c", "ALLTRIM(c)+b", "STR(n,4)+a", "b+ALLTRIM(e)"};

enum class Contenido { PocosValores, TodosIguales, Ordenado, Invertido, CasiOrdenado, BytesAltos, OrdenadoBytesAltos };

struct Registros {
  size_t largo;
  std::vector<char> bytes;
};

// m records whose fields are filled from an alphabet chosen by the content;
// the ordered contents put the records in key order of `orden` first.
Registros generar(const Estructura& e, size_t m, Contenido contenido, const Expresion& orden, unsigned semilla) {
  const size_t lr = static_cast<size_t>(e.ancho_registro());
  Registros r{lr, std::vector<char>(m * lr, ' ')};
  std::mt19937 azar(semilla);
  const std::string pocos = "AB ";
  const std::string altos = std::string(
                                " \x80\xe9\xff"
                                "0Az") +
                            '\0';
  for (size_t i = 0; i < m; ++i) {
    char* reg = &r.bytes[i * lr];
    for (size_t f = 0; f < e.campos.size(); ++f) {
      char* v = reg + e.desplazamiento(static_cast<int>(f));
      const int ancho = e.campos[f].ancho;
      if (e.campos[f].tipo == Tipo::Numerico) {
        const std::string n = std::to_string(azar() % (contenido == Contenido::TodosIguales ? 1 : 200000));
        std::memcpy(v + ancho - static_cast<int>(n.size()), n.data(), n.size());
        continue;
      }
      for (int j = 0; j < ancho; ++j) {
        if (contenido == Contenido::TodosIguales) v[j] = 'Q';
        else if (contenido == Contenido::BytesAltos || contenido == Contenido::OrdenadoBytesAltos)
          v[j] = altos[azar() % altos.size()];
        else v[j] = pocos[azar() % pocos.size()];
      }
    }
  }
  if (contenido == Contenido::Ordenado || contenido == Contenido::Invertido || contenido == Contenido::CasiOrdenado ||
      contenido == Contenido::OrdenadoBytesAltos) {
    const size_t kw = orden.ancho();
    std::vector<std::string> claves(m, std::string(kw, ' '));
    for (size_t i = 0; i < m; ++i) orden.clave(&r.bytes[i * lr], claves[i].data());
    std::vector<size_t> p(m);
    for (size_t i = 0; i < m; ++i) p[i] = i;
    std::stable_sort(p.begin(), p.end(), [&](size_t a, size_t b) { return claves[a] < claves[b]; });
    if (contenido == Contenido::Invertido) std::reverse(p.begin(), p.end());
    if (contenido == Contenido::CasiOrdenado && m > 2) std::swap(p[m / 3], p[m - 2]);
    std::vector<char> otro(r.bytes.size());
    for (size_t i = 0; i < m; ++i) std::memcpy(&otro[i * lr], &r.bytes[p[i] * lr], lr);
    r.bytes.swap(otro);
  }
  return r;
}

// The recnos desde..hasta in key order, equal keys in recno order.
std::vector<uint32_t> esperado(const Registros& r, const Expresion& x, uint32_t desde, uint32_t hasta) {
  const size_t kw = x.ancho();
  std::vector<char> claves((hasta + 1) * kw);
  std::vector<uint32_t> recnos;
  for (uint32_t n = desde; n <= hasta; ++n) {
    x.clave(&r.bytes[(n - 1) * r.largo], &claves[n * kw]);
    recnos.push_back(n);
  }
  std::stable_sort(recnos.begin(), recnos.end(), [&](uint32_t a, uint32_t b) {
    return std::memcmp(&claves[a * kw], &claves[b * kw], kw) < 0;  // unsigned bytes, as the key text
  });
  return recnos;
}

const char* nombre(Contenido c) {
  switch (c) {
    case Contenido::PocosValores: return "pocos valores";
    case Contenido::TodosIguales: return "todos iguales";
    case Contenido::Ordenado: return "ordenado";
    case Contenido::Invertido: return "invertido";
    case Contenido::CasiOrdenado: return "casi ordenado";
    case Contenido::BytesAltos: return "bytes altos y blancos";
    case Contenido::OrdenadoBytesAltos: return "ordenado, bytes altos y blancos";
  }
  return "";
}

void comparar(const std::vector<const char*>& expresiones, const std::vector<size_t>& tamanios,
              const std::vector<Contenido>& contenidos, const std::vector<const char*>& hilos) {
  const Estructura e = disposicion();
  for (const char* texto : expresiones) {
    const Expresion x(texto, e);
    for (const size_t m : tamanios)
      for (const Contenido c : contenidos) {
        const Registros r = generar(e, m, c, x, static_cast<unsigned>(m) + 31 * static_cast<unsigned>(c));
        const uint32_t hasta = static_cast<uint32_t>(m);
        // The whole table and, for the smaller ones, a range that does not
        // start at record 1.
        for (const uint32_t desde : {1u, hasta > 10 && hasta < kOrdenEnHilos ? 5u : 1u}) {
          const std::vector<uint32_t> bien = esperado(r, x, desde, hasta);
          for (const char* h : hilos) {
            prueba::fijar_variable("QUELVARA_HILOS", h);
            ASSERT_EQ(ordenar(r.bytes.data(), r.largo, x, desde, hasta), bien)
                << texto << " (" << x.ancho() << " bytes), " << m << " registros desde " << desde << ", " << nombre(c)
                << ", " << h << " hilos";
          }
        }
      }
  }
  prueba::quitar_variable("QUELVARA_HILOS");
}

const std::vector<Contenido> kTodos = {Contenido::PocosValores,      Contenido::TodosIguales, Contenido::Ordenado,
                                       Contenido::Invertido,         Contenido::CasiOrdenado, Contenido::BytesAltos,
                                       Contenido::OrdenadoBytesAltos};

}  // namespace

// Few records and sizes around the one from which keys go by bytes.
TEST(OrdenPorClave, ComoUnOrdenEstableDeLasClaves) {
  comparar(kExpresiones, {1, 2, 3, 17, kOrdenPorBytes - 1, kOrdenPorBytes, kOrdenPorBytes + 1}, kTodos, {"1"});
}

// Around the size from which the sort runs on threads: stretches sorted and
// counted apart give the same order on 1, 2 and many threads.
TEST(OrdenPorClave, EnVariosHilosComoEnUno) {
  // Keys of 9 and 16 bytes by bytes, of 24 by comparisons, one computed.
  comparar({"e", "e+b+c", "f+c", "ALLTRIM(c)+b"}, {kOrdenEnHilos - 1, kOrdenEnHilos + 3},
           {Contenido::PocosValores, Contenido::Invertido, Contenido::CasiOrdenado, Contenido::BytesAltos},
           {"1", "2", "7"});
}
