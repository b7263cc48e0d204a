// The listings of the three forms: one preview per combination of
// instrument, currency and situation that has records, each run over the
// form's table in due-date order (Form 9999: its items joined into one row
// each, in reference order). A call without arguments ends with a summary of
// every combination listed and the grand total.
#include <algorithm>
#include <array>
#include <map>
#include <optional>
#include <utility>

#include "core/app/pramel.h"
#include "core/comun/texto.h"
#include "core/datos/catalogos.h"
#include "core/listados/plan.h"
#include "platform/paralelo.h"

namespace quelvara {

using texto::latin1;

namespace {

// One report of a run: its layout and the values its records must have.
// `situacion` 0 takes both situations.
struct Corrida {
  const char* diseno;
  char instrumen, moneda, situacion;
};

// Count and sums of the records of a report.
struct Cuenta {
  long long registros = 0;
  valores::Importe importe, impafor;
};
using Clave = std::array<char, 3>;  // instrument, currency, situation

// Form 3055: the combinations in the order they are listed, and the
// instrument report of each instrument.
constexpr std::array<char, 5> kInstrumentos3055 = {'H', 'M', 'E', 'N', 'P'};
const char* diseno_3055(char instrumen) {
  switch (instrumen) {
    case 'H':
    case 'M': return "rhipo";
    case 'P':
    case 'N': return "rprenda";
    default: return "rfideico";
  }
}

// The currencies and situations in the order of a listing: pesos before
// dollars then situation 1 before 2, or (`situacion_primero`) situation 1
// of both currencies before situation 2.
std::vector<std::pair<char, char>> monedas_situaciones(bool situacion_primero) {
  if (situacion_primero) return {{'P', '1'}, {'D', '1'}, {'P', '2'}, {'D', '2'}};
  return {{'P', '1'}, {'P', '2'}, {'D', '1'}, {'D', '2'}};
}

std::string nombre_situacion(char s) {
  return s == 0 ? latin1("Situaciones 1 y 2") : latin1("Situación ") + std::string(1, s);
}

char letra(std::string_view s) {
  std::string_view t = texto::recortar(s);
  return t.empty() ? 0 : static_cast<char>(std::toupper(static_cast<unsigned char>(t[0])));
}


// A run of listings over one table: sorts the records into their
// combinations in one pass, then shows one preview per report asked for that
// has records, each handed its records in the table's order.
class Listado {
 public:
  Listado(pramel& oapp, tabla::Tabla& t, std::string_view formula) : oapp_(oapp), t_(t), formula_(formula) {
    const auto& e = t.estructura();
    instrumen_ = e.posicion("instrumen");
    moneda_ = e.posicion("moneda");
    situacion_ = e.posicion("situacion");
    importe_ = e.posicion("importe");
    impafor_ = e.posicion("impafor");
    // Each record's combination read in the file's order (neighbouring
    // records, which the memory fetches ahead), many records in parts on
    // several threads, each part numbering the combinations it meets (few,
    // and a record mostly has its neighbour's: the last one found is tried
    // first); the numbers made the same for all parts, then the records
    // taken in the table's order into their combinations.
    const uint32_t total = t.total();
    std::vector<uint32_t> de(static_cast<size_t>(total) + 1, 0);
    const unsigned h = total >= 100000 ? paralelo::hilos(16) : 1;
    std::vector<std::vector<Clave>> halladas(h);
    paralelo::en_hilos(h, [&](unsigned p) {
      std::vector<Clave>& propias = halladas[p];
      uint32_t ultima = 0;
      const uint32_t fin = static_cast<uint32_t>(paralelo::corte(total, p + 1, h));
      for (uint32_t r = static_cast<uint32_t>(paralelo::corte(total, p, h)) + 1; r <= fin; ++r) {
        const Clave k = clave(r);
        if (propias.empty() || propias[ultima] != k) {
          ultima = 0;
          while (ultima < propias.size() && propias[ultima] != k) ++ultima;
          if (ultima == propias.size()) propias.push_back(k);
        }
        de[r] = ultima;
      }
    });
    for (unsigned p = 0; p < h; ++p) {
      std::vector<uint32_t> comun(halladas[p].size());
      for (size_t j = 0; j < halladas[p].size(); ++j) {
        size_t c = 0;
        while (c < combinaciones_.size() && combinaciones_[c].clave != halladas[p][j]) ++c;
        if (c == combinaciones_.size()) combinaciones_.push_back({halladas[p][j], {}});
        comun[j] = static_cast<uint32_t>(c);
      }
      const uint32_t fin = static_cast<uint32_t>(paralelo::corte(total, p + 1, h));
      for (uint32_t r = static_cast<uint32_t>(paralelo::corte(total, p, h)) + 1; r <= fin; ++r) de[r] = comun[de[r]];
    }
    for (uint32_t r : t.recorrido()) combinaciones_[de[r]].registros.push_back(r);
  }

