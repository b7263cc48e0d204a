// The presentation: every stored form validated again in presentation mode,
// then stamped and written as the three presentation files of the day.
#include <algorithm>
#include <set>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "core/app/pramel.h"
#include "platform/rutas.h"
#include "core/carga/detalle.h"
#include "core/comun/texto.h"
#include "core/datos/esquemas.h"
#include "core/presentacion/carpeta.h"
#include "core/presentacion/escritura.h"
#include "core/presentacion/espacio.h"
#include "core/validacion/formularios.h"
#include "platform/plataforma.h"

namespace quelvara {

namespace {

using datos::Formula;
using texto::latin1;

}  // namespace

std::filesystem::path pramel::base_presentacion() const {
  std::optional<std::string> base = presentacion::carpeta_base(plataforma::texto_utf8(plataforma::ruta_programa()));
  if (base) return plataforma::ruta_utf8(*base);
  return std::filesystem::absolute(carpeta);
}

void pramel::completar_presentaciones() {
  namespace fs = std::filesystem;
  const fs::path present = base_presentacion() / "present";
  std::error_code ec;
  if (!fs::is_directory(present, ec)) return;
  for (const fs::directory_entry& e : fs::directory_iterator(present, ec)) {
    try {
      presentacion::completar_cambio(e.path());
    } catch (const std::exception&) {
      // Left for the next generation in that folder, which tries again and
      // reports what stops it.
    }
  }
}

bool pramel::verifica_presentacion(Formula formula) {
  const datos::Formulario& f = datos::formulario(formula);
  tabla::Tabla& t = tabla_abierta(formula);

  if (!berror) {
    const std::filesystem::path archivo = datos() / "berror.dbf";
    berror = std::filesystem::exists(archivo) ? tabla::Tabla::abrir(archivo)
                                              : tabla::Tabla::crear(archivo, datos::esquema_berror());
  }
  berror->vaciar();
  berror_detalle.reset();

  t.fijar_orden(f.etiqueta_presentacion);
  validacion::Contexto c = contexto_validacion(formula);
  validacion::en_blanco(t.estructura(), c.anterior);
  {
    // The error rows reach berror through one append, confirmed after the
    // scan. Every record through the form's operation (presentation mode) in
    // the tag's order; the previous record is the stored one (Form 9999's
    // cleaning of the description touches only the record array).
    validacion::TandaDeErrores filas(c.errores);
    validacion::verificar_presentacion(c, t);
    filas.confirmar();
  }
  tomar_coeficiente(c);
  return berror->vacia();
}

void pramel::genera_presentacion(char tcsalida) {
  if (tcsalida != 'R') throw std::invalid_argument("salida de la presentación desconocida");
  static const std::string atencion = latin1("Atención");
  const datos::Formulario* const* forms = datos::formularios();

  // The period is stamped into every line and bounds the due dates: without
  // it (blank after a new presentation left without one) it is asked for
  // first, as a load does.
  if ((texto::en_blanco(c_reddes) || texto::en_blanco(c_redhas)) && !ui.periodo(false)) {
    ui.mensaje(latin1("No se generó la presentación: falta el periodo de asistencia."), "Error", Icono::Error);
    return;
  }

  AvisoTemporal espera(ui);
  espera.mostrar(latin1("Verificando archivos para la presentación."));

  // The presentation tables, created anew whatever an earlier run left.
  std::unique_ptr<tabla::Tabla> pres[3];
  for (int i = 0; i < 3; ++i)
    pres[i] = tabla::Tabla::crear(datos() / (std::string(forms[i]->presentacion) + ".dbf"),
                                  forms[i]->esquema_present());

  const uint64_t necesario = presentacion::espacio_necesario(tabla_abierta(Formula::F2929).cantidad(),
                                                             tabla_abierta(Formula::F3055).cantidad(),
                                                             tabla_abierta(Formula::F9999).cantidad());
  const std::filesystem::path base = base_presentacion();
  const uint64_t libre = espacio_libre ? espacio_libre(base) : plataforma::espacio_libre(base);
  // The message gives the estimate; the comparison is with what is really
  // written, so that the check never passes and the writing then fails.
  const uint64_t a_escribir = presentacion::espacio_a_escribir(tabla_abierta(Formula::F2929).cantidad(),
                                                               tabla_abierta(Formula::F3055).cantidad(),
                                                               tabla_abierta(Formula::F9999).cantidad());
  if (libre <= std::max(necesario, a_escribir)) {
    espera.quitar();
    ui.mensaje(presentacion::mensaje_sin_espacio(latin1(presentacion::unidad(plataforma::texto_utf8(base))),
                                                 necesario),
               atencion, Icono::Error);
    return;
  }

  const presentacion::Sello sello{codent, c_reddes, c_redhas, version_app};
  for (int i = 0; i < 3; ++i) {
    const datos::Formulario& f = *forms[i];
    tabla::Tabla& t = tabla_abierta(f.formula);
    if (t.vacia()) continue;
    if (!verifica_presentacion(f.formula)) {
      espera.quitar();
      ui.mensaje(latin1("No se puede generar la presentación, el lote de la fórmula ") + std::string(f.codigo) +
                     " tiene errores.",
                 "Error", Icono::Error);
      berror_detalle = carga::Diagnostico::de_tabla(f.formula, *berror, t, c_redhas);
      ui.lista_errores(f.codigo);
      return;
    }
    presentacion::llenar_presentacion(t, sello, *pres[i]);
  }

  espera.mostrar(latin1("Generando presentación."));
  // The new files first, all three or none; only then is what an earlier
  // generation left in the folder of the day removed, so that a failure
  // leaves the folder as it was.
  const std::filesystem::path dia = presentacion::carpeta_del_dia(base, presentacion::fecha_de_hoy());
  const auto escritos = presentacion::escribir_archivos(
      {&tabla_abierta(Formula::F2929), &tabla_abierta(Formula::F3055), &tabla_abierta(Formula::F9999)}, sello, dia);
  std::set<std::string> nuevos;
  for (const auto& e : escritos) nuevos.insert(plataforma::texto_utf8(e.filename()));
  presentacion::limpiar_carpeta_del_dia(dia, nuevos);

  ui.mensaje("Los archivos fueron generados en el directorio " + latin1(plataforma::texto_utf8(dia)) + ".", atencion,
             Icono::Informacion);
  espera.quitar();
  for (auto& p : pres) p->cerrar();
}

}  // namespace quelvara
