// The batch-mode scan with the rules on several threads, speculatively.
//
// One record after the other (escanear) validates record i against the
// record stored last; which record that is depends on every outcome before
// i. This scan guesses it: the scan order is cut into parts (several for
// each thread, taken as the threads go), and each record i of a part is
// validated against record i-1 as it would be stored. Invariants:
//
//  1. The guess for record i is right exactly when record i-1 passed (or i is
//     the first record, whose previous record is blank): then record i-1 is
//     the record stored last, and its stored form depends only on its own
//     bytes (upper case, cleaned description, impafor; never on the records
//     around it).
//  2. In order, one thread then takes each record's guessed outcome where the
//     guess was right, and validates the record again against the record
//     stored last where it was not. So every record is judged against the
//     same previous record as one after the other; the error rows come out in
//     the same order with the same record numbers, the scan is cancelled at
//     the same record, and the previous-record array and the coefficient are
//     left as that scan leaves them. A part without failures whose first
//     guess was right is taken whole: each of its records passed, so every
//     guess after the first was right too.
//  3. The threads also lay out every record's stored form in room reserved in
//     the append, record i of the order at batch position base + i. That
//     layout is right only if every record passed; the append is confirmed
//     only for a batch without errors (then every guess was right and every
//     record lies where one after the other would have appended it), and
//     discarded whole otherwise.
//  4. The rules called by the threads write nothing shared: the look-ups
//     taken from the catalogues are read-only, the work table is only read,
//     and each thread keeps its rows and outcomes apart until step 2. The
//     caller's al_guardar, told of each block laid out, is the caller's to
//     make safe from several threads; like the layout it is right only for a
//     batch without errors.
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "core/carga/importacion_interna.h"
#include "core/comun/memoria.h"
#include "core/validacion/formularios.h"
#include "platform/paralelo.h"

