#include "core/app/consulta.h"

#include <stdexcept>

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
  desde_.reserve(recnos_.size() / 2 + 2);
  // Where each item begins: a record whose reference, instrument or
  // currency is not its predecessor's. Over many records, in parts on
  // several threads (the first reading of a large table is its pages
  // brought in).
  const size_t n = recnos_.size();
  auto empieza = [&](size_t k) {
    if (k == 0) return true;
    const uint32_t r = recnos_[k], p = recnos_[k - 1];
    return f9999.valor(r, refer) != f9999.valor(p, refer) || f9999.valor(r, instrumen) != f9999.valor(p, instrumen) ||
           f9999.valor(r, moneda) != f9999.valor(p, moneda);
  };
  const unsigned h = n >= 100000 ? paralelo::hilos(16) : 1;
  std::vector<std::vector<uint32_t>> inicios(h);
  paralelo::en_hilos(h, [&](unsigned p) {
    for (size_t k = paralelo::corte(n, p, h); k < paralelo::corte(n, p + 1, h); ++k)
      if (empieza(k)) inicios[p].push_back(static_cast<uint32_t>(k));
  });
  for (const auto& v : inicios) desde_.insert(desde_.end(), v.begin(), v.end());
  desde_.push_back(static_cast<uint32_t>(n));
  // A row for each item, from the last record of its group.
  tabla::Tabla::Lote lote(*t_);
  std::string fila;
  for (size_t g = 0; g + 1 < desde_.size(); ++g) {
    const uint32_t ultimo = recnos_[desde_[g + 1] - 1];
    fila.clear();
    for (int c : {formula, refer, instrumen, moneda, importe}) fila.append(f9999.valor(ultimo, c));
    lote.agregar_crudo(fila);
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