  // Fields the layouts may name besides the table's own.
  listados::Opciones::Calculados& calculados() { return calculados_; }

  // The records of a combination counted, and with `sumas` their amounts summed.
  Cuenta cuenta(const Corrida& c, bool sumas = false) const {
    Cuenta r;
    for (char s : {'1', '2'}) {
      if (c.situacion != 0 && c.situacion != s) continue;
      if (const Combinacion* k = combinacion({c.instrumen, c.moneda, situacion_ < 0 ? char(0) : s})) {
        r.registros += static_cast<long long>(k->registros.size());
        if (sumas)
          for (uint32_t rec : k->registros) {
            r.importe += valores::Importe::del_campo(t_.valor(rec, importe_));
            if (impafor_ >= 0) r.impafor += valores::Importe::del_campo(t_.valor(rec, impafor_));
          }
      }
      if (situacion_ < 0) break;
    }
    return r;
  }

  // The reports with records, in the order given; each preview returns when
  // the user closes it. A layout that cannot be used is reported and ends
  // the run. `resumen`: the summary layout shown at the end, or none.
  void correr(const std::vector<Corrida>& pedidas, const char* resumen) {
    std::vector<Corrida> corridas;
    for (const Corrida& c : pedidas)
      if (cuenta(c).registros > 0) corridas.push_back(c);
    if (corridas.empty()) return;
    try {
      std::map<std::string, listados::Diseno> disenos;
      for (const Corrida& c : corridas) {
        auto it = disenos.find(c.diseno);
        if (it == disenos.end()) it = disenos.emplace(c.diseno, cargar(c.diseno)).first;
        mostrar(it->second, c);
      }
      if (resumen) mostrar_resumen(cargar(resumen), corridas);
    } catch (const listados::ErrorDiseno& e) {
      oapp_.ui.mensaje(e.what(), "Error", Icono::Error);
    }
  }

 private:
  pramel& oapp_;
  tabla::Tabla& t_;
  std::string formula_;
  int instrumen_, moneda_, situacion_, importe_, impafor_;
  // The records of each combination, in the table's order.
  struct Combinacion {
    Clave clave;
    std::vector<uint32_t> registros;
  };
  std::vector<Combinacion> combinaciones_;
  listados::Opciones::Calculados calculados_;

  const Combinacion* combinacion(const Clave& k) const {
    for (const Combinacion& c : combinaciones_)
      if (c.clave == k) return &c;
    return nullptr;
  }

  // The records of a report in the table's order: those of its instrument
  // and currency, and of its situation unless it takes every one (then
  // gathered from the order again, when several combinations have them).
  std::vector<uint32_t> registros(const Corrida& c) const {
    auto es = [&c](const Clave& k) {
      return k[0] == c.instrumen && k[1] == c.moneda && (c.situacion == 0 || k[2] == c.situacion);
    };
    const Combinacion* unica = nullptr;
    size_t cuantas = 0;
    for (const Combinacion& k : combinaciones_)
      if (es(k.clave) && !k.registros.empty()) {
        unica = &k;
        ++cuantas;
      }
    if (cuantas == 0) return {};
    if (cuantas == 1) return unica->registros;
    std::vector<uint32_t> r;
    for (uint32_t rec : t_.recorrido())
      if (es(clave(rec))) r.push_back(rec);
    return r;
  }

  // The record's instrument, currency and situation as stored (one-letter
  // fields, compared exactly: a letter in lower case is none of the values).
  Clave clave(uint32_t r) const {
    return {t_.valor(r, instrumen_)[0], t_.valor(r, moneda_)[0],
            situacion_ < 0 ? char(0) : t_.valor(r, situacion_)[0]};
  }

  listados::Diseno cargar(const char* nombre) const {
    return listados::cargar_diseno(oapp_.carpeta / "reports", nombre);
  }

  listados::Opciones opciones() const {
    listados::Opciones o;
    o.codent = oapp_.codent;
    o.noment = oapp_.noment;
    o.desde = oapp_.c_reddes;
    o.hasta = oapp_.c_redhas;
    o.calculados = calculados_;
    return o;
  }

  // The name a saved report is proposed: form, layout, instrument, currency,
  // situation and the period's last day, "3055_hipotecarios_pesos_sit1_2024-06-30".
  std::string archivo(std::initializer_list<std::string_view> partes) const {
    std::string r = formula_;
    for (std::string_view p : partes)
      if (std::string a = texto::para_nombre_de_archivo(p); !a.empty()) r.append("_").append(a);
    const std::string_view h = texto::recortar(oapp_.c_redhas);
    if (h.size() == 8 && std::all_of(h.begin(), h.end(), [](char d) { return d >= '0' && d <= '9'; }))
      r.append("_").append(h.substr(0, 4)).append("-").append(h.substr(4, 2)).append("-").append(h.substr(6, 2));
    return r;
  }

