// The batch import: the batch file read into its work table, and the
// batch-mode scan that validates every record and stores those that pass.
#include "core/carga/importacion.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <exception>
#include <optional>
#include <stdexcept>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "core/comun/paralelo.h"
#include "core/app/pramel.h"
#include "core/comun/texto.h"
#include "core/datos/catalogos.h"
#include "core/validacion/campos.h"
#include "core/validacion/formularios.h"

namespace quelvara::carga {

namespace {

using datos::Formula;

constexpr uint64_t kCadaProgreso = 4096;

// What the scan needs of each form: its record arrays, its operation, the
// fields stored in upper case (1-based) and where impafor and importe are.
struct Forma {
  std::vector<std::string> pramel::*registro;
  std::vector<std::string> pramel::*anterior;
  bool (*valida)(pramel&, char);
  std::vector<int> mayusculas;
  int importe;  // field number, 0 when the form stores no haircut amount
};

const Forma& forma(Formula f) {
  static const Forma f2929{&pramel::r2929, &pramel::r2929ant, validacion::valida_f2929,
                           {5, 7, 8, 9, 10, 12, 16, 19}, 14};
  static const Forma f3055{&pramel::r3055, &pramel::r3055ant, validacion::valida_f3055,
                           {7, 8, 9, 10, 12, 13, 14, 15, 16, 17, 19, 23, 26}, 21};
  static const Forma f9999{&pramel::r9999, &pramel::r9999ant, validacion::valida_f9999, {}, 0};
  switch (f) {
    case Formula::F2929: return f2929;
    case Formula::F3055: return f3055;
    case Formula::F9999: return f9999;
  }
  throw std::logic_error("formulario desconocido");
}

// The coefficient of each instrument letter, looked up in the catalogue once per import.
class Coeficientes {
 public:
  explicit Coeficientes(const tabla::Tabla* aforo) : aforo_(aforo) {}
  double de(char letra) {
    std::optional<double>& c = cache_[static_cast<unsigned char>(texto::mayuscula(letra))];
    if (!c) {
      std::optional<double> v;
      if (aforo_) v = datos::coeficiente_aforo(*aforo_, std::string_view(&letra, 1));
      c = v.value_or(0.0);
    }
    return *c;
  }

