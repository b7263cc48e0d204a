// Loading: the guard before a load, the batch import of a form's file and the
// start of a new presentation with its backups.
#include <optional>
#include <stdexcept>
#include <string>
#include <system_error>

#include "core/app/pramel.h"
#include "platform/rutas.h"
#include "core/carga/detalle.h"
#include "core/carga/importacion.h"
#include "core/carga/respaldo.h"
#include "core/comun/texto.h"
#include "core/datos/esquemas.h"
#include "core/tabla/vaciado.h"

namespace quelvara {

namespace {

using datos::Formula;
using texto::latin1;

// The texts of the batch import, per form.
struct TextosLote {
  Formula formula;
  std::string titulo_dialogo;
  std::string espera;
  std::string titulo_valido;
};

const TextosLote& textos_lote(Formula f) {
  static const TextosLote tabla[] = {
      {Formula::F2929, latin1("Ubique el archivo con el lote de la fórmula 2929"),
       latin1("Validando lote fórmula 2929"), latin1("fórmula 2929 ")},
      {Formula::F3055, latin1("Ubique el archivo con el lote de la fórmula 3055"),
       latin1("Validando lote fórmula 3055"), latin1("Fórmula 3055")},
      {Formula::F9999, latin1("Ubique el archivo con el lote de la fórmula 9999"),
       latin1("Validando lote fórmula 9999"), latin1("Fórmula 9999")},
  };
  for (const auto& t : tabla)
    if (t.formula == f) return t;
  throw std::logic_error("formulario desconocido");
}

// The texts of the backups of a new presentation, in backup order.
struct TextosRespaldo {
  Formula formula;
  std::string pedido;
  std::string nombre;
  std::string sin_espacio;
  std::string guardando;
};

const std::vector<TextosRespaldo>& textos_respaldo() {
  static const std::vector<TextosRespaldo> tabla = {
      {Formula::F3055, latin1("Seleccione dónde guardar la fórmula 3055"), "BKF3055",
       latin1("No hay espacio para grabar el archivo de la fórmula 3055"), latin1("Guardando copia de fórmula 3055.")},
      {Formula::F2929, latin1("Seleccione dónde guardar la fórmula 2929"), "BKF2929",
       latin1("No hay espacio para grabar el archivo de la fórmula 2929"), latin1("Guardando copia de fórmula 2929.")},
      {Formula::F9999, latin1("Seleccione dónde guardar la fórmula Otros Activos"), "BKF9999",
       latin1("No hay espacio para grabar el archivo de la fórmula 9999"),
       latin1("Guardando copia de fórmula Otros Activos.")},
  };
  return tabla;
}

const std::string& atencion() {
  static const std::string t = latin1("Atención");
  return t;
}


void valida_lote(pramel& oapp, Formula formula) {
  const datos::Formulario& f = datos::formulario(formula);
  const TextosLote& tx = textos_lote(formula);
  tabla::Tabla& destino = oapp.tabla_abierta(formula);

  if (texto::en_blanco(oapp.c_redhas) && !oapp.ui.periodo(false)) return;

  if (!oapp.berror) oapp.berror = tabla::Tabla::abrir(oapp.datos() / "berror.dbf");
  oapp.berror->vaciar();
  oapp.berror_detalle.reset();

  std::optional<std::filesystem::path> archivo = oapp.ui.abrir_archivo(tx.titulo_dialogo, "TXT", "Nombre del archivo");
  if (!archivo) return;

  std::unique_ptr<tabla::Tabla> trabajo;
  try {
    trabajo = carga::leer_lote(formula, *archivo);
  } catch (const tabla::ErrorTabla&) {
    trabajo.reset();
  } catch (const std::system_error&) {
    trabajo.reset();
  }
  if (!trabajo) {
    oapp.ui.mensaje(latin1("No se pudo leer el archivo del lote:\n") + latin1(archivo->string()) +
                        latin1("\nNo se grabó ningún registro."),
                    "Error", Icono::Error);
    return;
  }

  carga::Resultado r;
  {
    AvisoTemporal espera(oapp.ui);
    espera.mostrar(tx.espera);
    validacion::Contexto c = oapp.contexto_validacion(formula);
    r = carga::importar(c, *trabajo, &destino,
                        [&oapp](uint64_t hecho, uint64_t total) { return oapp.ui.progreso(hecho, total); });
    oapp.tomar_coeficiente(c);
    if (r == carga::Resultado::ConErrores)
      oapp.berror_detalle = carga::Diagnostico::de_lote(formula, *oapp.berror, *trabajo, *archivo, oapp.c_redhas);
    espera.quitar();
  }
  const uint32_t leidos = trabajo->cantidad();
  // The work table is no longer needed while the user reads the outcome.
  trabajo.reset();
  // The stored table keeps the order that the table check gave it.
  destino.fijar_orden(f.orden_inicial);

  switch (r) {
    case carga::Resultado::ConErrores:
      // Nothing of this import was stored: the append is confirmed only for a
      // batch without errors, so the records held before stay as they were.
      oapp.ui.lista_errores(f.codigo);
      break;
    case carga::Resultado::Valido:
      // Every record read was stored: how many, and from which file.
      oapp.ui.mensaje_con_detalle("Lote valido.",
                                  (leidos == 1 ? latin1("Se grabó 1 registro de ")
                                               : "Se grabaron " + texto::con_miles(leidos) + " registros de ") +
                                      latin1(plataforma::texto_utf8(archivo->filename())) + ".",
                                  tx.titulo_valido, Icono::Informacion);
      break;
    case carga::Resultado::Cancelado:
      // A partial error list would describe no run: clear it.
      oapp.berror->vaciar();
      oapp.berror_detalle.reset();
      oapp.ui.mensaje(latin1("Se canceló la validación del lote. No se grabó ningún registro."), atencion(),
                      Icono::Informacion);
      break;
  }
}

std::optional<Formula> formula_de_tabla(std::string_view nombre) {
  for (Formula f : {Formula::F2929, Formula::F3055, Formula::F9999})
    if (texto::iguales(datos::formulario(f).tabla, texto::recortar(nombre))) return f;
  return std::nullopt;
}

bool misma_ruta(const std::filesystem::path& a, const std::filesystem::path& b) {
  std::error_code ea, eb;
  auto ca = std::filesystem::weakly_canonical(a, ea);
  auto cb = std::filesystem::weakly_canonical(b, eb);
  return (ea || eb) ? a == b : ca == cb;
}

}  // namespace

bool pramel::preparar_carga(std::string_view nombre) {
  std::optional<Formula> f = formula_de_tabla(nombre);
  if (!f) throw std::invalid_argument("tabla de formulario desconocida: " + std::string(nombre));
  tabla::Tabla& t = tabla_abierta(*f);

  if (texto::en_blanco(c_redhas) && !ui.periodo(false)) return false;
  if (t.cantidad() > 0)
    return ui.pregunta("Actualiza el lote existente", "", Botones::SiNo, Respuesta::Si) == Respuesta::Si;
  return true;
}

void pramel::nueva_presentacion() {
  static const std::string pregunta_inicial = latin1(
      "Se borraran todos los lotes existentes para iniciar una nueva carga.\n"
      "¿Quiere hacer un back up de los lotes existentes?");
  Respuesta r = ui.pregunta(pregunta_inicial, atencion(), Botones::SiNoCancelar, Respuesta::Si);

  // The three forms are emptied as one step (finished at the next start if cut short).
  auto vaciar_formularios = [this] {
    tabla::vaciar_juntas({&tabla_abierta(Formula::F3055), &tabla_abierta(Formula::F2929),
                          &tabla_abierta(Formula::F9999)},
                         vaciado_pendiente());
  };
  if (r == Respuesta::No) {
    vaciar_formularios();
    ui.aviso("");
    ui.mensaje("Se borraron los lotes", atencion(), Icono::Informacion);
    ui.periodo(true);
    return;
  }
  if (r != Respuesta::Si) return;

  // Every file is chosen and its room checked before anything is written.
  struct Eleccion {
    const TextosRespaldo* textos;
    tabla::Tabla* tabla;
    std::filesystem::path ruta;
  };
  std::vector<Eleccion> elegidos;
  bool seguir = true;
  for (const TextosRespaldo& tx : textos_respaldo()) {
    if (!seguir) break;
    tabla::Tabla& t = tabla_abierta(tx.formula);
    if (t.cantidad() == 0) continue;
    std::optional<std::filesystem::path> ruta = ui.guardar_archivo(tx.pedido, tx.nombre, "TXT");
    if (!ruta) {
      seguir = false;
      ui.mensaje(latin1("Ha cancelado la operación, no se borraron los archivos"), atencion(), Icono::Informacion);
      break;
    }
    bool repetida = false;
    for (const Eleccion& e : elegidos) repetida = repetida || misma_ruta(e.ruta, *ruta);
    if (repetida) {
      // Two backups in one file would leave only the last; the tables would
      // then be emptied with a form lost.
      seguir = false;
      ui.mensaje(latin1("Ese archivo ya fue elegido para la copia de otra fórmula; no se borraron los archivos"),
                 atencion(), Icono::Informacion);
      break;
    }
    const datos::Formulario& f = datos::formulario(tx.formula);
    if (!carga::hay_espacio(*ruta, t.cantidad(), static_cast<uint64_t>(f.bytes_registro))) {
      seguir = false;
      ui.mensaje(tx.sin_espacio, atencion(), Icono::Informacion);
      break;
    }
    elegidos.push_back({&tx, &t, *ruta});
  }

  if (!seguir || elegidos.empty()) {
    ui.mensaje("No se borraron los lotes", atencion(), Icono::Informacion);
    return;
  }

  {
    // A failed write throws to the application's error handler before any
    // table has been emptied: every backup is complete before the first vaciar.
    AvisoTemporal aviso(ui);
    for (const Eleccion& e : elegidos) {
      aviso.mostrar(e.textos->guardando);
      carga::escribir_respaldo(*e.tabla, datos::formulario(e.textos->formula), e.ruta);
    }
    vaciar_formularios();
    aviso.quitar();
  }
  ui.periodo(true);
}

void pramel::valida_lote2929() { valida_lote(*this, Formula::F2929); }
void pramel::valida_lote3055() { valida_lote(*this, Formula::F3055); }
void pramel::valida_lote9999() { valida_lote(*this, Formula::F9999); }

}  // namespace quelvara
