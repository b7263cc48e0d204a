// The application object: the state of the run and every operation that is
// not a screen. `aplicacion` holds start-up, settings and clean-up; `pramel`
// the application itself. The operations live in several files by subject
// (pramel_*.cpp).
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/app/interaccion.h"
#include "core/datos/esquemas.h"
#include "core/tabla/tabla.h"
#include "core/validacion/contexto.h"
#include "core/validacion/registro.h"

namespace quelvara {

namespace datos {
enum class Formula;
}
namespace carga {
class Diagnostico;
}

class aplicacion {
 public:
  virtual ~aplicacion();

  std::string cmainwindcaption = "Quelvara";
  std::string version_app = "2.00";
  std::string cmainmenu = "menuppal";
  std::string cOldWindCaption;
  bool lIsClean = false;

  // The main window caption: product title, " - Versión: " and the version.
  std::string titulo_ventana() const;
};

class pramel : public aplicacion {
 public:
  // `carpeta` is the working folder (the installation folder, which holds datos).
  pramel(std::filesystem::path carpeta, Interaccion& ui);
  ~pramel() override;

  std::filesystem::path carpeta;  // working folder
  std::filesystem::path datos() const { return carpeta / "datos"; }
  // Names the form tables that a new presentation is emptying, while it does.
  std::filesystem::path vaciado_pendiente() const { return datos() / "vaciado.pendiente"; }
  Interaccion& ui;

  // The entity and the assistance period (YYYYMMDD texts).
  std::string codent, noment, c_reddes, c_redhas;
  valores::Coeficiente ncoef_aforo;
  bool lsalir = false;
  std::string gerencia_desarrollo = "Gerencia de Desarrollo de Sistemas";  // header label of the screens
  std::string clavecifrado;  // deployment setting; never shown, logged or written
  // When the settings file was refused for its permissions or owner: what is
  // wrong with it, shown instead of the general message of a missing phrase.
  std::string problema_clavecifrado;
  // When the start-up check failed on a damaged file: what was found, shown
  // below the general message.
  std::string detalle_danio;

  // Record arrays of the validation (element i is field i+1).
  std::vector<std::string> r2929, r3055, r9999, r2929ant, r3055ant, r9999ant;

  // The open tables and the in-memory catalogues.
  std::unique_ptr<tabla::Tabla> estado, errores, berror, f3055, f2929, f9999;
  std::unique_ptr<tabla::Tabla> provincias, aforo;
  // Beside berror, row by row: where each error lies in the batch line and
  // what the rule expects, the summary of the run and the warnings about the
  // file (core/carga/detalle.h). Null whenever berror has been emptied since.
  std::unique_ptr<carga::Diagnostico> berror_detalle;

  // Tables and catalogues.
  bool controlar_archivos();
  // The open stored table of a form (f2929, f3055 or f9999).
  std::unique_ptr<tabla::Tabla>& tabla_formulario(datos::Formula f);
  // The same, which must be open (std::logic_error when it is not).
  tabla::Tabla& tabla_abierta(datos::Formula f);

  // Field checks.
  static bool valida_cuit(std::string_view texto);
  static bool valida_id_ff(std::string_view texto);
  static bool valida_codpos(std::string_view texto);
  static bool valida_numero(std::string_view texto);

  // Record validation of the form's arrays (r2929 against r2929ant, ...);
  // the error rows carry the record number `nroreg` (the work-table record
  // number in batch mode, the stored one in presentation mode).
  bool valida_f2929(validacion::Modo tclotepresent, uint32_t nroreg = 0);
  bool valida_f3055(validacion::Modo tclotepresent, uint32_t nroreg = 0);
  bool valida_f9999(validacion::Modo tclotepresent, uint32_t nroreg = 0);
  // What the validation and the import of a form work with: the catalogues,
  // the period, berror, the form's record arrays and this object's
  // ncoef_aforo as the starting coefficient (copy it back with
  // tomar_coeficiente when the run is over).
  validacion::Contexto contexto_validacion(datos::Formula f);
  void tomar_coeficiente(const validacion::Contexto& c) { ncoef_aforo = c.ncoef_aforo; }
  // The look-ups of the validation taken from provincias and aforo, taken
  // again when these tables have been replaced or changed.
  const validacion::Busquedas& busquedas();

  // Loading.
  bool preparar_carga(std::string_view tabla);
  void nueva_presentacion();
  void valida_lote2929();
  void valida_lote3055();
  void valida_lote9999();

  // Presentation.
  void genera_presentacion(char tcsalida);
  // The base folder of the presentations, which holds present/YYYYMMDD: from
  // the program's path, or the installation folder when that path holds no
  // Quelvara_nordo folder.
  std::filesystem::path base_presentacion() const;
  // What the three tables would be presented as today compared with the
  // latest presentation written under base/present, or with another one the
  // user chooses, shown as a report: the totals first, then the detail.
  void compara_presentacion();
  // Makes whole every swap of presentation files a kill left part-way in the
  // folders of base/present (presentacion::completar_cambio); at the start.
  void completar_presentaciones();
  // The presentation check of one stored form: berror emptied, every record
  // validated in presentation mode in the order of the form's tag (refer, or
  // refsec for Form 9999), which the table keeps. True when no rule failed.
  bool verifica_presentacion(datos::Formula f);
  // What that check would reject of some records of the open stored form
  // (a Form 9999 item: all its records), each against the record before it
  // in the check's order; berror is not touched.
  std::vector<validacion::Observacion> observaciones_presentacion(datos::Formula f, std::span<const uint32_t> recnos);
  // Listings: one preview per combination of instrument, currency and
  // situation that has records. Empty arguments are arguments not given;
  // Form 2929 takes the currency first when it gets two.
  void listados_3055(std::string_view tcinst = {}, std::string_view tcmoneda = {});
  void listados_2929(std::string_view tcmoneda = {}, std::string_view tcsit = {});
  void listados_9999(std::string_view tcinst = {}, std::string_view tcmoneda = {});

  // The free space of the volume that holds a folder; empty: the platform's.
  std::function<uint64_t(const std::filesystem::path&)> espacio_libre;

 private:
  validacion::Busquedas busquedas_;
  const tabla::Tabla* busquedas_de_[2] = {nullptr, nullptr};
  uint32_t busquedas_total_[2] = {0, 0};
  bool busquedas_listas_ = false;
};

}  // namespace quelvara
