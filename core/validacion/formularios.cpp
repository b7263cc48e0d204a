// The three forms' validation operations over the application object's record
// arrays: the rules applied by the shared frame, one error row per failure.
#include "core/validacion/formularios.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "core/comun/paralelo.h"
#include "core/app/pramel.h"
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

bool validar(pramel& oapp, datos::Formula f, std::vector<std::string>& r, const std::vector<std::string>& ant,
             char modo) {
  static thread_local std::vector<Falla> fallas;
  fallas.clear();
  const bool ok = aplicar_reglas(oapp, f, r, ant, modo, fallas);
  if (!ok) anotar(oapp, f, Contexto::elemento(r, 2), fallas);
  return ok;
}

}  // namespace

bool aplicar_reglas(pramel& oapp, datos::Formula f, std::vector<std::string>& r,
                    const std::vector<std::string>& ant, char modo, std::vector<Falla>& fallas,
                    double* ncoef_aforo) {
  Entorno e;
  e.provincias = oapp.provincias.get();
  e.aforo = oapp.aforo.get();
  e.c_redhas = oapp.c_redhas;
  e.modo = modo;
  e.ncoef_aforo = ncoef_aforo;
  const bool ok = aplicar(reglamento(f), Contexto{r, ant, e}, fallas);
  limpiar_registro(f, r);
  return ok;
}

bool aplicar_reglas(pramel& oapp, datos::Formula f, std::vector<std::string>& r,
                    const std::vector<std::string>& ant, char modo, std::vector<Falla>& fallas) {
  return aplicar_reglas(oapp, f, r, ant, modo, fallas, &oapp.ncoef_aforo);
}

void limpiar_registro(datos::Formula f, std::vector<std::string>& r) {
  // Form 9999: the description is cleaned after the rules, when it is not blank.
  if (f == datos::Formula::F9999 && r.size() >= 7 && !texto::en_blanco(r[6])) limpiar_descripcion(r[6]);
}

void anotar(pramel& oapp, datos::Formula f, std::string_view referencia, const std::vector<Falla>& fallas) {
  static thread_local std::vector<std::string> fila(4);
  for (const Falla& x : fallas) {
    fila[0].assign(datos::formulario(f).codigo);
    fila[1] = std::to_string(oapp.nroreg);
    fila[2] = std::to_string(x.campo);
    std::string& m = fila[3];
    m.assign(*x.mensaje);
    m += "   Nro. Ref. ";
    m += referencia;
    if (m.size() > kAnchoMensaje) m.resize(kAnchoMensaje);
    if (oapp.berror_lote) oapp.berror_lote->agregar(fila);
    else if (oapp.berror) oapp.berror->agregar(fila);
  }
}

namespace {

constexpr size_t kParaHilos = 32768;  // records from which the check runs on several threads
constexpr size_t kAdelanto = 8;       // records asked of the memory ahead of the check

std::vector<std::string>& registro_de(pramel& oapp, datos::Formula f) {
  switch (f) {
    case datos::Formula::F2929: return oapp.r2929;
    case datos::Formula::F3055: return oapp.r3055;
    case datos::Formula::F9999: return oapp.r9999;
  }
  return oapp.r3055;
}

std::vector<std::string>& anterior_de(pramel& oapp, datos::Formula f) {
  switch (f) {
    case datos::Formula::F2929: return oapp.r2929ant;
    case datos::Formula::F3055: return oapp.r3055ant;
    case datos::Formula::F9999: return oapp.r9999ant;
  }
  return oapp.r3055ant;
}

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

// One stretch of the order checked by one thread.
struct TramoP {
  size_t desde = 0, hasta = 0;
  std::vector<std::pair<size_t, Falla>> fallas;  // order position, failure
  bool con_coeficiente = false;                   // some record left a coefficient...
  double coeficiente = 0;                         // ...the last one this
  std::exception_ptr error;
};

void verificar_tramo(pramel& oapp, datos::Formula f, const tabla::Tabla& t, const std::vector<uint32_t>& orden,
                     const std::vector<std::string>& inicial, TramoP& x) {
  try {
    std::vector<std::string> r, ant;
    std::vector<Falla> fallas;
    if (x.desde == 0) ant = inicial;
    else t.leer(orden[x.desde - 1], ant);  // the previous record as read
    for (size_t i = x.desde; i < x.hasta; ++i) {
      if (i + kAdelanto < x.hasta) anticipar(t, orden[i + kAdelanto]);
      t.leer(orden[i], r);
      fallas.clear();
      double ncoef = std::numeric_limits<double>::quiet_NaN();
      aplicar_reglas(oapp, f, r, ant, 'P', fallas, &ncoef);
      for (const Falla& k : fallas) x.fallas.emplace_back(i, k);
      if (!std::isnan(ncoef)) {
        x.con_coeficiente = true;
        x.coeficiente = ncoef;
      }
      r.swap(ant);
      if (f == datos::Formula::F9999) t.leer(orden[i], ant);  // the description as read, not cleaned
    }
  } catch (...) {
    x.error = std::current_exception();
  }
}


}  // namespace