  std::string titulo(const Corrida& c, bool domicilios) const {
    std::string t = latin1("Fórm. ") + formula_ + (domicilios ? " - Domicilios legales" : "") + " - " +
                    datos::descripcion_instrumento(oapp_.aforo.get(), c.instrumen) + " - " +
                    datos::nombre_moneda(c.moneda);
    if (situacion_ >= 0) t += " - " + nombre_situacion(c.situacion);
    return t;
  }

  void mostrar(const listados::Diseno& d, const Corrida& c) {
    listados::Opciones o = opciones();
    const std::string inst = datos::descripcion_instrumento(oapp_.aforo.get(), c.instrumen),
                      mon = datos::nombre_moneda(c.moneda), sit = nombre_situacion(c.situacion);
    o.calculados["nominstr"] = [inst](const tabla::Tabla&, uint32_t) { return inst; };
    o.calculados["nommoneda"] = [mon](const tabla::Tabla&, uint32_t) { return mon; };
    o.calculados["nomsit"] = [sit](const tabla::Tabla&, uint32_t) { return sit; };
    listados::Plan plan = listados::armar_plan(d, t_, o, registros(c));
    const bool domicilios = std::string_view(c.diseno).starts_with("rdomi");
    const std::string situacion = situacion_ < 0     ? std::string()
                                  : c.situacion == 0 ? "sit1y2"
                                                     : "sit" + std::string(1, c.situacion);
    plan.archivo = archivo({domicilios ? "domicilios" : "", inst, mon, situacion});
    oapp_.ui.vista_previa(plan, titulo(c, domicilios));
  }

