// Orders: built on first use, kept in step by the changes, scanned and searched.
#include <algorithm>
#include <cstring>

#include "core/comun/texto.h"
#include "core/tabla/interno.h"
#include "platform/paralelo.h"

namespace quelvara::tabla {

// The first tag with a matching name wins, so a later one of the same name cannot be reached. The
// -1 for "none" is no valid position: callers test it before using the result as an index.
int Tabla::Impl::indice(std::string_view nombre) const {
  for (size_t i = 0; i < indices.size(); ++i)
    if (mismo_nombre(indices[i].etiqueta.nombre, nombre)) return static_cast<int>(i);
  return -1;
}

// The expressions are built against `e`, so its fields must be set first. With `omitir_malas` a
// tag whose expression raises ErrorTabla is left out; without it the error goes to the caller.
void Tabla::Impl::crear_indices(const std::vector<Etiqueta>& etiquetas, bool omitir_malas) {
  indices.clear();
  for (const auto& t : etiquetas) {
    try {
      indices.push_back(Indice{t, Expresion(t.expresion, e), {}, {}});
    } catch (const ErrorTabla&) {
      if (!omitir_malas) throw;
    }
  }
  // Rebuilt from what was kept, so that position k in e.etiquetas and in `indices` is the same tag
  // even after a bad one was skipped.
  e.etiquetas.clear();
  for (const auto& i : indices) e.etiquetas.push_back(i.etiqueta);
}

// Hands out an order whose `orden` is sorted, but `altas` may still hold records not merged into
// it: readers must look at both.
const Indice& Tabla::Impl::listo(int i) const {
  Indice& x = indices[static_cast<size_t>(i)];
  // Only the changes, which never run beside a reader, set `pendiente`; the
  // first reader to get here sorts, the others wait for it.
  std::call_once(*x.una, [&] {
    if (!x.pendiente) return;
    // The sort takes in records 1 to n, those appended while the order was pending included; that
    // is why insertar_en_indices() can skip a pending order.
    x.orden = n ? ordenar(base(), largo_registro, x.expresion, 1, n) : std::vector<uint32_t>{};
    x.pendiente = false;
  });
  return x;
}

void Tabla::Impl::construir() const {
  // One thread per order when there are many records.
  const unsigned cuantas = static_cast<unsigned>(indices.size());
  // Each k is a different order, so no two threads sort the same one.
  if (n >= 50000 && cuantas > 1) paralelo::en_hilos(cuantas, [this](unsigned k) { listo(static_cast<int>(k)); });
  else
    for (unsigned k = 0; k < cuantas; ++k) listo(static_cast<int>(k));
}

std::string Tabla::Impl::clave_de(const Indice& x, uint32_t r) const {
  std::string k(x.expresion.ancho(), ' ');
  x.expresion.clave(registro(r), k.data());
  return k;
}

// Finds where record `r`, whose key is `k`, goes in `en`, sorted by key and then by recno. With
// records 4 and 9 in `en` and 7 to place, all of equal key, 4 < 7 holds and 9 < 7 does not, so the
// result is 1.
size_t Tabla::Impl::posicion(const Indice& x, const std::vector<uint32_t>& en, const std::string& k,
                             uint32_t r) const {
  std::string otra(k.size(), ' ');
  auto it = std::lower_bound(en.begin(), en.end(), r, [&](uint32_t a, uint32_t) {
    x.expresion.clave(registro(a), otra.data());
    int c = std::memcmp(otra.data(), k.data(), k.size());
    return c != 0 ? c < 0 : a < r;
  });
  return static_cast<size_t>(it - en.begin());
}

// Merges without touching `x`, so readers may call it at the same time. With orden 5, 2, 8 and
// altas 10, 11 whose places are 1 and 3, it copies 5, adds 10, copies 2 and 8, adds 11.
std::vector<uint32_t> Tabla::Impl::fundidas(const Indice& x) const {
  std::vector<uint32_t> r;
  r.reserve(con_holgura(x.orden.size() + x.altas.size()));
  // The altas are in the same order, so their places in orden only grow.
  size_t desde = 0;
  for (uint32_t a : x.altas) {
    const size_t p = posicion(x, x.orden, clave_de(x, a), a);
    r.insert(r.end(), x.orden.begin() + static_cast<std::ptrdiff_t>(desde),
             x.orden.begin() + static_cast<std::ptrdiff_t>(p));
    r.push_back(a);
    desde = p;
  }
  r.insert(r.end(), x.orden.begin() + static_cast<std::ptrdiff_t>(desde), x.orden.end());
  return r;
}

// Unlike fundidas(), this rewrites the order itself, so it must not run beside a reader.
void Tabla::Impl::fundir(Indice& x) const {
  if (x.altas.empty()) return;
  x.orden = fundidas(x);
  x.altas.clear();
}

// The record must already be readable through registro(), since its key is taken from there. New
// recnos gather in the short `altas` list, where an insertion moves few elements, and are merged
// once there are kAltasAparte of them.
void Tabla::Impl::insertar_en_indices(uint32_t r) {
  for (auto& x : indices) {
    if (x.pendiente) continue;
    std::string k = clave_de(x, r);
    x.altas.insert(x.altas.begin() + static_cast<std::ptrdiff_t>(posicion(x, x.altas, k, r)), r);
    if (x.altas.size() >= kAltasAparte) fundir(x);
  }
}

// Takes the recnos from `desde` up to but not including `hasta`. 256 records are still inserted
// one by one; from 257 on the orders are left to be sorted again at their next use.
void Tabla::Impl::agregados_a_indices(uint32_t desde, uint32_t hasta) {
  if (hasta - desde > 256) {
    for (auto& x : indices) x.invalidar();
    return;
  }
  for (uint32_t r = desde; r < hasta; ++r) insertar_en_indices(r);
}

// tras_depurar() renumbers `orden` alone, so the altas must be merged in while the old records can
// still be read for their keys.
void Tabla::Impl::antes_de_depurar() {
  for (auto& x : indices)
    if (!x.pendiente) fundir(x);
}

// `nuevo` gives the new recno for each old one, 0 for a record removed. With nuevo 0, 1, 0, 2 an
// order 3, 2, 1 becomes 2, 1. No key is compared again.
void Tabla::Impl::tras_depurar(const std::vector<uint32_t>& nuevo, uint32_t k) {
  borrados = 0;
  for (auto& x : indices) {
    if (x.pendiente) continue;
    std::vector<uint32_t> o;
    o.reserve(con_holgura(k));
    for (uint32_t r : x.orden)
      if (r < nuevo.size() && nuevo[r]) o.push_back(nuevo[r]);
    x.orden.swap(o);
  }
}

// ---------------------------------------------------------------------------

bool Tabla::tiene_etiqueta(std::string_view nombre) const { return d_->indice(nombre) >= 0; }

void Tabla::fijar_orden(std::string_view etiqueta) {
  if (etiqueta.empty()) {
    d_->actual = -1;
    d_->nombre_orden.clear();
    return;
  }
  // Looked up before anything is set, so an unknown tag leaves the current order as it was.
  int i = d_->indice(etiqueta);
  if (i < 0) {
    std::string t = d_->persistente() ? nombre_de(d_->archivo) : std::string("de trabajo");
    throw ErrorTabla("La tabla " + t + " no tiene la etiqueta " + std::string(etiqueta) + ".");
  }
  d_->actual = i;
  d_->nombre_orden = d_->indices[static_cast<size_t>(i)].etiqueta.nombre;
}

const std::string& Tabla::orden() const { return d_->nombre_orden; }

std::vector<uint32_t> Tabla::recorrido(const Filtro& filtro) const {
  const Impl& d = *d_;
  std::vector<uint32_t> r;
  r.reserve(d.n - d.borrados);
  // The mark is tested first, so the filter is not called for deleted records.
  auto tomar = [&](uint32_t rec) {
    if (d.registro(rec)[0] == '*') return;
    if (filtro && !filtro(*this, rec)) return;
    r.push_back(rec);
  };
  if (d.borrados == 0 && !filtro) {
    // No deletion mark to read: the order as it is.
    if (d.actual < 0) {
      r.resize(d.n);
      for (uint32_t rec = 1; rec <= d.n; ++rec) r[rec - 1] = rec;
    } else if (const Indice& x = d.listo(d.actual); x.altas.empty()) {
      r.assign(x.orden.begin(), x.orden.end());
    } else {
      r = d.fundidas(x);
    }
    return r;
  }
  if (d.actual < 0) {
    for (uint32_t rec = 1; rec <= d.n; ++rec) tomar(rec);
  } else if (const Indice& x = d.listo(d.actual); x.altas.empty()) {
    for (uint32_t rec : x.orden) tomar(rec);
  } else {
    for (uint32_t rec : d.fundidas(x)) tomar(rec);
  }
  return r;
}

std::vector<uint32_t> Tabla::recorrido_por(std::string_view etiqueta) const {
  const Impl& d = *d_;
  const int i = d.indice(etiqueta);
  if (i < 0) throw ErrorTabla("Etiqueta desconocida: " + std::string(etiqueta) + ".");
  // The records appended since the last merge are in the order too.
  const Indice& x = d.listo(i);
  std::vector<uint32_t> r = x.altas.empty() ? x.orden : d.fundidas(x);
  if (d.borrados != 0) std::erase_if(r, [&](uint32_t rec) { return d.registro(rec)[0] == '*'; });
  return r;
}

std::string Tabla::clave(std::string_view etiqueta, uint32_t recno) const {
  int i = d_->indice(etiqueta);
  if (i < 0) throw ErrorTabla("Etiqueta desconocida: " + std::string(etiqueta) + ".");
  d_->comprobar(recno);
  return d_->clave_de(d_->indices[static_cast<size_t>(i)], recno);
}

uint32_t Tabla::buscar(std::string_view etiqueta, std::string_view clave) const {
  const Impl& d = *d_;
  int i = d.indice(etiqueta);
  if (i < 0) throw ErrorTabla("Etiqueta desconocida: " + std::string(etiqueta) + ".");
  const Indice& x = d.listo(i);
  const size_t kw = x.expresion.ancho();
  // With a key 3 wide, "ABC " is searched as "ABC", while "ABCD" can equal no key and gives 0.
  if (clave.size() > kw) {
    if (!texto::en_blanco(clave.substr(kw))) return 0;
    clave = clave.substr(0, kw);
  }
  std::string k(kw, ' ');
  std::memcpy(k.data(), clave.data(), clave.size());
  std::string otra(kw, ' ');
  // The first record not deleted with the key in each part of the order;
  // equal keys go in recno order, so the lower recno is the first of both.
  auto primero = [&](const std::vector<uint32_t>& en) -> uint32_t {
    auto it = std::lower_bound(en.begin(), en.end(), 0u, [&](uint32_t a, uint32_t) {
      x.expresion.clave(d.registro(a), otra.data());
      return std::memcmp(otra.data(), k.data(), kw) < 0;
    });
    for (; it != en.end(); ++it) {
      x.expresion.clave(d.registro(*it), otra.data());
      if (otra != k) return 0;
      if (d.registro(*it)[0] != '*') return *it;
    }
    return 0;
  };
  // 0 means not found: 12 and 7 give 7, 0 and 7 give 7, 0 and 0 give 0.
  const uint32_t a = primero(x.orden), b = primero(x.altas);
  return a && b ? std::min(a, b) : std::max(a, b);
}

}  // namespace quelvara::tabla