 private:
  const tabla::Tabla* aforo_;
  std::array<std::optional<double>, 256> cache_{};
};

// impafor as 11 characters: 11 digits, or a minus sign and 10 digits.
void escribir_aforado(long long h, char* destino) {
  std::memset(destino, '0', 11);
  unsigned long long v = h < 0 ? 0ULL - static_cast<unsigned long long>(h) : static_cast<unsigned long long>(h);
  for (size_t i = 11; i-- > (h < 0 ? 1u : 0u) && v;) {
    destino[i] = static_cast<char>('0' + v % 10);
    v /= 10;
  }
  if (h < 0) destino[0] = '-';
}

void escribir_aforado(long long h, std::string& destino) {
  destino.assign(11, '0');
  escribir_aforado(h, destino.data());
}

// Latin-1 upper case, byte by byte.
const std::array<char, 256>& tabla_mayusculas() {
  static const std::array<char, 256> t = [] {
    std::array<char, 256> m{};
    for (int c = 0; c < 256; ++c) m[static_cast<size_t>(c)] = texto::mayuscula(static_cast<char>(c));
    return m;
  }();
  return t;
}

// The stored record formed in place from the record array that was validated
// (its fields at full width, less impafor, Form 9999's description already
// cleaned): the upper-cased fields, impafor blank.
void formar_campos(const Forma& fm, const tabla::Estructura& almacen, std::vector<std::string>& almacenado) {
  const size_t leidos = almacenado.size();
  almacenado.resize(almacen.campos.size());
  for (size_t i = leidos; i < almacenado.size(); ++i)
    almacenado[i].assign(static_cast<size_t>(almacen.campos[i].ancho), ' ');
  const std::array<char, 256>& may = tabla_mayusculas();
  for (int n : fm.mayusculas)
    for (char& c : almacenado[static_cast<size_t>(n - 1)]) c = may[static_cast<unsigned char>(c)];
}

// impafor of a formed record, the coefficient left in oapp.ncoef_aforo.
void formar_aforo(const Forma& fm, Coeficientes& coef, pramel& oapp, std::vector<std::string>& almacenado) {
  if (fm.importe == 0) return;
  const std::string& ins = almacenado[4];
  oapp.ncoef_aforo = ins.empty() ? 0.0 : coef.de(ins[0]);
  const long long centesimos = validacion::en_centesimos(oapp.ncoef_aforo);
  const long long h = validacion::importe_aforado(
      texto::valor_numerico(almacenado[static_cast<size_t>(fm.importe - 1)]), centesimos);
  escribir_aforado(h, almacenado.back());
}

void formar(const Forma& fm, const tabla::Estructura& almacen, Coeficientes& coef, pramel& oapp,
            std::vector<std::string>& almacenado) {
  formar_campos(fm, almacen, almacenado);
  formar_aforo(fm, coef, oapp, almacenado);
}

// The stored record formed straight from a work-table record's bytes, with
// the same bytes as reading it into an array, cleaning Form 9999's
// description, formar() and the append's layout of each field (N fields
// right-aligned), so that the scan's threads store records without an array
// of strings per record. The coefficients are taken from the catalogue
// beforehand: several threads may form records at once.
class Formador {
 public:
  Formador(Formula f, const Forma& fm, const tabla::Estructura& trabajo, const tabla::Estructura& almacen,
           Coeficientes& coef) {
    const auto& ct = trabajo.campos;
    const auto& ca = almacen.campos;
    valido_ = ct.size() <= ca.size() && (fm.importe == 0 || ct.size() < ca.size()) &&
              fm.importe <= static_cast<int>(ct.size());
    for (size_t i = 0; valido_ && i < ct.size(); ++i)
      valido_ = ct[i].ancho == ca[i].ancho && ct[i].tipo == ca[i].tipo;
    for (int n : fm.mayusculas) valido_ = valido_ && n >= 1 && static_cast<size_t>(n) <= ct.size();
    if (!valido_) return;
    std::vector<size_t> desde(ca.size() + 1, 1);
    for (size_t i = 0; i < ca.size(); ++i) desde[i + 1] = desde[i] + static_cast<size_t>(ca[i].ancho);
    ancho_trabajo_ = desde[ct.size()] - 1;
    ancho_almacen_ = desde[ca.size()];
    auto tramo = [&](int nro) {
      return Tramo{desde[static_cast<size_t>(nro - 1)], static_cast<size_t>(ca[static_cast<size_t>(nro - 1)].ancho)};
    };
    if (f == Formula::F9999 && ct.size() >= 7) {
      limpia_ = true;
      descripcion_ = tramo(7);
    }
    for (int n : fm.mayusculas) mayusculas_.push_back(tramo(n));
    for (size_t i = 0; i < ca.size(); ++i)
      if (ca[i].tipo == tabla::Tipo::Numerico) numericos_.push_back(tramo(static_cast<int>(i) + 1));
    if (fm.importe != 0) {
      con_aforo_ = true;
      instrumento_ = tramo(5);
      importe_ = tramo(fm.importe);
      aforo_ = tramo(static_cast<int>(ca.size()));
      for (int c = 0; c < 256; ++c) coeficientes_[static_cast<size_t>(c)] = coef.de(static_cast<char>(c));
    }
  }
  bool valido() const { return valido_; }
  // Bytes of a stored record, deletion mark included.
  size_t ancho() const { return ancho_almacen_; }

  // `trabajo`: the work record less its deletion mark; `destino`: ancho()
  // bytes. Leaves the coefficient used in `ncoef` (untouched for a form
  // without impafor).
  void formar(const char* trabajo, char* d, double& ncoef) const {
    d[0] = ' ';
    std::memcpy(d + 1, trabajo, ancho_trabajo_);
    std::memset(d + 1 + ancho_trabajo_, ' ', ancho_almacen_ - 1 - ancho_trabajo_);
    if (limpia_ && !texto::en_blanco(std::string_view(d + descripcion_.desde, descripcion_.ancho)))
      validacion::limpiar_descripcion(d + descripcion_.desde, descripcion_.ancho);
    const std::array<char, 256>& may = tabla_mayusculas();
    for (const Tramo& t : mayusculas_)
      for (char *c = d + t.desde, *fin = c + t.ancho; c < fin; ++c) *c = may[static_cast<unsigned char>(*c)];
    if (con_aforo_) {
      ncoef = coeficientes_[static_cast<unsigned char>(d[instrumento_.desde])];
      const long long h =
          validacion::importe_aforado(texto::valor_numerico(std::string_view(d + importe_.desde, importe_.ancho)),
                                      validacion::en_centesimos(ncoef));
      char cifras[11];
      escribir_aforado(h, cifras);
      std::memcpy(d + aforo_.desde, cifras, std::min(sizeof cifras, aforo_.ancho));
    }
    for (const Tramo& t : numericos_) {
      char* f = d + t.desde;
      if (f[t.ancho - 1] != ' ') continue;  // ends in a non-blank: already where the append puts it
      const std::string_view v = texto::recortar(std::string_view(f, t.ancho));
      if (v.empty()) continue;
      std::memmove(f + t.ancho - v.size(), v.data(), v.size());
      std::memset(f, ' ', t.ancho - v.size());
    }
  }

