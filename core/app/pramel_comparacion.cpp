// The comparison with an earlier presentation: the lines the writer would
// form today from the three tables, compared with the files of a
// presentation folder, shown as one report: the totals of each form first
// (rcompara), then every difference (rcompara_detalle).
#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/app/pramel.h"
#include "core/comun/texto.h"
#include "core/comun/valores.h"
#include "core/datos/catalogos.h"
#include "core/datos/esquemas.h"
#include "core/listados/formato.h"
#include "core/listados/plan.h"
#include "core/presentacion/carpeta.h"
#include "core/presentacion/comparacion.h"
#include "core/presentacion/escritura.h"
#include "platform/rutas.h"

namespace quelvara {

namespace {

namespace fs = std::filesystem;
using texto::latin1;

// How the report names the earlier presentation: by its day when the folder
// is named by one, otherwise by the folder.
std::string nombre_presentacion(const fs::path& carpeta) {
  const std::string n = plataforma::texto_utf8(carpeta.filename());
  if (presentacion::es_carpeta_del_dia(n)) return "del " + valores::dia(n);
  return "de la carpeta " + latin1(plataforma::texto_utf8(carpeta));
}

// The totals page: per form its counts, and per instrument and currency the
// amounts and haircuts before, now and their difference.
std::unique_ptr<tabla::Tabla> tabla_totales(const pramel& oapp,
                                            const std::array<presentacion::ComparacionFormulario, 3>& cs,
                                            const std::string& anterior) {
  auto t = tabla::Tabla::en_memoria({{tabla::C("anterior", 250), tabla::C("formula", 4), tabla::C("altas", 15),
                                      tabla::C("bajas", 15), tabla::C("cambios", 15), tabla::C("nominstr", 100),
                                      tabla::C("moneda", 10), tabla::C("impant", 20), tabla::C("impact", 20),
                                      tabla::C("impdif", 20), tabla::C("aforant", 20), tabla::C("aforact", 20),
                                      tabla::C("afordif", 20)},
                                     {}});
  tabla::Tabla::Lote lote(*t);
  auto centesimos = [](valores::Importe i) { return std::to_string(i.centesimos()); };
  for (const presentacion::ComparacionFormulario& c : cs) {
    const std::vector<std::string> cabeza = {
        anterior, std::string(datos::formulario(c.formula).codigo), texto::con_miles(static_cast<long long>(c.altas)),
        texto::con_miles(static_cast<long long>(c.bajas)), texto::con_miles(static_cast<long long>(c.cambios))};
    auto fila = [&](std::vector<std::string> resto) {
      std::vector<std::string> f = cabeza;
      f.insert(f.end(), resto.begin(), resto.end());
      lote.agregar(f);
    };
    // A form without records in either presentation still shows its counts.
    if (c.totales.empty()) fila({latin1("Sin registros en ninguna de las dos presentaciones")});
    const bool con_aforo = c.formula != datos::Formula::F9999;
    for (const presentacion::Totales& k : c.totales)
      fila({datos::descripcion_instrumento(oapp.aforo.get(), k.instrumen), datos::nombre_moneda(k.moneda),
            centesimos(k.importe_antes), centesimos(k.importe_ahora), centesimos(k.importe_diferencia()),
            con_aforo ? centesimos(k.aforo_antes) : "", con_aforo ? centesimos(k.aforo_ahora) : "",
            con_aforo ? centesimos(k.aforo_diferencia()) : ""});
  }
  lote.confirmar();
  return t;
}

// The detail: one row per field of each record added or withdrawn (its CUIT,
// name and amount; Form 9999: amount and description) and per field changed,
// before and after as the listings show them. The values, which may be long
// (a description of many pieces), are kept beside the table, by row.
struct Detalle {
  std::unique_ptr<tabla::Tabla> tabla;
  std::vector<std::string> antes, ahora;
};

Detalle tabla_detalle(const presentacion::Presentacion& anterior, const presentacion::Presentacion& actual,
                      const std::array<presentacion::ComparacionFormulario, 3>& cs) {
  Detalle d;
  d.tabla = tabla::Tabla::en_memoria({{tabla::C("formula", 4), tabla::C("refer", 6), tabla::C("moneda", 10),
                                       tabla::C("situacion", 1), tabla::C("instrumen", 1), tabla::C("novedad", 6),
                                       tabla::C("campo", 10)},
                                      {}});
  tabla::Tabla::Lote lote(*d.tabla);
  static constexpr const char* kNovedad[] = {"Alta", "Baja", "Cambio"};
  // The CUIT as the listings print it; every other field as the comparison shows it.
  auto visible = [](std::string_view campo, std::string v) {
    return texto::iguales_sin_caso(campo, "nroiden") ? listados::formatear(v, listados::Formato::Cuit) : v;
  };
  for (size_t k = 0; k < 3; ++k) {
    const presentacion::ComparacionFormulario& c = cs[k];
    const presentacion::Presentados& a = anterior.formulario(k);
    const presentacion::Presentados& b = actual.formulario(k);
    const std::string codigo(datos::formulario(c.formula).codigo);
    // The key's fields: reference, currency, situation, and for Form 3055 the instrument.
    const bool con_instrumento = c.formula == datos::Formula::F3055;
    presentacion::por_campo(a, b, c, [&](presentacion::CampoDeDiferencia&& f) {
      const presentacion::Presentados& p = *f.lado;
      const std::string moneda = p.valor(f.registro, "moneda");
      lote.agregar({codigo, p.valor(f.registro, "refer"), moneda.empty() ? "" : datos::nombre_moneda(moneda[0]),
                    p.valor(f.registro, "situacion"), con_instrumento ? p.valor(f.registro, "instrumen") : "",
                    kNovedad[static_cast<size_t>(f.novedad)], f.campo});
      d.antes.push_back(visible(f.campo, std::move(f.antes)));
      d.ahora.push_back(visible(f.campo, std::move(f.ahora)));
    });
  }
  lote.confirmar();
  return d;
}

}  // namespace

void pramel::compara_presentacion() {
  static const std::string atencion = latin1("Atención");
  const std::optional<fs::path> ultima = presentacion::ultima_presentacion(base_presentacion());
  if (!ultima) {
    ui.mensaje(latin1("No hay una presentación anterior con la cual comparar: todavía no se generó ninguna."),
               atencion, Icono::Informacion);
    return;
  }
  fs::path carpeta_anterior = *ultima;
  switch (ui.pregunta(latin1("La última presentación generada es la ") + nombre_presentacion(*ultima) +
                          latin1(".\n¿Desea compararla con la que se generaría hoy?\n\nResponda No para elegir "
                                 "la carpeta de otra presentación."),
                      atencion, Botones::SiNoCancelar, Respuesta::Si)) {
    case Respuesta::Si: break;
    case Respuesta::No: {
      std::optional<fs::path> elegida = ui.elegir_carpeta(latin1("Carpeta de la presentación anterior"),
                                                          ultima->parent_path());
      if (!elegida) return;
      carpeta_anterior = *elegida;
      break;
    }
    default: return;
  }

  AvisoTemporal espera(ui);
  espera.mostrar(latin1("Comparando con la presentación anterior."));
  const std::string nombre = nombre_presentacion(carpeta_anterior);
  auto sin_comparar = [&](std::string_view por_que) {
    espera.quitar();
    ui.mensaje(latin1("No se puede comparar con la presentación ") + nombre + ":\n" + std::string(por_que), "Error",
               Icono::Error);
  };
  try {
    const presentacion::Presentacion anterior(carpeta_anterior);
    // Today's lines as the one writer forms them, never written.
    const presentacion::Sello sello{codent, c_reddes, c_redhas, version_app};
    const presentacion::Presentacion actual([&](const datos::Formulario& f) {
      return presentacion::formar_lineas(tabla_abierta(f.formula), f, sello);
    });
    const std::array<presentacion::ComparacionFormulario, 3> cs = presentacion::comparar(anterior, actual);

    const std::unique_ptr<tabla::Tabla> totales = tabla_totales(*this, cs, nombre);
    const Detalle detalle = tabla_detalle(anterior, actual, cs);
    const fs::path reports = carpeta / "reports";
    listados::Opciones o;
    o.codent = codent;
    o.noment = noment;
    o.desde = c_reddes;
    o.hasta = c_redhas;
    listados::Plan plan = listados::armar_plan(listados::cargar_diseno(reports, "rcompara"), *totales, o);
    o.calculados["antes"] = [&detalle](const tabla::Tabla&, uint32_t r) { return detalle.antes.at(r - 1); };
    o.calculados["ahora"] = [&detalle](const tabla::Tabla&, uint32_t r) { return detalle.ahora.at(r - 1); };
    listados::anexar(plan,
                     listados::armar_plan(listados::cargar_diseno(reports, "rcompara_detalle"), *detalle.tabla, o));
    plan.archivo = "comparacion_" + texto::para_nombre_de_archivo(plataforma::texto_utf8(carpeta_anterior.filename()));
    espera.quitar();
    ui.vista_previa(plan, latin1("Comparación con la presentación ") + nombre);
  } catch (const presentacion::ArchivoIlegible& e) {
    sin_comparar(e.what());
  } catch (const presentacion::LineasInvalidas& e) {
    sin_comparar(e.what());
  } catch (const listados::ErrorDiseno& e) {
    espera.quitar();
    ui.mensaje(e.what(), "Error", Icono::Error);
  }
}

}  // namespace quelvara