void verificar_presentacion(pramel& oapp, datos::Formula f, const tabla::Tabla& t) {
  std::vector<std::string>& r = registro_de(oapp, f);
  std::vector<std::string>& ant = anterior_de(oapp, f);
  const std::vector<uint32_t> orden = t.recorrido();
  const size_t n = orden.size();
  const unsigned hilos = paralelo::hilos(16);
  if (n < kParaHilos || hilos < 2) {
    for (size_t i = 0; i < n; ++i) {
      if (i + kAdelanto < n) anticipar(t, orden[i + kAdelanto]);
      const uint32_t recno = orden[i];
      t.leer(recno, r);
      oapp.nroreg = recno;
      validar(oapp, f, r, ant, 'P');
      r.swap(ant);
      if (f == datos::Formula::F9999) t.leer(recno, ant);
    }
    return;
  }
  std::vector<TramoP> tramos(hilos);
  for (unsigned h = 0; h < hilos; ++h) {
    tramos[h].desde = n * h / hilos;
    tramos[h].hasta = n * (h + 1) / hilos;
  }
  {
    std::vector<std::thread> trabajadores;
    for (unsigned h = 1; h < hilos; ++h) {
      try {
        trabajadores.emplace_back(verificar_tramo, std::ref(oapp), f, std::cref(t), std::cref(orden), std::cref(ant),
                                  std::ref(tramos[h]));
      } catch (const std::system_error&) {
        verificar_tramo(oapp, f, t, orden, ant, tramos[h]);  // no thread to be had: this one does it
      }
    }
    verificar_tramo(oapp, f, t, orden, ant, tramos[0]);
    for (auto& h : trabajadores) h.join();
  }
  for (const TramoP& x : tramos)
    if (x.error) std::rethrow_exception(x.error);

  // The rows in order, each with its record's number.
  std::vector<Falla> fallas;
  for (const TramoP& x : tramos) {
    for (size_t k = 0; k < x.fallas.size();) {
      const size_t i = x.fallas[k].first;
      fallas.clear();
      for (; k < x.fallas.size() && x.fallas[k].first == i; ++k) fallas.push_back(x.fallas[k].second);
      oapp.nroreg = orden[i];
      anotar(oapp, f, t.valor(orden[i], 1), fallas);
    }
    if (x.con_coeficiente) oapp.ncoef_aforo = x.coeficiente;
  }
  // The arrays as the loop leaves them: the last record and the one before, as read.
  oapp.nroreg = orden[n - 1];
  std::vector<std::string> penultimo;
  t.leer(orden[n - 2], penultimo);
  t.leer(orden[n - 1], ant);
  r.swap(penultimo);
}

bool valida_f2929(pramel& oapp, char modo) { return validar(oapp, datos::Formula::F2929, oapp.r2929, oapp.r2929ant, modo); }
bool valida_f3055(pramel& oapp, char modo) { return validar(oapp, datos::Formula::F3055, oapp.r3055, oapp.r3055ant, modo); }
bool valida_f9999(pramel& oapp, char modo) { return validar(oapp, datos::Formula::F9999, oapp.r9999, oapp.r9999ant, modo); }

}  // namespace quelvara::validacion