 private:
  struct Tramo {
    size_t desde = 0, ancho = 0;  // within the record, the deletion mark at 0
  };
  bool valido_ = false;
  size_t ancho_trabajo_ = 0, ancho_almacen_ = 0;
  bool limpia_ = false, con_aforo_ = false;
  Tramo descripcion_, instrumento_, importe_, aforo_;
  std::vector<Tramo> mayusculas_, numericos_;
  std::array<double, 256> coeficientes_{};
};

// Asks the memory for a work-table record a few steps ahead of the scan,
// which visits the records in tag order rather than where they lie.
inline void anticipar(const tabla::Tabla& t, uint32_t recno, size_t bytes) {
#if defined(__GNUC__)
  const char* p = t.valor(recno, 0).data();
  for (size_t i = 0; i < bytes; i += 64) __builtin_prefetch(p + i);
#else
  (void)t, (void)recno, (void)bytes;
#endif
}

void en_blanco(const tabla::Estructura& e, std::vector<std::string>& a) {
  a.resize(e.campos.size());
  for (size_t i = 0; i < a.size(); ++i) a[i].assign(static_cast<size_t>(e.campos[i].ancho), ' ');
}

// Clears pramel's open error append however the scan ends.
struct LoteDeErrores {
  pramel& oapp;
  ~LoteDeErrores() { oapp.berror_lote = nullptr; }
};

}  // namespace

std::unique_ptr<tabla::Tabla> leer_lote(Formula f, const std::filesystem::path& archivo) {
  const datos::Formulario& form = datos::formulario(f);
  auto t = tabla::Tabla::en_memoria(form.esquema_trabajo());
  const size_t ancho = static_cast<size_t>(form.ancho_lote);
  // A line whose record columns hold only blanks (an empty one included) is no record.
  t->agregar_desde_texto(archivo, [ancho](std::string_view linea) {
    return !texto::en_blanco(linea.substr(0, std::min(ancho, linea.size())));
  });
  t->fijar_orden(form.etiqueta_lote);
  return t;
}

namespace {

constexpr size_t kAdelanto = 8;      // records read ahead of the scan
constexpr size_t kParaHilos = 32768;  // from this many records the rules run on several threads

// What both ways of scanning share.
struct Escaneo {
  pramel& oapp;
  Formula f;
  const Forma& fm;
  const tabla::Estructura& almacen;
  const tabla::Tabla& trabajo;
  const std::vector<uint32_t>& orden;
  std::optional<tabla::Tabla::Lote>& altas;
  const std::function<bool(uint64_t, uint64_t)>& progreso;
  Coeficientes coef;
  bool con_errores = false;
  bool cancelado = false;

