// The application object: the state of the run and every operation that is
// not a screen. `aplicacion` holds start-up, settings and clean-up; `pramel`
// the application itself. The operations live in several files by subject
// (pramel_*.cpp).
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/app/interaccion.h"
#include "core/tabla/tabla.h"

namespace quelvara {

namespace datos {
enum class Formula;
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
  double ncoef_aforo = 0;
  bool lsalir = false;
  std::string gerencia_desarrollo = "Gerencia de Desarrollo de Sistemas";  // header label of the screens
  std::string clavecifrado;  // deployment setting; never shown, logged or written

  // Record arrays of the validation (element i is field i+1).
  std::vector<std::string> r2929, r3055, r9999, r2929ant, r3055ant, r9999ant;
  // The record number that the error rows of the next valida_fNNNN call carry:
  // the work-table record number in batch mode, the stored one in presentation
  // mode. The caller of the scan sets it before each call.
  uint32_t nroreg = 0;
  // While a batch scan runs, the one append through which the error rows reach
  // berror (confirmed by the scan at its end); null otherwise, when each row is
  // appended to berror by itself.
  tabla::Tabla::Lote* berror_lote = nullptr;

  // The open tables and the in-memory catalogues.
  std::unique_ptr<tabla::Tabla> estado, errores, berror, f3055, f2929, f9999;
  std::unique_ptr<tabla::Tabla> provincias, aforo;

  // Tables and catalogues.
  bool controlar_archivos();
  // The open stored table of a form (f2929, f3055 or f9999).
  std::unique_ptr<tabla::Tabla>& tabla_formulario(datos::Formula f);

  // Field checks.
  static bool valida_cuit(std::string_view texto);
  static bool valida_id_ff(std::string_view texto);
  static bool valida_codpos(std::string_view texto);
  static bool valida_numero(std::string_view texto);

  // Record validation; tclotepresent is 'L' (batch) or 'P' (presentation).
  bool valida_f2929(char tclotepresent);
  bool valida_f3055(char tclotepresent);
  bool valida_f9999(char tclotepresent);

  // Loading.
  bool preparar_carga(std::string_view tabla);
  void nueva_presentacion();
  void valida_lote2929();
  void valida_lote3055();
  void valida_lote9999();

  // Presentation.
  void genera_presentacion(char tcsalida);
  // The presentation check of one stored form: berror emptied, every record
  // validated in presentation mode in the order of the form's tag (refer, or
  // refsec for Form 9999), which the table keeps. True when no rule failed.
  bool verifica_presentacion(datos::Formula f);
  // The free space of the volume that holds a folder; empty: the platform's.
  std::function<uint64_t(const std::filesystem::path&)> espacio_libre;
};

}  // namespace quelvara
