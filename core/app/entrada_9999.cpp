#include "core/app/entrada_9999.h"

#include <algorithm>
#include <cstring>

#include "core/comun/memoria.h"
#include "core/comun/texto.h"
#include "core/validacion/campos.h"

namespace quelvara {

namespace {

// Fields of f9999 (0-based).
constexpr int kFormula = 0, kRefer = 1, kInstrumen = 2, kMoneda = 3, kImporte = 4, kNrosec = 5, kDesc = 6;

using texto::latin1;

}  // namespace

a9999::a9999(tabla::Tabla& f9999) : t_(f9999) {
  t_.fijar_orden("refsec");
  orden_ = t_.recorrido();
  inicio_.reserve(orden_.size());
  std::string_view refer_ant, moneda_ant;
  // The records are read in key order, all over the file: each one is asked
  // of the memory a few steps ahead, so that the waits overlap.
  for (size_t i = 0; i < orden_.size(); ++i) {
    constexpr size_t kAdelanto = 16;
    if (i + kAdelanto < orden_.size()) memoria::anticipar(t_.valor(orden_[i + kAdelanto], kRefer).data());
    const std::string_view r = t_.valor(orden_[i], kRefer), m = t_.valor(orden_[i], kMoneda);
    if (i == 0 || r != refer_ant || m != moneda_ant) inicio_.push_back(static_cast<uint32_t>(i));
    refer_ant = r;
    moneda_ant = m;
  }
  inicio_.shrink_to_fit();
}

size_t a9999::fin(size_t fila) const { return fila + 1 < inicio_.size() ? inicio_[fila + 1] : orden_.size(); }

std::string_view a9999::refer(size_t fila) const { return t_.valor(orden_[inicio_.at(fila)], kRefer); }

char a9999::moneda(size_t fila) const { return t_.valor(orden_[inicio_.at(fila)], kMoneda)[0]; }

std::span<const uint32_t> a9999::registros(size_t fila) const {
  const size_t desde = inicio_.at(fila);
  return {orden_.data() + desde, fin(fila) - desde};
}

std::string a9999::descripcion(size_t fila) const {
  std::string d;
  for (uint32_t r : registros(fila)) d += t_.valor(r, kDesc);
  return d;
}

int a9999::comparar(uint32_t recno, std::string_view refer, char moneda) const {
  const std::string_view r = t_.valor(recno, kRefer);
  const int c = texto::comparar(r, refer);
  if (c != 0) return c;
  const char m = t_.valor(recno, kMoneda)[0];
  return m == moneda ? 0 : static_cast<unsigned char>(m) < static_cast<unsigned char>(moneda) ? -1 : 1;
}

std::optional<size_t> a9999::buscar(std::string_view refer, char moneda) const {
  auto it = std::lower_bound(inicio_.begin(), inicio_.end(), 0u,
                             [&](uint32_t pos, uint32_t) { return comparar(orden_[pos], refer, moneda) < 0; });
  if (it == inicio_.end() || comparar(orden_[*it], refer, moneda) != 0) return std::nullopt;
  return static_cast<size_t>(it - inicio_.begin());
}

void a9999::sacar(size_t fila) {
  const size_t desde = inicio_.at(fila), n = fin(fila) - desde;
  orden_.erase(orden_.begin() + static_cast<std::ptrdiff_t>(desde),
               orden_.begin() + static_cast<std::ptrdiff_t>(desde + n));
  inicio_.erase(inicio_.begin() + static_cast<std::ptrdiff_t>(fila));
  for (size_t k = fila; k < inicio_.size(); ++k) inicio_[k] -= static_cast<uint32_t>(n);
}

size_t a9999::poner(const std::vector<uint32_t>& recnos) {
  const std::string refer(t_.valor(recnos.front(), kRefer));
  const char moneda = t_.valor(recnos.front(), kMoneda)[0];
  auto it = std::lower_bound(inicio_.begin(), inicio_.end(), 0u,
                             [&](uint32_t pos, uint32_t) { return comparar(orden_[pos], refer, moneda) < 0; });
  const size_t fila = static_cast<size_t>(it - inicio_.begin());
  const size_t desde = fila < inicio_.size() ? inicio_[fila] : orden_.size();
  orden_.insert(orden_.begin() + static_cast<std::ptrdiff_t>(desde), recnos.begin(), recnos.end());
  for (size_t k = fila; k < inicio_.size(); ++k) inicio_[k] += static_cast<uint32_t>(recnos.size());
  inicio_.insert(inicio_.begin() + static_cast<std::ptrdiff_t>(fila), static_cast<uint32_t>(desde));
  return fila;
}

namespace {

// An item has at least one record; refused before the table changes.
void exigir_registros(const std::vector<std::vector<std::string>>& nuevos) {
  if (nuevos.empty()) throw tabla::ErrorTabla(latin1("Ítem sin registros."));
}

}  // namespace

size_t a9999::agregar(const std::vector<std::vector<std::string>>& nuevos) {
  exigir_registros(nuevos);
  return poner(t_.sustituir({}, nuevos));
}

size_t a9999::modificar(size_t fila, const std::vector<std::vector<std::string>>& nuevos) {
  exigir_registros(nuevos);
  const std::span<const uint32_t> viejos = registros(fila);
  const std::vector<uint32_t> quitar(viejos.begin(), viejos.end());
  const std::vector<uint32_t> recnos = t_.sustituir(quitar, nuevos);
  sacar(fila);
  return poner(recnos);
}

std::optional<size_t> a9999::eliminar(size_t fila) {
  const std::span<const uint32_t> viejos = registros(fila);
  t_.sustituir(std::vector<uint32_t>(viejos.begin(), viejos.end()), {});
  sacar(fila);
  if (inicio_.empty()) return std::nullopt;
  return std::min(fila, inicio_.size() - 1);
}

// ---- Paging

navegacion9999 habilitadesabilita_navegacion(size_t filas, std::optional<size_t> actual) {
  enum class lugar { ninguno, unico, primero, ultimo, otro };
  struct fila_tabla {
    lugar l;
    navegacion9999 n;
  };
  //                                     Primero Previo Sigte. Último
  static constexpr fila_tabla tabla[] = {
      {lugar::ninguno, {false, false, false, false}}, {lugar::unico, {false, false, false, false}},
      {lugar::primero, {false, false, true, true}},   {lugar::ultimo, {true, true, false, false}},
      {lugar::otro, {true, true, true, true}},
  };
  lugar l = lugar::otro;
  if (!actual || *actual >= filas) l = lugar::ninguno;
  else if (filas == 1) l = lugar::unico;
  else if (*actual == 0) l = lugar::primero;
  else if (*actual + 1 == filas) l = lugar::ultimo;
  for (const fila_tabla& f : tabla)
    if (f.l == l) return f.n;
  return tabla[0].n;
}

// ---- "Grabar"

std::optional<falla9999> controlar_grabar(entrada9999& e, const a9999& lista, size_t fila) {
  const bool alta = e.ctipograbacion == 'A';
  const std::string refer = texto::ceros(e.refer, 6);
  const auto falla = [](const char* utf8, foco9999 f) { return falla9999{latin1(utf8), f}; };
  if (alta && e.refer == 0) return falla("Debe ingresar el nro. de referencia", foco9999::referencia);
  if (alta && lista.buscar(refer, e.moneda)) return falla("Nro. de referencia existente", foco9999::referencia);
  // A modification writes the item under the reference and currency of the
  // screen; when that is another item's (the currency was changed), the two
  // would merge.
  if (!alta && (e.moneda != lista.moneda(fila) || !texto::iguales(refer, lista.refer(fila))) &&
      lista.buscar(refer, e.moneda))
    return falla(e.moneda == 'D' ? "Nro. de referencia existente en Dólares: no se puede cambiar la moneda"
                                 : "Nro. de referencia existente en Pesos: no se puede cambiar la moneda",
                 foco9999::moneda);
  if (e.instrumen.empty() || texto::en_blanco(e.instrumen))
    return falla("Debe ingresar el tipo de instrumento.", foco9999::instrumento);
  if (e.importe == valores::Importe{}) return falla("El importe no puede ser cero", foco9999::importe);
  if (texto::en_blanco(e.desc)) return falla("Debe ingresar una descripción", foco9999::descripcion);
  validacion::limpiar_descripcion(e.desc);
  if (texto::en_blanco(e.desc)) return falla("Debe ingresar una descripción", foco9999::descripcion);
  e.desc = texto::mayusculas(e.desc);
  if (texto::recortar_der(e.desc).size() > kAnchoPieza9999 * kMaxPiezas9999)
    return falla("La descripción no puede superar los 24.750 caracteres (99 registros de 250)", foco9999::descripcion);
  return std::nullopt;
}

std::vector<std::vector<std::string>> registros9999(const entrada9999& e) {
  const std::string_view desc = texto::recortar_der(e.desc);
  const size_t piezas = (desc.size() + kAnchoPieza9999 - 1) / kAnchoPieza9999;
  std::vector<std::vector<std::string>> r;
  r.reserve(piezas);
  for (size_t k = 0; k < piezas; ++k) {
    std::vector<std::string> reg(7);
    reg[kFormula] = "9999";
    reg[kRefer] = texto::ceros(e.refer, 6);
    reg[kInstrumen] = e.instrumen;
    reg[kMoneda] = std::string(1, e.moneda);
    reg[kImporte] = e.importe.campo();
    reg[kNrosec] = texto::ceros(static_cast<long long>(k + 1), 2);
    reg[kDesc] = texto::ajustar(desc.substr(k * kAnchoPieza9999, kAnchoPieza9999), kAnchoPieza9999);
    r.push_back(std::move(reg));
  }
  return r;
}

}  // namespace quelvara
