// Durable changes: in place under the journal (one record changed or marked,
// records marked and appended), or the whole file written anew in one step
// (purges, emptying).
#include <algorithm>
#include <cstring>

#include "core/tabla/dbf.h"
#include "core/tabla/interno.h"

namespace quelvara::tabla {

void Tabla::Impl::reescribir(uint32_t registros, const std::function<void(plataforma::Escritura&)>& cuerpo) {
  const std::string cab = dbf::cabecera(e.campos, registros);
  esperar_liberador();
  std::unique_ptr<plataforma::Retencion> viejo;
  bool suelto = false, reemplazado = false;
  auto adoptar = [&] {
    largo_cabecera = static_cast<uint32_t>(cab.size());
    n = registros;
    remapear();
  };
  try {
    plataforma::escribir_atomico(
        archivo,
        [&](plataforma::Escritura& w) {
          w.escribir(cab);
          cuerpo(w);
          w.escribir(std::string_view(&dbf::kFinArchivo, 1));
        },
        [&] {
          soltar_archivo();
          suelto = true;
          viejo = plataforma::Retencion::de(archivo);
        },
        [&] { reemplazado = true; }, plataforma::Permisos::del_propietario);
  } catch (const std::system_error& x) {
    if (reemplazado) {
      // The new file is in place but its folder could not be flushed: the
      // table is the new file, its orders are sorted again from it.
      adoptar();
      borrados = 0;
      for (uint32_t r = 1; r <= n; ++r) borrados += registro(r)[0] == '*';
      for (auto& i : indices) i.invalidar();
    } else if (suelto) {
      remapear_o_cerrar();  // the file as it was
    }
    fallo_disco(x, "escribir la tabla " + nombre_de(archivo));
  }
  adoptar();
  // Freeing the replaced file's storage takes a while for a large table: it
  // is done beside the caller's work.
  if (viejo) {
    try {
      liberador = std::thread([v = std::move(viejo)]() mutable { v.reset(); });
    } catch (const std::system_error&) {
    }
  }
}

// Three flushes, none of the folder once the journal's file is there: the
// journal, the table, the journal's invalidation (the commit).
void Tabla::Impl::cambiar_en_el_lugar(const std::vector<diario::Bytes>& nuevos, uint64_t tamanio) {
  esperar_recorte();  // the journal's size before is the file's
  const uint64_t viejo = mapa ? mapa->tamanio() : 0;
  std::vector<diario::Bytes> anteriores, tocados;
  for (const auto& b : nuevos) {
    if (b.posicion >= viejo) continue;
    const size_t largo = static_cast<size_t>(std::min<uint64_t>(b.datos.size(), viejo - b.posicion));
    anteriores.push_back({b.posicion, std::string(mapa->datos() + b.posicion, largo)});
    tocados.push_back({b.posicion, b.datos.substr(0, largo)});
  }
  const std::string que = "escribir la tabla " + nombre_de(archivo);
  try {
    diario::escribir(archivo,
                     diario::formar_cambio(identidad(), viejo, std::max(viejo, tamanio), anteriores, tocados));
  } catch (const std::system_error& x) {
    // The table was not touched: a journal written in part must not be
    // taken for a damaged one at the next open.
    try {
      diario::invalidar(archivo, true);
    } catch (...) {
      try {
        plataforma::borrar_archivo(diario::ruta(archivo));
      } catch (...) {
      }
    }
    fallo_disco(x, que);
  }
  try {
    auto& w = escritura();
    for (const auto& b : nuevos) w.escribir_en(b.posicion, b.datos);
    w.sincronizar();
  } catch (const std::system_error& x) {
    // Put back at once what was written; should that fail too, the journal
    // stays valid and the next open plays it back.
    try {
      soltar_archivo();
      diario::deshacer(archivo, viejo, anteriores);
      diario::invalidar(archivo, true);
    } catch (const std::system_error&) {
    }
    remapear_o_cerrar();
    fallo_disco(x, que);
  }
  try {
    diario::invalidar(archivo, true);
  } catch (const std::system_error& x) {
    fallo_disco(x, que);
  }
  soltar_escritura();
  if (tamanio > viejo) ampliar_mapa(tamanio);
}

std::vector<uint32_t> Tabla::Impl::conservados(const std::vector<uint32_t>& ademas, uint32_t& k) const {
  std::vector<uint32_t> nuevo(n + 1, 0);
  k = 0;
  auto sig = ademas.begin();
  for (uint32_t r = 1; r <= n; ++r) {
    const bool quitado = sig != ademas.end() && *sig == r;
    if (quitado) ++sig;
    if (!quitado && registro(r)[0] != '*') nuevo[r] = ++k;
  }
  return nuevo;
}

// Long runs of kept records go out in one write each, straight from the
// mapping, at most kBloque long; short ones (between many deleted records)
// are gathered first. The disk starts on what is written while the rest is
// copied, so that the flush at the end has little left to do.
void Tabla::Impl::escribir_conservados(plataforma::Escritura& w, const std::vector<uint32_t>& nuevo) const {
  constexpr size_t kTramoLargo = 64u << 10;
  const char* b = base();
  const size_t lr = largo_registro;
  uint64_t adelantado = w.posicion();
  std::string juntos;
  auto escribir = [&](std::string_view bytes) {
    w.escribir(bytes);
    if (w.posicion() - adelantado >= 8 * kBloque) {
      w.adelantar(adelantado, w.posicion() - adelantado);
      adelantado = w.posicion();
    }
  };
  auto vaciar_juntos = [&] {
    if (juntos.empty()) return;
    escribir(juntos);
    juntos.clear();
  };
  uint32_t r = 1;
  while (r < nuevo.size()) {
    if (!nuevo[r]) {
      ++r;
      continue;
    }
    uint32_t desde = r;
    while (r < nuevo.size() && nuevo[r] && (r - desde) * lr < kBloque) ++r;
    const std::string_view tramo(b + (desde - 1) * lr, (r - desde) * lr);
    if (tramo.size() >= kTramoLargo) {
      vaciar_juntos();
      escribir(tramo);
    } else {
      if (juntos.capacity() < kBloque) juntos.reserve(kBloque);
      juntos.append(tramo);
      if (juntos.size() >= kBloque - kTramoLargo) vaciar_juntos();
    }
  }
  vaciar_juntos();
}

void Tabla::Impl::cambiar_registro(uint32_t r, const std::string& nuevo) {
  const bool mark_antes = registro(r)[0] == '*';
  const bool mark_despues = nuevo[0] == '*';
  std::vector<Indice*> afectados;
  for (auto& x : indices) {
    if (x.pendiente) continue;
    std::string k_antes = clave_de(x, r);
    std::string k_despues(x.expresion.ancho(), ' ');
    x.expresion.clave(nuevo.data(), k_despues.data());
    if (k_antes != k_despues) {
      fundir(x);
      x.orden.erase(x.orden.begin() + static_cast<std::ptrdiff_t>(posicion(x, x.orden, k_antes, r)));
      afectados.push_back(&x);
    }
  }
  if (persistente()) {
    // Only the bytes that differ are written (a deletion mark alone, most often).
    const char* viejo = registro(r);
    size_t a = 0, b = largo_registro;
    while (a < b && viejo[a] == nuevo[a]) ++a;
    while (b > a && viejo[b - 1] == nuevo[b - 1]) --b;
    try {
      if (a < b) cambiar_en_el_lugar({{posicion_de(r) + a, nuevo.substr(a, b - a)}}, 0);
    } catch (...) {
      for (auto* x : afectados) x->invalidar();  // sorted again from the unchanged file
      throw;
    }
  } else {
    std::memcpy(memoria.data() + static_cast<size_t>(r - 1) * largo_registro, nuevo.data(), largo_registro);
  }
  for (auto* x : afectados) {
    std::string k = clave_de(*x, r);
    x->orden.insert(x->orden.begin() + static_cast<std::ptrdiff_t>(posicion(*x, x->orden, k, r)), r);
  }
  if (mark_antes != mark_despues) borrados += mark_despues ? 1 : static_cast<uint32_t>(-1);
}

// ---------------------------------------------------------------------------

void Tabla::reemplazar(uint32_t recno, const std::vector<std::pair<int, std::string>>& cambios) {
  Impl& d = *d_;
  ++d.cambios;
  d.exigir_sin_lote();
  d.comprobar(recno);
  std::vector<std::string> valores;
  leer(recno, valores);
  for (const auto& [campo, v] : cambios) {
    if (campo < 0 || campo >= num_campos()) throw ErrorTabla("Campo inexistente: " + std::to_string(campo) + ".");
    valores[static_cast<size_t>(campo)] = v;
  }
  std::string reg(d.largo_registro, ' ');
  d.formatear(valores, reg.data());
  reg[0] = d.registro(recno)[0];
  d.cambiar_registro(recno, reg);
}

void Tabla::marcar_borrado(uint32_t recno, bool b) {
  Impl& d = *d_;
  ++d.cambios;
  d.exigir_sin_lote();
  d.comprobar(recno);
  const char* r = d.registro(recno);
  if ((r[0] == '*') == b) return;
  std::string reg(r, d.largo_registro);
  reg[0] = b ? '*' : ' ';
  d.cambiar_registro(recno, reg);
}

std::vector<uint32_t> Tabla::sustituir(const std::vector<uint32_t>& quitar,
                                       const std::vector<std::vector<std::string>>& nuevos, bool purgar) {
  Impl& d = *d_;
  ++d.cambios;
  d.exigir_sin_lote();
  for (uint32_t r : quitar) d.comprobar(r);
  if (static_cast<uint64_t>(d.n) + nuevos.size() > UINT32_MAX) throw ErrorTabla("Demasiados registros para la tabla.");
  const size_t lr = d.largo_registro;
  const uint32_t m = static_cast<uint32_t>(nuevos.size());
  // Everything that can fail is done before the table changes.
  std::string altas(static_cast<size_t>(m) * lr, ' ');
  for (size_t i = 0; i < nuevos.size(); ++i) d.formatear(nuevos[i], altas.data() + i * lr);
  std::vector<uint32_t> marcar;  // records of `quitar` not yet deleted, ascending, once each
  for (uint32_t r : quitar)
    if (d.registro(r)[0] != '*') marcar.push_back(r);
  std::sort(marcar.begin(), marcar.end());
  marcar.erase(std::unique(marcar.begin(), marcar.end()), marcar.end());

  uint32_t primera = 0;  // recno of the first new record
  if (purgar) {
    d.antes_de_depurar();
    uint32_t k = 0;
    const std::vector<uint32_t> nuevo = d.conservados(marcar, k);
    if (d.persistente() && (k < d.n || m > 0)) {
      d.reescribir(k + m, [&](plataforma::Escritura& w) {
        d.escribir_conservados(w, nuevo);
        w.escribir(altas);
      });
    } else if (!d.persistente()) {
      Bufer mem;
      mem.reserve(static_cast<size_t>(k + m) * lr);
      for (uint32_t r = 1; r <= d.n; ++r)
        if (nuevo[r]) mem.append(d.registro(r), lr);
      mem += altas;
      d.memoria.swap(mem);
      d.n = k + m;
    }
    d.tras_depurar(nuevo, k);
    primera = k + 1;
  } else {
    primera = d.n + 1;
    if (d.persistente() && (m > 0 || !marcar.empty())) {
      // The marks, the new records over the end mark, a new end mark and the
      // header's count, all under one journal.
      std::vector<diario::Bytes> cambios;
      for (uint32_t r : marcar) cambios.push_back({d.posicion_de(r), "*"});
      if (m > 0) {
        altas.push_back(dbf::kFinArchivo);
        cambios.push_back({d.fin_datos(), std::move(altas)});
        cambios.push_back({1, dbf::fecha_y_cantidad(d.n + m)});
      }
      const uint64_t tamanio = d.fin_datos() + static_cast<uint64_t>(m) * lr + 1;
      d.cambiar_en_el_lugar(cambios, tamanio);
      d.n += m;
    } else if (!d.persistente()) {
      d.memoria += altas;
      for (uint32_t r : marcar) d.memoria[static_cast<size_t>(r - 1) * lr] = '*';
      d.n += m;
    }
    d.borrados += static_cast<uint32_t>(marcar.size());
  }
  d.agregados_a_indices(primera, primera + m);
  std::vector<uint32_t> recnos(m);
  for (uint32_t i = 0; i < m; ++i) recnos[i] = primera + i;
  return recnos;
}

void Tabla::depurar() {
  Impl& d = *d_;
  ++d.cambios;
  d.exigir_sin_lote();
  if (d.borrados == 0) return;
  d.antes_de_depurar();
  uint32_t k = 0;
  const std::vector<uint32_t> nuevo = d.conservados({}, k);
  if (d.persistente()) {
    d.reescribir(k, [&](plataforma::Escritura& w) { d.escribir_conservados(w, nuevo); });
  } else {
    Bufer m;
    m.reserve(static_cast<size_t>(k) * d.largo_registro);
    for (uint32_t r = 1; r <= d.n; ++r)
      if (nuevo[r]) m.append(d.registro(r), d.largo_registro);
    d.memoria.swap(m);
    d.n = k;
  }
  d.tras_depurar(nuevo, k);
}

void Tabla::vaciar() {
  Impl& d = *d_;
  ++d.cambios;
  d.exigir_sin_lote();
  if (d.persistente()) d.reescribir(0, [](plataforma::Escritura&) {});
  else d.memoria.clear();
  d.sin_registros();
}

}  // namespace quelvara::tabla
