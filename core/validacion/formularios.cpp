// The three forms' validation operation over a context: the rules applied by
// the shared frame, one error row per failure.
#include "core/validacion/formularios.h"

#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "core/comun/paralelo.h"
#include "core/comun/texto.h"
#include "core/datos/catalogos.h"
#include "core/datos/esquemas.h"
#include "core/validacion/campos.h"

namespace quelvara::validacion {

namespace {

constexpr size_t kAnchoMensaje = 100;

const Reglamento& reglamento(datos::Formula f) {
  switch (f) {
    case datos::Formula::F2929: return reglas_2929();
    case datos::Formula::F3055: return reglas_3055();
    case datos::Formula::F9999: return reglas_9999();
  }
  return reglas_3055();
}

}  // namespace

bool aplicar_reglas(const Contexto& c, std::vector<std::string>& r, const std::vector<std::string>& ant, Modo modo,
                    std::vector<Falla>& fallas, double* ncoef_aforo) {
  const Entorno e{c.catalogos, c.c_redhas, modo, ncoef_aforo};
  const bool ok = aplicar(reglamento(c.formula), Caso{r, ant, e}, fallas);
  limpiar_registro(c.formula, r);
  return ok;
}

bool valida(Contexto& c, Modo modo) {
  static thread_local std::vector<Falla> fallas;
  fallas.clear();
  const bool ok = aplicar_reglas(c, c.registro, c.anterior, modo, fallas, &c.ncoef_aforo);
  if (!ok) anotar(c, Caso::elemento(c.registro, 2), fallas);
  return ok;
}

void limpiar_registro(datos::Formula f, std::vector<std::string>& r) {
  // Form 9999: the description is cleaned after the rules, when it is not blank.
  if (f == datos::Formula::F9999 && r.size() >= 7 && !texto::en_blanco(r[6])) limpiar_descripcion(r[6]);
}

void anotar(const Contexto& c, std::string_view referencia, const std::vector<Falla>& fallas) {
  static thread_local std::vector<std::string> fila(4);
  for (const Falla& x : fallas) {
    fila[0].assign(datos::formulario(c.formula).codigo);
    fila[1] = std::to_string(c.nroreg);
    fila[2] = std::to_string(x.campo);
    std::string& m = fila[3];
    m.assign(*x.mensaje);
    m += "   Nro. Ref. ";
    m += referencia;
    if (m.size() > kAnchoMensaje) m.resize(kAnchoMensaje);
    c.errores.agregar(fila);
  }
}

namespace {

constexpr size_t kParaHilos = 32768;         // records from which the check runs on several threads
constexpr size_t kRegistrosAnticipados = 8;  // records asked of the memory ahead of the check

// The table visits its records in tag order, not where they lie.
inline void anticipar(const tabla::Tabla& t, uint32_t recno) {
#if defined(__GNUC__)
  const char* p = t.valor(recno, 0).data();
  const size_t bytes = static_cast<size_t>(t.estructura().ancho_registro());
  for (size_t i = 0; i < bytes; i += 64) __builtin_prefetch(p + i);
#else
  (void)t, (void)recno;
#endif
}

// The share of the order that one thread checks, and what it found.
struct Parte {
  size_t desde = 0, hasta = 0;
  std::vector<std::pair<size_t, Falla>> fallas;  // order position, failure
  bool con_coeficiente = false;                   // some record left a coefficient...
  double coeficiente = 0;                         // ...the last one this
};

void verificar_parte(const Contexto& c, const tabla::Tabla& t, const std::vector<uint32_t>& orden, Parte& x) {
  std::vector<std::string> r, ant;
  std::vector<Falla> fallas;
  if (x.desde == 0) ant = c.anterior;
  else t.leer(orden[x.desde - 1], ant);  // the previous record as read
  for (size_t i = x.desde; i < x.hasta; ++i) {
    if (i + kRegistrosAnticipados < x.hasta) anticipar(t, orden[i + kRegistrosAnticipados]);
    t.leer(orden[i], r);
    fallas.clear();
    double ncoef = std::numeric_limits<double>::quiet_NaN();
    aplicar_reglas(c, r, ant, Modo::presentacion, fallas, &ncoef);
    for (const Falla& k : fallas) x.fallas.emplace_back(i, k);
    if (!std::isnan(ncoef)) {
      x.con_coeficiente = true;
      x.coeficiente = ncoef;
    }
    r.swap(ant);
    if (c.formula == datos::Formula::F9999) t.leer(orden[i], ant);  // the description as read, not cleaned
  }
}

}  // namespace

void verificar_presentacion(Contexto& c, const tabla::Tabla& t) {
  const std::vector<uint32_t> orden = t.recorrido();
  const size_t n = orden.size();
  const unsigned hilos = paralelo::hilos(16);
  if (n < kParaHilos || hilos < 2) {
    for (size_t i = 0; i < n; ++i) {
      if (i + kRegistrosAnticipados < n) anticipar(t, orden[i + kRegistrosAnticipados]);
      const uint32_t recno = orden[i];
      t.leer(recno, c.registro);
      c.nroreg = recno;
      valida(c, Modo::presentacion);
      c.registro.swap(c.anterior);
      if (c.formula == datos::Formula::F9999) t.leer(recno, c.anterior);
    }
    return;
  }
  std::vector<Parte> partes(hilos);
  for (unsigned h = 0; h < hilos; ++h) {
    partes[h].desde = paralelo::corte(n, h, hilos);
    partes[h].hasta = paralelo::corte(n, h + 1, hilos);
  }
  paralelo::en_hilos(hilos, [&](unsigned h) { verificar_parte(c, t, orden, partes[h]); });

  // The rows in order, each with its record's number.
  std::vector<Falla> fallas;
  for (const Parte& x : partes) {
    for (size_t k = 0; k < x.fallas.size();) {
      const size_t i = x.fallas[k].first;
      fallas.clear();
      for (; k < x.fallas.size() && x.fallas[k].first == i; ++k) fallas.push_back(x.fallas[k].second);
      c.nroreg = orden[i];
      anotar(c, t.valor(orden[i], 1), fallas);
    }
    if (x.con_coeficiente) c.ncoef_aforo = x.coeficiente;
  }
  // The arrays as the loop leaves them: the last record and the one before, as read.
  c.nroreg = orden[n - 1];
  std::vector<std::string> penultimo;
  t.leer(orden[n - 2], penultimo);
  t.leer(orden[n - 1], c.anterior);
  c.registro.swap(penultimo);
}

}  // namespace quelvara::validacion
