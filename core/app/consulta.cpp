#include "core/app/consulta.h"

#include <cstring>
#include <initializer_list>
#include <stdexcept>

#include "core/comun/memoria.h"
#include "core/comun/texto.h"
#include "core/comun/valores.h"
#include "core/datos/catalogos.h"
#include "core/datos/esquemas.h"
#include "core/app/pramel.h"
#include "core/listados/formato.h"
#include "platform/paralelo.h"

namespace quelvara::consulta {

namespace {

using V = Vista;

const std::vector<Columna> k2929 = {
    {"Formula", "formula", V::Tal_cual, nullptr},
    {"Nro.Ref.", "refer", V::Tal_cual, "refer"},
    {"Moneda", "moneda", V::Tal_cual, nullptr},
    {"Situacion", "situacion", V::Tal_cual, nullptr},
    {"Instrumento", "instrumen", V::Tal_cual, nullptr},
    {"Cuit/Cuil", "nroiden", V::Tal_cual, "idenref"},
    {"Nombre", "nombre", V::Tal_cual, nullptr},
    {"Calle", "dlcalle", V::Tal_cual, nullptr},
    {"Nro.", "dlnro", V::Tal_cual, nullptr},
    {"Localidad", "dllocal", V::Tal_cual, nullptr},
    {"Provincia", "dlprov", V::Tal_cual, nullptr},
    {"CP", "dlcp", V::Tal_cual, nullptr},
    {"Vencimiento", "vencto", V::Tal_cual, "VTOREF"},
    {"Importe", "importe", V::Tal_cual, nullptr},
    {"Tasa", "ptasa", V::Tal_cual, nullptr},
    {"Tipo Tasa", "tipotasa", V::Tal_cual, nullptr},
    {"Tot.Cuotas", "totcuotas", V::Tal_cual, nullptr},
    {"Cuota. Cancel.", "cuotacanc", V::Tal_cual, nullptr},
    {"Observaciones", "obs", V::Tal_cual, nullptr},
    {"Imp.Aforado", "impafor", V::Tal_cual, nullptr},
};

const std::vector<Columna> k3055 = {
    {"Nro. Ref.", "refer", V::Tal_cual, "refer"},
    {"Moneda", "moneda", V::Tal_cual, nullptr},
    {"Situación", "situacion", V::Tal_cual, nullptr},
    {"Instrumento", "instrumen", V::Tal_cual, nullptr},
    {"Cuit/Cuil/CDI", "nroiden", V::Cuit, "idenref"},
    {"Nombre", "nombre", V::Tal_cual, nullptr},
    {"D.L. Calle", "dlcalle", V::Tal_cual, nullptr},
    {"D.L. Nro.", "dlnro", V::Tal_cual, nullptr},
    {"D.L. Localidad", "dllocal", V::Tal_cual, nullptr},
    {"D.L. Provincia", "dlprov", V::Provincia, nullptr},
    {"D.L.  Cod. Pos.", "dlcp", V::Tal_cual, nullptr},
    {"Nro. Escritura", "nroinst", V::Tal_cual, nullptr},
    {"Folio", "foliopat", V::Tal_cual, nullptr},
    {"Registro", "registro", V::Tal_cual, nullptr},
    {"Local. o Pcia.", "locpcia", V::Tal_cual, nullptr},
    {"Folio Real", "folioreal", V::Tal_cual, nullptr},
    {"F. Constituc.", "feconst", V::Fecha, nullptr},
    {"Per. Amortiz.", "peramort", V::Tal_cual, nullptr},
    {"Vencimiento", "vencto", V::Fecha, "vtoref"},
    {"Importe", "importe", V::Importe, nullptr},
    {"Tasa", "ptasa", V::Importe, nullptr},
    {"Tipo Tasa", "tipotasa", V::Tal_cual, nullptr},
    {"Cant. Cuotas", "totcuotas", V::Entero, nullptr},
    {"Cuotas Canc.", "cuotacanc", V::Entero, nullptr},
    {"Observaciones", "obs", V::Tal_cual, nullptr},
    {"Importe Aforado", "impafor", V::Importe, nullptr},
    {"Fideicomiso padre", "id_ff", V::Tal_cual, nullptr},
};

const std::vector<Columna> k9999 = {
    {"Nro. Ref.", "refer", V::Tal_cual, nullptr},       {"Moneda", "moneda", V::Tal_cual, nullptr},
    {"Instrumento", "instrumen", V::Tal_cual, nullptr}, {"Importe", "importe", V::Importe, nullptr},
    {"Descripción", "descri", V::Tal_cual, nullptr},
};

// Labels of the fields that the grids do not show, for the record sheet.
struct Etiqueta {
  const char* campo;
  const char* etiqueta;  // UTF-8
};
const Etiqueta kSinColumna[] = {
    {"formula", "Fórmula"},
    {"tipo_ff", "Tipo de fideicomiso"},
};

// The layout of temp_9999 without its description, which is read from f9999.
const tabla::Estructura& esquema_temp_9999() {
  static const tabla::Estructura e{{tabla::C("formula", 4), tabla::C("refer", 6), tabla::C("instrumen", 1),
                                    tabla::C("moneda", 1), tabla::C("importe", 11)},
                                   {{"ref", "refer+moneda"}}};
  return e;
}

std::string sin_blancos_finales(std::string_view v) { return std::string(texto::recortar_der(v)); }

const char* etiqueta_de(datos::Formula f, std::string_view campo) {
  for (const Columna& c : columnas(f))
    if (campo == c.campo) return c.titulo;
  for (const Etiqueta& e : kSinColumna)
    if (campo == e.campo) return e.etiqueta;
  return nullptr;
}

}  // namespace

const std::vector<Columna>& columnas(datos::Formula f) {
  switch (f) {
    case datos::Formula::F2929: return k2929;
    case datos::Formula::F3055: return k3055;
    case datos::Formula::F9999: return k9999;
  }
  throw std::invalid_argument("formula");
}

std::string_view orden_inicial(datos::Formula f) {
  switch (f) {
    case datos::Formula::F2929: return "refmonsit";
    case datos::Formula::F3055: return "refmonsiti";
    case datos::Formula::F9999: return "ref";
  }
  throw std::invalid_argument("formula");
}

std::string mostrar(Vista v, std::string_view valor, const tabla::Tabla* provincias) {
  switch (v) {
    case Vista::Tal_cual: return sin_blancos_finales(valor);
    case Vista::Cuit: {
      // By position, as the dates: a short or blank number keeps its dashes.
      const std::string s = texto::ajustar(valor, 11);
      return s.substr(0, 2) + "-" + s.substr(2, 8) + "-" + s.substr(10, 1);
    }
    case Vista::Fecha: return valores::dia(valor);
    // A blank number is a zero, as "00000" is: 0,00 and 0.
    case Vista::Importe: return listados::formatear(texto::en_blanco(valor) ? "0" : valor, listados::Formato::Importe);
    case Vista::Entero: return listados::formatear(texto::en_blanco(valor) ? "0" : valor, listados::Formato::Numero);
    case Vista::Provincia:
      return provincias ? sin_blancos_finales(datos::nombre_provincia(*provincias, valor)) : std::string();
  }
  return std::string(valor);
}

std::vector<Dato> ficha(datos::Formula f, const tabla::Tabla& t, uint32_t recno, const tabla::Tabla* provincias) {
  std::vector<Dato> r;
  const auto& campos = t.estructura().campos;
  for (size_t i = 0; i < campos.size(); ++i) {
    const std::string& nombre = campos[i].nombre;
    const std::string_view valor = t.valor(recno, static_cast<int>(i));
    Vista v = Vista::Tal_cual;
    for (const Columna& c : columnas(f))
      if (nombre == c.campo) v = c.vista;
    std::string texto_valor = mostrar(v, valor, provincias);
    if (v == Vista::Provincia)  // the code as stored, and its name when the catalogue has it
      texto_valor = texto::en_blanco(texto_valor) ? sin_blancos_finales(valor)
                                                  : std::string(valor) + " " + texto_valor;
    const char* e = etiqueta_de(f, nombre);
    r.push_back({e ? texto::latin1(e) : nombre, std::move(texto_valor), false});
  }
  return r;
}

std::vector<Dato> ficha(const temp_9999& t, uint32_t recno) {
  std::vector<Dato> r;
  const tabla::Tabla& tt = t.tabla();
  const auto& campos = tt.estructura().campos;
  for (size_t i = 0; i < campos.size(); ++i) {
    const std::string& nombre = campos[i].nombre;
    Vista v = nombre == "importe" ? Vista::Importe : Vista::Tal_cual;
    const char* e = etiqueta_de(datos::Formula::F9999, nombre);
    r.push_back({e ? texto::latin1(e) : nombre, mostrar(v, tt.valor(recno, static_cast<int>(i)), nullptr), false});
  }
  r.push_back({texto::latin1("Descripción"), t.descri(recno), true});
  return r;
}

std::string observacion(datos::Formula f, const tabla::Tabla& t, const validacion::Observaciones::Fila& fila) {
  const auto& campos = t.estructura().campos;
  const long long n = fila.size() > 2 && valores::es_entero(fila[2]) ? std::stoll(fila[2]) : 0;
  std::string etiqueta = "Campo " + (fila.size() > 2 ? fila[2] : std::string());
  if (n >= 1 && static_cast<size_t>(n) <= campos.size()) {
    const std::string& nombre = campos[static_cast<size_t>(n - 1)].nombre;
    const char* e = etiqueta_de(f, nombre);
    etiqueta = e ? texto::latin1(e) : nombre;
  }
  return etiqueta + ": " + (fila.size() > 3 ? fila[3] : std::string());
}

std::string rechazados(size_t registros) {
  const std::string n = texto::con_miles(static_cast<long long>(registros));
  return texto::latin1(registros == 1 ? " registro sería rechazado al presentar"
                                      : " registros serían rechazados al presentar")
      .insert(0, n);
}

temp_9999::temp_9999(tabla::Tabla& f9999)
    : f9999_(f9999), desc_(f9999.estructura().posicion("desc")), t_(tabla::Tabla::en_memoria(esquema_temp_9999())) {
  const tabla::Estructura& e = f9999.estructura();
  const int formula = e.posicion("formula"), refer = e.posicion("refer"), instrumen = e.posicion("instrumen"),
            moneda = e.posicion("moneda"), importe = e.posicion("importe");
  f9999.fijar_orden("refsec");
  recnos_ = f9999.recorrido();
  const size_t n = recnos_.size();
  if (n == 0) {
    desde_.push_back(0);
    t_->fijar_orden("ref");
    return;
  }
  // The fields are read at their places from the start of the record (the
  // table's own bytes): one lookup per record visited. The records lie far
  // apart in memory and out of the cache: the one some places ahead is asked
  // for while the current one is read, so that the waits overlap.
  auto inicio = [&](uint32_t r) { return f9999.valor(r, formula).data(); };
  struct Lugar {
    std::ptrdiff_t desde;
    size_t ancho;
  };
  // The places of some fields, in their order; fields next to each other in
  // the record make one place.
  auto lugares = [&](std::initializer_list<int> campos) {
    std::vector<Lugar> r;
    for (int c : campos) {
      const Lugar l{f9999.valor(recnos_[0], c).data() - inicio(recnos_[0]),
                    static_cast<size_t>(e.campos[static_cast<size_t>(c)].ancho)};
      if (!r.empty() && r.back().desde + static_cast<std::ptrdiff_t>(r.back().ancho) == l.desde)
        r.back().ancho += l.ancho;
      else r.push_back(l);
    }
    return r;
  };
  const std::vector<Lugar> clave = lugares({refer, instrumen, moneda});
  const std::vector<Lugar> fila = lugares({formula, refer, instrumen, moneda, importe});
  constexpr size_t kAdelanto = 16;
  // Where each item begins: a record whose reference, instrument or
  // currency is not its predecessor's. Over many records, in parts on
  // several threads, each gathering its own (vectors side by side growing
  // on several threads would share their cache lines).
  auto distinto = [&](const char* r, const char* p) {
    for (const Lugar& l : clave)
      for (size_t i = 0; i < l.ancho; ++i)
        if (r[l.desde + static_cast<std::ptrdiff_t>(i)] != p[l.desde + static_cast<std::ptrdiff_t>(i)]) return true;
    return false;
  };
  // A row for each item, from its last record: formed in the same pass, by
  // the part where the item ends, when the next one begins (the record is
  // still in the cache), so the rows of each part follow those of the one
  // before.
  size_t largo = 1;  // the deletion mark
  for (const Lugar& l : fila) largo += l.ancho;
  const unsigned h = n >= 100000 ? paralelo::hilos(16) : 1;
  std::vector<std::vector<uint32_t>> inicios(h);
  std::vector<std::string> filas(h);
  paralelo::en_hilos(h, [&](unsigned p) {
    std::vector<uint32_t> propios;
    std::string suyas;
    const size_t desde = paralelo::corte(n, p, h), hasta = paralelo::corte(n, p + 1, h);
    suyas.reserve((hasta - desde) / 2 * largo + largo);
    auto fila_de = [&](const char* r) {
      suyas.push_back(' ');
      for (const Lugar& l : fila) suyas.append(r + l.desde, l.ancho);
    };
    const char* antes = desde > 0 ? inicio(recnos_[desde - 1]) : nullptr;
    for (size_t k = desde; k < hasta; ++k) {
      if (k + kAdelanto < hasta) memoria::anticipar(inicio(recnos_[k + kAdelanto]));
      const char* este = inicio(recnos_[k]);
      if (!antes || distinto(este, antes)) {
        propios.push_back(static_cast<uint32_t>(k));
        if (antes) fila_de(antes);
      }
      antes = este;
    }
    if (p + 1 == h) fila_de(antes);  // the last item ends with the last record
    inicios[p] = std::move(propios);
    filas[p] = std::move(suyas);
  });
  desde_.reserve(n / 2 + 2);
  for (const auto& v : inicios) desde_.insert(desde_.end(), v.begin(), v.end());
  desde_.push_back(static_cast<uint32_t>(n));
  tabla::Tabla::Lote lote(*t_);
  uint32_t lugar = lote.reservar(static_cast<uint32_t>(desde_.size() - 1));
  for (const std::string& f : filas) {
    if (!f.empty()) lote.escribir_reservados(lugar, f);
    lugar += static_cast<uint32_t>(f.size() / largo);
  }
  lote.confirmar();
  t_->fijar_orden("ref");
}

temp_9999::~temp_9999() = default;

uint32_t temp_9999::piezas(uint32_t recno) const {
  if (recno < 1 || recno >= desde_.size()) return 0;
  return desde_[recno] - desde_[recno - 1];
}

std::span<const uint32_t> temp_9999::registros(uint32_t recno) const {
  if (recno < 1 || recno >= desde_.size()) return {};
  return std::span<const uint32_t>(recnos_).subspan(desde_[recno - 1], piezas(recno));
}

std::string temp_9999::descri(uint32_t recno) const {
  std::string d;
  if (recno < 1 || recno >= desde_.size()) return d;
  d.reserve(static_cast<size_t>(piezas(recno)) * 250);
  for (uint32_t k = desde_[recno - 1]; k < desde_[recno]; ++k) d.append(f9999_.valor(recnos_[k], desc_));
  return d;
}

namespace {

validacion::Contexto contexto_de(pramel& oapp, datos::Formula f, const validacion::Busquedas& b,
                                 std::string_view hasta, std::vector<std::string>& r, std::vector<std::string>& ant) {
  const validacion::Contexto c = oapp.contexto_validacion(f);
  return validacion::Contexto{f, c.catalogos, b, hasta, {}, r, ant, 0, c.ncoef_aforo};
}

}  // namespace

Revision::Revision(pramel& oapp, datos::Formula f)
    : t_(oapp.tabla_abierta(f)),
      cambios_(t_.cambios()),
      busquedas_(oapp.busquedas()),
      hasta_(oapp.c_redhas),
      c_(contexto_de(oapp, f, busquedas_, hasta_, registro_, anterior_)) {
  hilo_ = std::thread([this] {
    try {
      resultado_ = validacion::observar_presentacion(c_, t_, &cancelar_);
    } catch (const std::exception& e) {
      falla_ = e.what();
    }
    terminada_.store(true, std::memory_order_release);
  });
}

Revision::~Revision() {
  cancelar_ = true;
  if (hilo_.joinable()) hilo_.join();
}

}  // namespace quelvara::consulta
