// The three forms' validation operation over a context: the rules applied by
// the shared frame, one error row per failure.
#include "core/validacion/formularios.h"

#include <atomic>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "core/comun/memoria.h"
#include "core/comun/texto.h"
#include "core/datos/esquemas.h"
#include "core/validacion/campos.h"
#include "platform/paralelo.h"

namespace quelvara::validacion {

namespace {

constexpr size_t kAnchoMensaje = 100;

}  // namespace

const Reglamento& reglamento(datos::Formula f) {
  switch (f) {
    case datos::Formula::F2929: return reglas_2929();
    case datos::Formula::F3055: return reglas_3055();
    case datos::Formula::F9999: return reglas_9999();
  }
  return reglas_3055();
}

Disposicion::Disposicion(const tabla::Estructura& e) {
  for (const tabla::Campo& c : e.campos) {
    campos_.emplace_back(ancho_, static_cast<size_t>(c.ancho));
    ancho_ += static_cast<size_t>(c.ancho);
  }
}

void Disposicion::vistas(const char* bytes, std::vector<std::string_view>& campos) const {
  campos.resize(campos_.size());
  for (size_t i = 0; i < campos_.size(); ++i)
    campos[i] = std::string_view(bytes + campos_[i].first, campos_[i].second);
}

void Disposicion::copiar(const char* bytes, std::vector<std::string>& campos) const {
  campos.resize(campos_.size());
  for (size_t i = 0; i < campos_.size(); ++i) campos[i].assign(bytes + campos_[i].first, campos_[i].second);
}

void en_blanco(const tabla::Estructura& e, std::vector<std::string>& r) {
  r.resize(e.campos.size());
  for (size_t i = 0; i < e.campos.size(); ++i) r[i].assign(static_cast<size_t>(e.campos[i].ancho), ' ');
}

void vistas(const std::vector<std::string>& a, std::vector<std::string_view>& campos) {
  campos.assign(a.begin(), a.end());
}

bool aplicar_reglas(const Contexto& c, Campos r, Campos ant, Modo modo, std::vector<Falla>& fallas,
                    valores::Coeficiente* ncoef_aforo) {
  const Entorno e{c.busquedas, c.c_redhas, modo, ncoef_aforo};
  return aplicar(reglamento(c.formula), Caso{r, ant, e}, fallas);
}

bool valida(Contexto& c, Modo modo) {
  static thread_local std::vector<Falla> fallas;
  static thread_local std::vector<std::string_view> r, ant;
  fallas.clear();
  vistas(c.registro, r);
  vistas(c.anterior, ant);
  const bool ok = aplicar_reglas(c, r, ant, modo, fallas, &c.ncoef_aforo);
  if (!ok) anotar(c, Caso::elemento(r, 2), fallas);
  limpiar_registro(c.formula, c.registro);
  return ok;
}

void limpiar_registro(datos::Formula f, std::vector<std::string>& r) {
  // Form 9999: the description is cleaned after the rules, when it is not blank.
  if (f == datos::Formula::F9999 && r.size() >= 7 && !texto::en_blanco(r[6])) limpiar_descripcion(r[6]);
}

void formar_fila(datos::Formula f, uint32_t nroreg, std::string_view referencia, const Falla& x,
                 std::vector<std::string>& fila) {
  fila.resize(4);
  fila[0].assign(datos::formulario(f).codigo);
  fila[1] = std::to_string(nroreg);
  fila[2] = std::to_string(x.campo);
  std::string& m = fila[3];
  m.assign(*x.mensaje);
  m += "   Nro. Ref. ";
  m += referencia;
  if (m.size() > kAnchoMensaje) m.resize(kAnchoMensaje);
}

void anotar(const Contexto& c, std::string_view referencia, const std::vector<Falla>& fallas) {
  static thread_local std::vector<std::string> fila(4);
  for (const Falla& x : fallas) {
    formar_fila(c.formula, c.nroreg, referencia, x, fila);
    c.errores.agregar(fila);
  }
}

namespace {

constexpr size_t kParaHilos = 32768;  // records from which the check runs on several threads
constexpr size_t kRegistrosAnticipados =
    8;  // records asked of the memory ahead of the check, which visits them in tag order
constexpr size_t kCadaCuantosMirar = 1024;  // records between two looks at a cancellation

// A part of the order, checked by whichever thread takes it, and what it found.
struct Parte {
  size_t desde = 0, hasta = 0;
  std::vector<std::pair<uint32_t, Falla>> fallas;   // record number, failure
  std::optional<valores::Coeficiente> coeficiente;  // the last coefficient a record left, if any
};

// The records from `desde` to `hasta` of the order, each against the one
// before it as read (`inicial` before the first of the table): the records
// are read where they lie, without copies.
void verificar_parte(const Contexto& c, const tabla::Tabla& t, const std::vector<uint32_t>& orden,
                     const std::vector<std::string_view>& inicial, const std::atomic<bool>* cancelar, Parte& x) {
  const Disposicion d(t.estructura());
  // Each record is copied into one of two buffers whose field views are
  // built once; the buffers trade places as the records go by.
  std::vector<char> leido(d.ancho()), previo(d.ancho());
  std::vector<std::string_view> r, ant;
  d.vistas(leido.data(), r);
  std::vector<Falla> fallas;
  auto bytes = [&](size_t i) { return t.valor(orden[i], 0).data(); };
  if (x.desde == 0) {
    ant = inicial;
  } else {
    std::memcpy(previo.data(), bytes(x.desde - 1), previo.size());
    d.vistas(previo.data(), ant);
  }
  for (size_t i = x.desde; i < x.hasta; ++i) {
    if (cancelar && (i - x.desde) % kCadaCuantosMirar == 0 && cancelar->load(std::memory_order_relaxed)) return;
    if (i + kRegistrosAnticipados < x.hasta) memoria::anticipar(bytes(i + kRegistrosAnticipados), d.ancho());
    std::memcpy(leido.data(), bytes(i), leido.size());
    fallas.clear();
    valores::Coeficiente ncoef = valores::Coeficiente::de_centesimos(-1);  // none left
    aplicar_reglas(c, r, ant, Modo::presentacion, fallas, &ncoef);
    for (const Falla& k : fallas) x.fallas.emplace_back(orden[i], k);
    if (ncoef.centesimos() >= 0) x.coeficiente = ncoef;
    if (i == x.desde && x.desde == 0) d.vistas(previo.data(), ant);  // from now on the records' own buffers
    leido.swap(previo);
    r.swap(ant);
  }
}

}  // namespace

std::optional<Hallazgos> hallar_presentacion(const Contexto& c, const tabla::Tabla& t,
                                             const std::vector<uint32_t>& orden, const std::atomic<bool>* cancelar) {
  Hallazgos h;
  const size_t n = orden.size();
  if (n == 0) return h;
  const unsigned hilos = n < kParaHilos ? 1 : paralelo::hilos(16);
  // Several parts for each thread, taken as they go.
  std::vector<Parte> partes = paralelo::partes_de<Parte>(n, hilos);
  std::vector<std::string_view> inicial;
  vistas(c.anterior, inicial);
  paralelo::en_partes(hilos, partes.size(),
                      [&](size_t k) { verificar_parte(c, t, orden, inicial, cancelar, partes[k]); });
  if (cancelar && cancelar->load()) return std::nullopt;
  size_t total = 0;
  for (const Parte& x : partes) total += x.fallas.size();
  h.fallas.reserve(total);
  for (const Parte& x : partes) {
    h.fallas.insert(h.fallas.end(), x.fallas.begin(), x.fallas.end());
    if (x.coeficiente) h.coeficiente = x.coeficiente;
  }
  return h;
}

void verificar_presentacion(Contexto& c, const tabla::Tabla& t) {
  const std::vector<uint32_t> orden = t.recorrido();
  const size_t n = orden.size();
  if (n == 0) return;
  const Hallazgos h = *hallar_presentacion(c, t, orden, nullptr);

  // The rows in order, each with its record's number.
  std::vector<Falla> fallas;
  for (size_t k = 0; k < h.fallas.size();) {
    const uint32_t r = h.fallas[k].first;
    fallas.clear();
    for (; k < h.fallas.size() && h.fallas[k].first == r; ++k) fallas.push_back(h.fallas[k].second);
    c.nroreg = r;
    anotar(c, t.valor(r, 1), fallas);
  }
  if (h.coeficiente) c.ncoef_aforo = *h.coeficiente;
  // The arrays as the form's operation called record after record leaves
  // them, each record read into the record array and the arrays then trading
  // places: the last record as read in the previous-record array, the one
  // before it (or, for a table of one record, what that array held) in the
  // record array.
  c.nroreg = orden[n - 1];
  if (n >= 2) t.leer(orden[n - 2], c.registro);
  else c.registro.swap(c.anterior);
  t.leer(orden[n - 1], c.anterior);
}

}  // namespace quelvara::validacion
