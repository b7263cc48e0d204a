/*
 * Indexes the fixed-width lines of each form by a packed key and compares two such indexes in one
 * sorted merge. Building an index checks the line widths, sorts small records instead of the text,
 * and sums the totals; the merge then yields differences as positions, which are turned into field
 * values only when asked for. The indexes are views into mapped files or strings owned by the
 * presentation object, so those bytes must stay in place while an index or a difference is in use.
 * The three forms are handled in parallel, each thread writing only its own slots.
 */
#include "core/presentacion/comparacion.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <functional>
#include <map>
#include <utility>

#include "core/comun/texto.h"
#include "core/presentacion/escritura.h"
#include "platform/paralelo.h"
#include "platform/plataforma.h"
#include "platform/rutas.h"

namespace quelvara::presentacion {

namespace {

using datos::Formula;

const tabla::Estructura& esquema(Formula f) { return datos::formulario(f).esquema_present(); }

// Offset of the named field within a presentation line (no deletion mark).
size_t desde(const tabla::Estructura& e, std::string_view campo) {
  // The field must exist: posicion gives a negative number for a missing one, so an optional field
  // such as impafor is tested before this is called.
  return static_cast<size_t>(e.desplazamiento(e.posicion(campo)) - 1);
}

size_t ancho(const tabla::Estructura& e, std::string_view campo) {
  return static_cast<size_t>(e.campos[static_cast<size_t>(e.posicion(campo))].ancho);
}

// The fields whose bytes, one after another, make the sort key of a line:
// the tag's fields, and for Form 9999 the sequence after them.
std::vector<std::string_view> campos_de_orden(Formula f) {
  // The order counts: the matching key is a prefix of the sort key, so nrosec has to come last for
  // its bytes to be cut off without touching the rest.
  switch (f) {
    case Formula::F2929: return {"refer", "moneda", "situacion"};
    case Formula::F3055: return {"refer", "moneda", "situacion", "instrumen"};
    case Formula::F9999: return {"refer", "moneda", "nrosec"};
  }
  return {};
}

// The presentation's stamp, not part of a record.
bool es_sello(std::string_view campo) {
  return texto::iguales_sin_caso(campo, "codent") || texto::iguales_sin_caso(campo, "reddes") ||
         texto::iguales_sin_caso(campo, "redhas") || texto::iguales_sin_caso(campo, "version");
}

bool es_fecha(std::string_view v) {
  return v.size() == 8 && std::all_of(v.begin(), v.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

// Reads the lines once, checking each one's width, packing its key and noting its offset; then
// sorts, and for Form 9999 groups the sorted pieces into items.
Presentados::Presentados(Formula f, std::string_view lineas, std::string_view origen)
    : f_(f), texto_(lineas), ancho_(static_cast<size_t>(datos::formulario(f).ancho_presentacion)) {
  const tabla::Estructura& e = esquema(f);
  std::vector<std::pair<size_t, size_t>> trozos;  // offset and width of each key field
  size_t largo = 0;
  for (std::string_view c : campos_de_orden(f)) {
    trozos.emplace_back(desde(e, c), ancho(e, c));
    largo += trozos.back().second;
  }
  largo_orden_ = largo;
  // Two lines of one item differ in nrosec, so it orders them but takes no part in matching.
  largo_clave_ = f == Formula::F9999 ? largo - ancho(e, "nrosec") : largo;

  // The totals, summed as the lines are read (Form 9999: by item, below).
  const size_t d_inst = desde(e, "instrumen"), d_mon = desde(e, "moneda"), d_imp = desde(e, "importe");
  const size_t a_imp = ancho(e, "importe");
  const bool con_aforo = e.posicion("impafor") >= 0;
  const size_t d_afor = con_aforo ? desde(e, "impafor") : 0;
  std::map<std::pair<char, char>, Totales> totales;
  Totales* t = nullptr;
  // `t` remembers the last total used, so a run of lines with the same instrument and currency
  // skips the map search. The pointer stays good because std::map does not move its elements on
  // insertion. Sums go to the `_ahora` members whichever side this index later plays; comparar
  // puts them on the right one.
  auto sumar = [&](std::string_view l) {
    const char inst = l[d_inst], mon = l[d_mon];
    if (!t || t->instrumen != inst || t->moneda != mon) {
      t = &totales.try_emplace({inst, mon}, Totales{inst, mon, {}, {}, {}, {}}).first->second;
    }
    t->importe_ahora += valores::Importe::del_campo(l.substr(d_imp, a_imp));
    if (con_aforo) t->aforo_ahora += valores::Importe::del_campo(l.substr(d_afor, a_imp));
  };

  // Form 9999 lines are only pieces at this point; its registros_ is filled after the sort, one
  // entry per item.
  std::vector<Registro>& todos = f == Formula::F9999 ? piezas_ : registros_;
  // Room for the width plus CR LF per line, and one more for a last line without its end: 306
  // bytes at width 100 give 306 / 102 + 1 = 4. It is only a reservation, so lines ending in LF
  // alone may exceed it.
  const size_t previstas = lineas.size() / (ancho_ + 2) + 1;
  todos.reserve(previstas);
  inicios_.reserve(previstas);
  char k[16];
  for (size_t pos = 0, n = 1; pos < lineas.size(); ++n) {
    const size_t fin = pos + ancho_;
    size_t siguiente = std::string_view::npos;
    // `siguiente` stays npos unless the full width is followed by the end of the text, LF or CR
    // LF; an LF inside the width also rejects the line.
    if (fin <= lineas.size() && lineas.substr(pos, ancho_).find('\n') == std::string_view::npos) {
      if (fin == lineas.size()) siguiente = fin;  // the last line without its end
      else if (lineas[fin] == '\n') siguiente = fin + 1;
      else if (lineas[fin] == '\r' && fin + 1 < lineas.size() && lineas[fin + 1] == '\n') siguiente = fin + 2;
    }
    // The count is bounded because Registro numbers lines in 32 bits; positions thus stay below
    // UINT32_MAX, which Diferencia reserves as kNinguno.
    if (siguiente == std::string_view::npos || inicios_.size() >= UINT32_MAX)
      throw LineasInvalidas(texto::latin1("La línea ") + std::to_string(n) + " de " + std::string(origen) +
                            " no tiene " + std::to_string(ancho_) + " caracteres.");
    // Cleared for each line, so that the bytes after a short key are zero and do not disturb the
    // order. Only the first twelve bytes are packed, so the sort key must fit in them.
    std::fill(std::begin(k), std::end(k), '\0');
    char* p = k;
    for (const auto& [d, w] : trozos) p = std::copy_n(lineas.data() + pos + d, w, p);
    Registro r{0, 0, static_cast<uint32_t>(inicios_.size())};
    // The first byte ends up highest, so comparing the numbers orders as comparing the bytes
    // would. For "000123P1H", `alto` holds "000123P1" and `bajo` is 0x48000000, the "H" and three
    // zeros. The cast to unsigned char keeps bytes above 127 from being sign-extended.
    for (size_t i = 0; i < 8; ++i) r.alto = (r.alto << 8) | static_cast<unsigned char>(k[i]);
    for (size_t i = 8; i < 12; ++i) r.bajo = (r.bajo << 8) | static_cast<unsigned char>(k[i]);
    inicios_.push_back(pos);
    todos.push_back(r);
    // Form 9999 waits until its items are known, so that an item's amount is counted once however
    // many lines describe it.
    if (f != Formula::F9999) sumar(lineas.substr(pos, ancho_));
    pos = siguiente;
  }
  std::sort(todos.begin(), todos.end());
  if (f == Formula::F9999) {
    // The items: runs of equal reference and currency.
    for (size_t i = 0; i < piezas_.size();) {
      // The sort has put the pieces of an item side by side. Three pieces, two of one key and one
      // of the next, give the items {0, 2} and {2, 1}.
      size_t j = i + 1;
      while (j < piezas_.size() && comparar_claves(piezas_[i], piezas_[j]) == 0) ++j;
      registros_.push_back(piezas_[i]);
      items_.push_back({static_cast<uint32_t>(i), static_cast<uint32_t>(j - i)});
      // The amount, instrument and currency of an item are taken from its first piece.
      sumar(linea(piezas_[i]));
      i = j;
    }
  }
  for (auto& [clave, tt] : totales) totales_.push_back(tt);
}

int Presentados::comparar_claves(const Registro& a, const Registro& b) const {
  // The matching key is the first largo_clave_ bytes of the sort key.
  const unsigned quitar = static_cast<unsigned>(8 * (8 - std::min<size_t>(largo_clave_, 8)));
  // Shifting a 64-bit number by 64 is undefined, hence the separate case for an empty key.
  const uint64_t x = quitar >= 64 ? 0 : a.alto >> quitar, y = quitar >= 64 ? 0 : b.alto >> quitar;
  if (x != y) return x < y ? -1 : 1;
  if (largo_clave_ <= 8) return 0;
  return a.bajo < b.bajo ? -1 : a.bajo > b.bajo ? 1 : 0;
}

std::string Presentados::clave(size_t i) const {
  const Registro& r = registros_[i];
  std::string c;
  for (int b = 7; b >= 0; --b) c += static_cast<char>((r.alto >> (8 * b)) & 0xFF);
  for (int b = 3; b >= 0; --b) c += static_cast<char>((r.bajo >> (8 * b)) & 0xFF);
  // Cuts the zero filling and, for Form 9999, the sequence number.
  c.resize(largo_clave_);
  return c;
}

std::string Presentados::valor(size_t i, int campo) const {
  const tabla::Estructura& e = esquema(f_);
  const size_t d = static_cast<size_t>(e.desplazamiento(campo) - 1);
  const size_t a = static_cast<size_t>(e.campos[static_cast<size_t>(campo)].ancho);
  // Only the description spans the pieces of an item; its other fields are read from the first
  // piece, which is what registros_ holds.
  if (f_ == Formula::F9999 && campo == e.posicion("desc")) {
    std::string r;
    for (uint32_t p = items_[i].desde; p < items_[i].desde + items_[i].piezas; ++p)
      r += linea(piezas_[p]).substr(d, a);
    return r;
  }
  return std::string(linea(registros_[i]).substr(d, a));
}

std::string Presentados::valor(size_t i, std::string_view campo) const {
  const int c = esquema(f_).posicion(campo);
  return c < 0 ? std::string() : valor(i, c);
}

// Both sides must be of the same form: the layout and the byte ranges come from the current one
// and are applied to both.
ComparacionFormulario comparar(const Presentados& anterior, const Presentados& actual) {
  const Formula f = actual.formula();
  const tabla::Estructura& e = esquema(f);
  ComparacionFormulario r;
  r.formula = f;

  // The totals by instrument and currency: each side's, merged.
  std::map<std::pair<char, char>, Totales> totales;
  for (const Totales& t : anterior.totales_) {
    Totales& u =
        totales.try_emplace({t.instrumen, t.moneda}, Totales{t.instrumen, t.moneda, {}, {}, {}, {}}).first->second;
    // The earlier index keeps its own sums as `_ahora`, so they change name here. A pair of
    // instrument and currency found on one side only keeps zero on the other.
    u.importe_antes = t.importe_ahora;
    u.aforo_antes = t.aforo_ahora;
  }
  for (const Totales& t : actual.totales_) {
    Totales& u =
        totales.try_emplace({t.instrumen, t.moneda}, Totales{t.instrumen, t.moneda, {}, {}, {}, {}}).first->second;
    u.importe_ahora = t.importe_ahora;
    u.aforo_ahora = t.aforo_ahora;
  }
  for (auto& [k, t] : totales) r.totales.push_back(t);

  // The record's own bytes: every field but the stamp, as ranges of the line.
  std::vector<std::pair<size_t, size_t>> tramos;
  for (size_t c = 0; c < e.campos.size(); ++c) {
    if (es_sello(e.campos[c].nombre)) continue;
    const size_t d = static_cast<size_t>(e.desplazamiento(static_cast<int>(c)) - 1);
    const size_t a = static_cast<size_t>(e.campos[c].ancho);
    // Adjoining fields are merged to save comparisons: one at offset 10 of width 5 and the next at
    // 15 of width 3 become the single range (10, 8).
    if (!tramos.empty() && tramos.back().first + tramos.back().second == d) tramos.back().second += a;
    else tramos.emplace_back(d, a);
  }
  auto iguales = [&](size_t i, size_t j) {
    if (f == Formula::F9999) {
      const Presentados::Item& a = anterior.items_[i];
      const Presentados::Item& b = actual.items_[j];
      // Checked first so that the loop can use the same index on both sides without leaving either
      // item.
      if (a.piezas != b.piezas) return false;
      for (uint32_t k = 0; k < a.piezas; ++k) {
        const std::string_view la = anterior.linea(anterior.piezas_[a.desde + k]);
        const std::string_view lb = actual.linea(actual.piezas_[b.desde + k]);
        for (const auto& [d, w] : tramos)
          if (la.substr(d, w) != lb.substr(d, w)) return false;
      }
      return true;
    }
    const std::string_view la = anterior.linea(anterior.registros_[i]);
    const std::string_view lb = actual.linea(actual.registros_[j]);
    for (const auto& [d, w] : tramos)
      if (la.substr(d, w) != lb.substr(d, w)) return false;
    return true;
  };

  // The sorted merge.
  const size_t n = anterior.cantidad(), m = actual.cantidad();
  constexpr uint32_t kNo = Diferencia::kNinguno;
  constexpr size_t kAdelante = 16;  // lines asked of memory ahead of the merge
  size_t i = 0, j = 0;
  while (i < n || j < m) {
#if defined(__GNUC__)
    // Key order jumps about in the text, so the lines soon to be compared are requested early. It
    // is a hint to the processor and does not affect the result.
    if (i + kAdelante < n) __builtin_prefetch(anterior.linea(anterior.registros_[i + kAdelante]).data() + 21);
    if (j + kAdelante < m) __builtin_prefetch(actual.linea(actual.registros_[j + kAdelante]).data() + 21);
#endif
    // A side that has run out counts as the greater, which drains the other one and keeps
    // comparar_claves from indexing past the end. With keys A, B, D before and B, C, D now, A is
    // withdrawn, C is added, and B and D go on to be compared.
    const int c = i == n ? 1 : j == m ? -1 : actual.comparar_claves(anterior.registros_[i], actual.registros_[j]);
    if (c < 0) {
      r.diferencias.push_back({Novedad::Baja, static_cast<uint32_t>(i++), kNo});
      ++r.bajas;
    } else if (c > 0) {
      r.diferencias.push_back({Novedad::Alta, kNo, static_cast<uint32_t>(j++)});
      ++r.altas;
    } else {
      if (!iguales(i, j)) {
        r.diferencias.push_back({Novedad::Cambio, static_cast<uint32_t>(i), static_cast<uint32_t>(j)});
        ++r.cambios;
      }
      // Both sides advance even when nothing changed, so repeated keys pair off one to one: two
      // before against one now gives one pair and one withdrawal.
      ++i;
      ++j;
    }
  }
  return r;
}

std::vector<CampoCambiado> campos_cambiados(const Presentados& anterior, const Presentados& actual,
                                            const Diferencia& d) {
  std::vector<CampoCambiado> r;
  // Only a change has a valid position on both sides; the others carry kNinguno, which must not be
  // used as an index.
  if (d.novedad != Novedad::Cambio) return r;
  const tabla::Estructura& e = esquema(actual.formula());
  for (size_t c = 0; c < e.campos.size(); ++c) {
    const std::string_view nombre = e.campos[c].nombre;
    // Form 9999: the sequence numbers only number the pieces of the description.
    if (es_sello(nombre) || (actual.formula() == Formula::F9999 && texto::iguales_sin_caso(nombre, "nrosec")))
      continue;
    std::string a = anterior.valor(d.anterior, static_cast<int>(c));
    std::string b = actual.valor(d.actual, static_cast<int>(c));
    // Values are compared as stored and formatted only for display.
    if (a != b) r.push_back({nombre, mostrar(nombre, a), mostrar(nombre, b)});
  }
  return r;
}

const std::vector<std::string_view>& campos_de_detalle(Formula f) {
  // Static because the function returns a reference, which has to outlive the call.
  static const std::vector<std::string_view> kPersonas = {"nroiden", "nombre", "importe"};
  static const std::vector<std::string_view> kBienes = {"importe", "desc"};
  return f == Formula::F9999 ? kBienes : kPersonas;
}

void por_campo(const Presentados& anterior, const Presentados& actual, const ComparacionFormulario& c,
               const std::function<void(CampoDeDiferencia&&)>& hacer) {
  for (const Diferencia& d : c.diferencias) {
    if (d.novedad == Novedad::Cambio) {
      for (CampoCambiado& k : campos_cambiados(anterior, actual, d))
        hacer({d.novedad, &actual, d.actual, texto::mayusculas(k.nombre), std::move(k.antes), std::move(k.ahora),
               anterior.valor(d.anterior, k.nombre), actual.valor(d.actual, k.nombre)});
      continue;
    }
    const bool alta = d.novedad == Novedad::Alta;
    const Presentados& p = alta ? actual : anterior;
    const uint32_t i = alta ? d.actual : d.anterior;
    for (std::string_view campo : campos_de_detalle(c.formula)) {
      // `g` is the value as stored and `v` the same as shown; both go to the side where the record
      // exists, and the other side gets empty strings.
      std::string g = p.valor(i, campo);
      std::string v = mostrar(campo, g);
      hacer({d.novedad, &p, i, texto::mayusculas(campo), alta ? std::string() : v, alta ? std::move(v) : std::string(),
             alta ? std::string() : g, alta ? std::move(g) : std::string()});
    }
  }
}

// The base class is initialised before the member, so the message is built from `a` before it is
// moved away.
ArchivoIlegible::ArchivoIlegible(std::filesystem::path a)
    : std::runtime_error("No se puede leer el archivo " + texto::latin1(plataforma::texto_utf8(a)) + "."),
      archivo(std::move(a)) {}

namespace {

// Runs hacer(0), hacer(1), hacer(2) (one per form) on up to three threads;
// the failure of the first form that failed is rethrown.
void por_formulario(const std::function<void(size_t)>& hacer) {
  std::array<std::exception_ptr, 3> fallas;
  const unsigned hilos = paralelo::hilos(3);
  paralelo::en_hilos(hilos, [&](unsigned h) {
    // Each thread takes every hilos-th form: with two threads, the first handles 0 and 2 and the
    // second 1. No lock is needed, since each form has its own slot in `fallas`.
    for (size_t k = h; k < 3; k += hilos) {
      try {
        hacer(k);
      } catch (...) {
        fallas[k] = std::current_exception();
      }
    }
  });
  // Runs after all the threads have finished, so the failure chosen depends on the form order and
  // not on which thread failed first.
  for (const std::exception_ptr& f : fallas)
    if (f) std::rethrow_exception(f);
}

}  // namespace

Presentacion::Presentacion(const std::filesystem::path& carpeta) {
  por_formulario([&](size_t k) {
    const datos::Formulario& f = *datos::formularios()[k];
    const std::filesystem::path archivo = carpeta / nombre_archivo(f);
    try {
      std::error_code ec;
      // An error while querying the file also gives false and ends here. ArchivoIlegible is not a
      // system_error, so the handler below lets it through; that handler converts the failures of
      // the mapping.
      if (!std::filesystem::is_regular_file(archivo, ec)) throw ArchivoIlegible(archivo);
      mapas_[k] = std::make_unique<plataforma::Mapa>(archivo);
    } catch (const std::system_error&) {
      throw ArchivoIlegible(archivo);
    }
    const std::string_view bytes(mapas_[k]->datos(), mapas_[k]->tamanio());
    // Outside the try, so that LineasInvalidas reaches the caller unchanged. The index looks into
    // the mapping, which mapas_ keeps open.
    formularios_[k] = std::make_unique<Presentados>(f.formula, bytes, texto::latin1(plataforma::texto_utf8(archivo)));
  });
}

Presentacion::Presentacion(const std::function<std::string(const datos::Formulario&)>& formar) {
  por_formulario([&](size_t k) {
    const datos::Formulario& f = *datos::formularios()[k];
    // Stored in the member before indexing, because the index views these bytes and a temporary
    // string would be gone after the statement.
    lineas_[k] = formar(f);
    formularios_[k] = std::make_unique<Presentados>(f.formula, lineas_[k], nombre_archivo(f));
  });
}

// Defined here because the header only declares Mapa, and destroying a unique_ptr needs the
// complete type.
Presentacion::~Presentacion() = default;

std::array<ComparacionFormulario, 3> comparar(const Presentacion& anterior, const Presentacion& actual) {
  std::array<ComparacionFormulario, 3> r;
  const unsigned hilos = paralelo::hilos(3);
  paralelo::en_hilos(hilos, [&](unsigned h) {
    // Each thread writes only its own elements of `r`, so the results come out in form order
    // without locking.
    for (size_t k = h; k < 3; k += hilos) r[k] = comparar(anterior.formulario(k), actual.formulario(k));
  });
  return r;
}

Forma forma(std::string_view campo) {
  if (texto::iguales_sin_caso(campo, "importe") || texto::iguales_sin_caso(campo, "impafor")) return Forma::Importe;
  if (texto::iguales_sin_caso(campo, "vencto") || texto::iguales_sin_caso(campo, "feconst")) return Forma::Fecha;
  return Forma::Texto;
}

std::string mostrar(std::string_view campo, std::string_view valor) {
  const std::string_view v = texto::recortar_der(valor);
  const Forma f = forma(campo);
  // An amount that is empty or holds anything but digits is shown as plain text instead of being
  // converted.
  if (f == Forma::Importe && !v.empty() &&
      std::all_of(v.begin(), v.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return valores::Importe::del_campo(v).texto();
  // A date left blank is empty after the trimming, fails es_fecha and is returned as an empty
  // string.
  if (f == Forma::Fecha && es_fecha(v)) return valores::dia(v);
  return std::string(v);
}

}  // namespace quelvara::presentacion