namespace quelvara::carga::interna {

namespace {

// The part of the scan order one thread validates, and what it found.
struct Parte {
  size_t desde = 0, hasta = 0;
  uint8_t* pasa = nullptr;                                   // its records' outcomes, in one array for all the parts
  std::vector<std::pair<size_t, validacion::Falla>> fallas;  // scan position, failure
};

// Where the threads store the records (invariant 3).
struct Almacenaje {
  tabla::Tabla::Lote* altas = nullptr;  // null: nothing is stored
  uint32_t base = 0;
};

constexpr size_t kBloqueHilo = size_t{1} << 20;  // bytes of stored records a thread gathers per write

void validar_parte(const Escaneo& e, const Almacenaje& a, Parte& t) {
  const size_t ancho = e.formador.ancho();
  std::string bloque;
  size_t bloque_desde = t.desde;
  auto volcar = [&](size_t hasta) {
    if (!bloque.empty()) {
      const uint32_t desde = a.base + static_cast<uint32_t>(bloque_desde);
      a.altas->escribir_reservados(desde, bloque);
      if (e.al_guardar) e.al_guardar(desde, bloque);
    }
    bloque.clear();
    bloque_desde = hasta;
  };
  if (a.altas) bloque.reserve(kBloqueHilo + ancho);
  // The guessed previous record in its stored form, and room for the next.
  // Each keeps the views of its fields: swapping the two swaps their bytes.
  std::vector<char> previo(ancho, ' '), actual(ancho, ' ');
  if (t.desde > 0) e.formador.formar(e.registro(t.desde - 1), previo.data());
  std::vector<std::string_view> r, ant, de_actual;
  e.de_almacen.vistas(previo.data() + 1, ant);
  e.de_almacen.vistas(actual.data() + 1, de_actual);
  // Each record is copied where the views of its fields are already built.
  std::vector<char> leido(e.de_trabajo.ancho());
  e.de_trabajo.vistas(leido.data(), r);
  const char* p = leido.data();
  std::vector<validacion::Falla> fallas;
  for (size_t i = t.desde; i < t.hasta; ++i) {
    if (i + kRegistrosAnticipados < t.hasta)
      memoria::anticipar(e.registro(i + kRegistrosAnticipados), e.de_trabajo.ancho());
    std::memcpy(leido.data(), e.registro(i), leido.size());
    fallas.clear();
    t.pasa[i - t.desde] = validacion::aplicar_reglas(e.c, r, ant, validacion::Modo::lote, fallas, nullptr);
    for (const auto& x : fallas) t.fallas.emplace_back(i, x);
    e.formador.formar(p, actual.data());
    if (a.altas) {
      bloque.append(actual.data(), actual.size());
      if (bloque.size() >= kBloqueHilo) volcar(i + 1);
    }
    previo.swap(actual);
    ant.swap(de_actual);
  }
  if (a.altas) volcar(t.hasta);
}

}  // namespace

void escanear_en_paralelo(Escaneo& e, unsigned hilos) {
  const size_t n = e.orden.size();
  // Several parts for each thread, taken as they go (each part begins from
  // the record before it, so any cut gives the same result).
  std::vector<Parte> partes = paralelo::partes_de<Parte>(n, hilos);
  // The outcomes are taken here at once rather than by each part on its
  // thread, where what stays until the end would pin the room that thread
  // frees as it goes (its blocks) and keep it from going back to the system.
  std::vector<uint8_t> pasa(n, 0);
  for (Parte& t : partes) t.pasa = pasa.data() + t.desde;
  Almacenaje a;
  if (e.altas && n > 0) {
    a.altas = &*e.altas;
    a.base = e.altas->reservar(static_cast<uint32_t>(n));
  }
  paralelo::en_partes(hilos, partes.size(), [&](size_t k) { validar_parte(e, a, partes[k]); });

  // Invariant 2: the outcomes taken in order.
  std::string guardado(e.formador.ancho(), ' ');  // the record stored last, stored form
  std::vector<std::string_view> r, ant;
  std::vector<validacion::Falla> fallas;
  long long ultimo = -1;  // scan position of the record stored last
  long long ant_de = -1;  // position whose stored form `guardado` holds (-1: blank)
  // `guardado` and `ant` in the stored form of the record stored last, and
  // the coefficient it took.
  auto anterior_guardado = [&]() {
    if (ultimo < 0 || ant_de == ultimo) return;
    e.formador.formar(e.registro(static_cast<size_t>(ultimo)), guardado.data(), &e.c.ncoef_aforo);
    e.de_almacen.vistas(guardado.data() + 1, ant);
    ant_de = ultimo;
  };
  e.de_almacen.vistas(guardado.data() + 1, ant);
  uint64_t hecho = 0;
  size_t ultimo_leido = n;
  for (const Parte& t : partes) {
    // A part without failures (every record passed against the one before
    // it as guessed) whose first guess was right: its records all pass as
    // one after the other, and it is taken whole.
    if (t.fallas.empty() && t.hasta > t.desde && (t.desde == 0 || ultimo == static_cast<long long>(t.desde) - 1)) {
      const uint64_t tomados = e.avisar_tramo(hecho, t.hasta - t.desde);
      hecho += tomados;
      ultimo_leido = t.desde + static_cast<size_t>(tomados) - 1;
      ultimo = static_cast<long long>(ultimo_leido);
      e.c.nroreg = e.orden[ultimo_leido];
      if (e.cancelado) break;
      continue;
    }
    size_t k = 0;
    for (size_t i = t.desde; i < t.hasta; ++i) {
      e.c.nroreg = e.orden[i];
      bool ok;
      fallas.clear();
      const size_t primera = k;
      while (k < t.fallas.size() && t.fallas[k].first == i) ++k;
      if (i == 0 || ultimo == static_cast<long long>(i) - 1) {
        ok = t.pasa[i - t.desde] != 0;
        for (size_t j = primera; j < k; ++j) fallas.push_back(t.fallas[j].second);
      } else {
        // The guess was wrong: the record before failed.
        anterior_guardado();
        e.de_trabajo.vistas(e.registro(i), r);
        ok = validacion::aplicar_reglas(e.c, r, ant, validacion::Modo::lote, fallas, nullptr);
      }
      if (!fallas.empty()) validacion::anotar(e.c, e.trabajo.valor(e.orden[i], 1), fallas);
      if (ok) ultimo = static_cast<long long>(i);
      else e.con_errores = true;
      ultimo_leido = i;
      if (e.avisar(++hecho)) break;
    }
    if (e.cancelado) break;
  }
  if (!e.cancelado) e.avisar_final(hecho);
  // The arrays and the coefficient as one record after the other leaves them.
  anterior_guardado();
  e.dejar_arreglos(ultimo_leido, guardado.data());
}

}  // namespace quelvara::carga::interna