  // The summary: one row per combination listed (its instrument report, not
  // its address listing), with the grand total.
  void mostrar_resumen(const listados::Diseno& d, const std::vector<Corrida>& corridas) {
    auto t = tabla::Tabla::en_memoria({{tabla::C("formula", 4), tabla::C("descri", 100), tabla::C("informe", 10),
                                        tabla::C("cantidad", 9), tabla::C("importe", 18), tabla::C("impafor", 18)},
                                       {}});
    for (const Corrida& c : corridas) {
      if (std::string_view(c.diseno).starts_with("rdomi")) continue;
      Cuenta n = cuenta(c, true);
      std::string desc = datos::descripcion_instrumento(oapp_.aforo.get(), c.instrumen) + " - " +
                         datos::nombre_moneda(c.moneda);
      if (situacion_ >= 0) desc += " - " + nombre_situacion(c.situacion);
      t->agregar({formula_, desc, c.diseno, std::to_string(n.registros), std::to_string(n.importe.centesimos()),
                  std::to_string(n.impafor.centesimos())});
    }
    listados::Opciones o = opciones();
    o.calculados.clear();
    listados::Plan plan = listados::armar_plan(d, *t, o);
    plan.archivo = archivo({"resumen"});
    oapp_.ui.vista_previa(plan, latin1("Fórm. ") + formula_ + " - Resumen de los listados");
  }
};

// The province name of the record's dlprov: the relation of the form's
// records to the catalogue while its listings run.
listados::Calculado provincia(const pramel& oapp, const tabla::Tabla& t) {
  const int dlprov = t.estructura().posicion("dlprov");
  const tabla::Tabla* provincias = oapp.provincias.get();
  return [dlprov, provincias](const tabla::Tabla& tt, uint32_t r) {
    if (!provincias) return std::string(texto::recortar(tt.valor(r, dlprov)));
    return std::string(texto::recortar(datos::nombre_provincia(*provincias, tt.valor(r, dlprov))));
  };
}

// A run of the listings of Form 3055 or 2929: the table in due-date order
// with its records related to the province catalogue (the province name at
// hand), the notice "Imprimiendo" shown, then the combinations counted; all
// of it undone at the end of the run, however it ends.
struct CorridaConDomicilios {
  CorridaConDomicilios(pramel& oapp, tabla::Tabla& t, std::string_view formula)
      : orden(t, "vtoref"), aviso(oapp.ui), listado((aviso.mostrar("Imprimiendo"), oapp), t, formula) {
    listado.calculados()["nomprov"] = provincia(oapp, t);
  }
  tabla::OrdenGuardado orden;
  AvisoTemporal aviso;
  Listado listado;
};

}  // namespace

void pramel::listados_3055(std::string_view tcinst, std::string_view tcmoneda) {
  if (!f3055) return;
  CorridaConDomicilios corrida(*this, *f3055, "3055");

  const char inst = letra(tcinst), mon = letra(tcmoneda);
  std::vector<Corrida> corridas;
  auto todas = [&](bool domicilios) {
    for (char i : kInstrumentos3055)
      for (auto [m, s] : monedas_situaciones(false))
        corridas.push_back({domicilios ? "rdomi" : diseno_3055(i), i, m, s});
  };
  if (inst == 0) {
    todas(false);
    todas(true);
  } else if (inst == 'X') {
    todas(true);
  } else if (mon == 0) {
    for (auto [m, s] : monedas_situaciones(false)) corridas.push_back({diseno_3055(inst), inst, m, s});
  } else {
    for (char s : {'1', '2'}) corridas.push_back({diseno_3055(inst), inst, mon, s});
  }
  corrida.listado.correr(corridas, inst == 0 ? "rresumen" : nullptr);
}

void pramel::listados_2929(std::string_view tcmoneda, std::string_view tcsit) {
  if (!f2929) return;
  CorridaConDomicilios corrida(*this, *f2929, "2929");

  // With two arguments the first is the currency and the second the
  // instrument; with one, "M" asks for the addresses and any other letter
  // is an instrument.
  const char primero = letra(tcmoneda), segundo = letra(tcsit);
  constexpr std::array<char, 3> instrumentos = {'F', 'G', 'T'};
  std::vector<Corrida> corridas;
  if (primero == 0) {
    for (const char* d : {"rdocum", "rdomi2929"})
      for (char i : instrumentos)
        for (auto [m, s] : monedas_situaciones(false)) corridas.push_back({d, i, m, s});
  } else if (segundo != 0) {
    corridas.push_back({"rdocum", segundo, primero, 0});
  } else if (primero == 'M') {
    for (char i : instrumentos)
      for (auto [m, s] : monedas_situaciones(true)) corridas.push_back({"rdomi2929", i, m, s});
  } else {
    for (auto [m, s] : monedas_situaciones(true)) corridas.push_back({"rdocum", primero, m, s});
  }
  corrida.listado.correr(corridas, primero == 0 ? "rresumen" : nullptr);
}

void pramel::listados_9999(std::string_view tcinst, std::string_view tcmoneda) {
  if (!f9999) return;
  // One row per item: the records that share reference, instrument and
  // currency, read in refsec order, their descriptions joined in sequence
  // order, each piece at its full width.
  tabla::Estructura e{{tabla::C("formula", 4), tabla::C("refer", 6), tabla::C("instrumen", 1), tabla::C("moneda", 1),
                       tabla::C("importe", 11)},
                      {{"ref", "refer"}}};
  auto temp_9999 = tabla::Tabla::en_memoria(e);
  std::vector<std::string> descripciones;  // by recno - 1
  {
    tabla::OrdenGuardado orden(*f9999, "refsec");
    const auto& ef = f9999->estructura();
    const int formula = ef.posicion("formula"), refer = ef.posicion("refer"), instrumen = ef.posicion("instrumen"),
              moneda = ef.posicion("moneda"), importe = ef.posicion("importe"), desc = ef.posicion("desc");
    std::string gathered;
    r9999ant.assign(ef.campos.size(), std::string());
    for (size_t i = 0; i < ef.campos.size(); ++i) r9999ant[i].assign(static_cast<size_t>(ef.campos[i].ancho), ' ');
    bool inicio = true;
    tabla::Tabla::Lote lote(*temp_9999);
    auto cerrar_item = [&] {
      lote.agregar({r9999ant[formula], r9999ant[refer], r9999ant[instrumen], r9999ant[moneda], r9999ant[importe]});
      descripciones.push_back(std::move(gathered));
      gathered.clear();
    };
    for (uint32_t r : f9999->recorrido()) {
      f9999->leer(r, r9999);
      const bool otro = r9999[refer] != r9999ant[refer] || r9999[instrumen] != r9999ant[instrumen] ||
                        r9999[moneda] != r9999ant[moneda];
      if (otro && !inicio) cerrar_item();
      gathered += r9999[desc];
      inicio = false;
      std::swap(r9999, r9999ant);
    }
    if (!inicio) cerrar_item();
    lote.confirmar();
  }
  temp_9999->fijar_orden("ref");

  Listado l(*this, *temp_9999, "9999");
  l.calculados()["descri"] = [&descripciones](const tabla::Tabla&, uint32_t r) { return descripciones.at(r - 1); };
  const char inst = letra(tcinst), mon = letra(tcmoneda);
  std::vector<Corrida> corridas;
  for (char i : {'A', 'I'}) {
    if (inst != 0 && i != inst) continue;
    for (char m : {'P', 'D'})
      if (mon == 0 || m == mon) corridas.push_back({"rotact", i, m, 0});
  }
  l.correr(corridas, inst == 0 ? "rresumen9999" : nullptr);
}

}  // namespace quelvara