  size_t ancho() const { return static_cast<size_t>(trabajo.estructura().ancho_registro()); }
  // After each record: true when the scan is to stop.
  bool avisar(uint64_t hecho) {
    if (progreso && hecho % kCadaProgreso == 0 && !progreso(hecho, orden.size())) cancelado = true;
    return cancelado;
  }
  void avisar_final(uint64_t hecho) {
    if (!cancelado && progreso && hecho % kCadaProgreso != 0) cancelado = !progreso(hecho, orden.size());
  }
};

// One record after the other through the form's validation operation.
void escanear(Escaneo& e) {
  std::vector<std::string>& r = e.oapp.*e.fm.registro;
  std::vector<std::string>& ant = e.oapp.*e.fm.anterior;
  const size_t ancho = e.ancho();
  uint64_t hecho = 0;
  for (size_t i = 0; i < e.orden.size(); ++i) {
    if (i + kAdelanto < e.orden.size()) anticipar(e.trabajo, e.orden[i + kAdelanto], ancho);
    const uint32_t recno = e.orden[i];
    e.trabajo.leer(recno, r);
    e.oapp.nroreg = recno;
    if (e.fm.valida(e.oapp, 'L')) {
      // The record that passed becomes the previous one, as stored; the
      // arrays trade places, so nothing is copied.
      r.swap(ant);
      formar(e.fm, e.almacen, e.coef, e.oapp, ant);
      if (e.altas) e.altas->agregar(ant);
    } else {
      e.con_errores = true;
    }
    if (e.avisar(++hecho)) return;
  }
  e.avisar_final(hecho);
}

// A stretch of the scan order validated by one thread on the guess that each
// record's previous one is the record just before it, stored. The guess is
// right for every record that follows a record that passed.
struct Tramo {
  size_t desde = 0, hasta = 0;
  std::vector<uint8_t> pasa;
  std::vector<std::pair<size_t, validacion::Falla>> fallas;  // scan position, failure
  std::exception_ptr error;
};

// Where the threads store the records: the append's room reserved for every
// record of the scan, record i of the scan order at batch position base + i.
// Only a batch in which every record passed is confirmed, and then every
// guess was right and every record is stored where it would have been one
// after the other; any other batch is discarded whole.
struct Almacenaje {
  tabla::Tabla::Lote* altas = nullptr;  // null: the records are not stored by the threads
  const Formador* formador = nullptr;
  uint32_t base = 0;
};

constexpr size_t kBloqueHilo = 1u << 20;  // bytes of stored records a thread gathers per write

void supuesto(const Escaneo& e, const Almacenaje& a, Tramo& t) {
  try {
    std::string bloque;
    size_t bloque_desde = t.desde;
    double ncoef = 0;
    auto volcar = [&](size_t hasta) {
      if (!bloque.empty()) a.altas->escribir_reservados(a.base + static_cast<uint32_t>(bloque_desde), bloque);
      bloque.clear();
      bloque_desde = hasta;
    };
    if (a.altas) bloque.reserve(kBloqueHilo + a.formador->ancho());
    std::vector<std::string> r, ant;
    std::vector<validacion::Falla> fallas;
    if (t.desde == 0) {
      en_blanco(e.almacen, ant);
    } else {
      e.trabajo.leer(e.orden[t.desde - 1], ant);
      validacion::limpiar_registro(e.f, ant);
      formar_campos(e.fm, e.almacen, ant);
    }
    t.pasa.assign(t.hasta - t.desde, 0);
    const size_t ancho = e.ancho();
    for (size_t i = t.desde; i < t.hasta; ++i) {
      if (i + kAdelanto < t.hasta) anticipar(e.trabajo, e.orden[i + kAdelanto], ancho);
      e.trabajo.leer(e.orden[i], r);
      fallas.clear();
      t.pasa[i - t.desde] = validacion::aplicar_reglas(e.oapp, e.f, r, ant, 'L', fallas);
      for (const auto& x : fallas) t.fallas.emplace_back(i, x);
      if (a.altas) {
        const size_t p = bloque.size();
        bloque.resize(p + a.formador->ancho());
        a.formador->formar(e.trabajo.valor(e.orden[i], 0).data(), bloque.data() + p, ncoef);
        if (bloque.size() >= kBloqueHilo) volcar(i + 1);
      }
      r.swap(ant);
      formar_campos(e.fm, e.almacen, ant);
    }
    if (a.altas) volcar(t.hasta);
  } catch (...) {
    t.error = std::current_exception();
  }
}

// The rules run on several threads over stretches of the scan order, which
// also lay out every record's stored form in the append's reserved room;
// then, in order, each record takes its guessed result when the record
// before it passed, and is validated again against the record stored last
// otherwise. The rows, the stored records and the previous record come out
// exactly as one record after the other would give them.
void escanear_en_paralelo(Escaneo& e, unsigned hilos) {
  const size_t n = e.orden.size();
  std::vector<Tramo> tramos(hilos);
  for (unsigned h = 0; h < hilos; ++h) {
    tramos[h].desde = n * h / hilos;
    tramos[h].hasta = n * (h + 1) / hilos;
  }
  const Formador formador(e.f, e.fm, e.trabajo.estructura(), e.almacen, e.coef);
  Almacenaje a;
  if (e.altas && formador.valido() && n > 0) {
    a.altas = &*e.altas;
    a.formador = &formador;
    a.base = e.altas->reservar(static_cast<uint32_t>(n));
  }
  {
    std::vector<std::thread> trabajadores;
    for (unsigned h = 1; h < hilos; ++h) {
      try {
        trabajadores.emplace_back(supuesto, std::cref(e), std::cref(a), std::ref(tramos[h]));
      } catch (const std::system_error&) {
        supuesto(e, a, tramos[h]);  // no thread to be had: this one does it
      }
    }
    supuesto(e, a, tramos[0]);
    for (auto& t : trabajadores) t.join();
  }
  for (const Tramo& t : tramos)
    if (t.error) std::rethrow_exception(t.error);

  std::vector<std::string>& r = e.oapp.*e.fm.registro;
  std::vector<std::string>& ant = e.oapp.*e.fm.anterior;
  std::vector<std::string> guardado;  // a record to store, when the threads did not
  std::vector<validacion::Falla> fallas;
  long long ultimo = -1;              // scan position of the record stored last
  long long ant_de = -1;              // position whose stored form `ant` holds (-1: blank)
  en_blanco(e.almacen, ant);
  uint64_t hecho = 0;
  for (const Tramo& t : tramos) {
    size_t k = 0;
    for (size_t i = t.desde; i < t.hasta; ++i) {
      const uint32_t recno = e.orden[i];
      e.oapp.nroreg = recno;
      bool ok;
      fallas.clear();
      const size_t primera = k;
      while (k < t.fallas.size() && t.fallas[k].first == i) ++k;
      if (i == 0 || ultimo == static_cast<long long>(i) - 1) {
        ok = t.pasa[i - t.desde] != 0;
        for (size_t j = primera; j < k; ++j) fallas.push_back(t.fallas[j].second);
      } else {
        // The guess was wrong: the record before failed.
        if (ant_de != ultimo) {
          e.trabajo.leer(e.orden[static_cast<size_t>(ultimo)], ant);
          validacion::limpiar_registro(e.f, ant);
          formar(e.fm, e.almacen, e.coef, e.oapp, ant);
          ant_de = ultimo;
        }
        e.trabajo.leer(recno, r);
        ok = validacion::aplicar_reglas(e.oapp, e.f, r, ant, 'L', fallas);
      }
      if (!fallas.empty()) validacion::anotar(e.oapp, e.f, e.trabajo.valor(recno, 1), fallas);
      if (ok) {
        ultimo = static_cast<long long>(i);
        if (e.altas && !a.altas) {
          e.trabajo.leer(recno, guardado);
          validacion::limpiar_registro(e.f, guardado);
          formar(e.fm, e.almacen, e.coef, e.oapp, guardado);
          e.altas->agregar(guardado);
        }
      } else {
        e.con_errores = true;
      }
      if (e.avisar(++hecho)) return;
    }
  }
  e.avisar_final(hecho);
  // The arrays as one record after the other leaves them: the last record
  // read, and the record stored last as stored.
  if (n > 0) {
    if (ultimo >= 0 && ant_de != ultimo) {
      e.trabajo.leer(e.orden[static_cast<size_t>(ultimo)], ant);
      validacion::limpiar_registro(e.f, ant);
      formar(e.fm, e.almacen, e.coef, e.oapp, ant);
    }
    e.trabajo.leer(e.orden[n - 1], r);
    validacion::limpiar_registro(e.f, r);
  }
}


}  // namespace

Resultado importar(pramel& oapp, Formula f, const tabla::Tabla& trabajo, tabla::Tabla* destino,
                   const std::function<bool(uint64_t, uint64_t)>& progreso) {
  if (!oapp.berror) throw std::logic_error("berror no está abierta");
  const datos::Formulario& form = datos::formulario(f);
  const Forma& fm = forma(f);

  std::optional<tabla::Tabla::Lote> altas;
  if (destino) altas.emplace(*destino);
  tabla::Tabla::Lote errores(*oapp.berror);
  LoteDeErrores guarda{oapp};
  oapp.berror_lote = &errores;

  // The previous record is the one this import stored last, as stored; blank until then.
  en_blanco(form.esquema(), oapp.*fm.anterior);
  const std::vector<uint32_t> orden = trabajo.recorrido();
  Escaneo e{oapp, f, fm, form.esquema(), trabajo, orden, altas, progreso, Coeficientes(oapp.aforo.get())};
  const unsigned hilos = paralelo::hilos(16);
  if (orden.size() >= kParaHilos && hilos > 1) escanear_en_paralelo(e, hilos);
  else escanear(e);

  errores.confirmar();
  oapp.berror_lote = nullptr;
  if (e.cancelado) return Resultado::Cancelado;
  if (e.con_errores) return Resultado::ConErrores;
  if (altas) altas->confirmar();
  return Resultado::Valido;
}

}  // namespace quelvara::carga
