// The base of the entry screens of Forms 2929 and 3055 and their search
// pop-up. The base holds the window, the heading, the identification and
// legal-address block, the currency and situation options, the buttons and
// the flow of the states (browse, searching, viewing, adding, modifying); a
// screen built on it adds its record controls and supplies habilitar,
// limpiar_pantalla and what its form checks, writes and shows. The checks and
// the records written live in the core (core/app/entrada_*.h).
#pragma once

#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <optional>
#include <string>
#include <vector>

#include "core/app/entrada.h"
#include "ui/controles.h"
#include "ui/encabezado.h"
#include "ui/modelo_tabla.h"
#include "ui/observaciones.h"
#include "ui/txt_fecha8.h"
#include "ui/varios.h"

class QGridLayout;

namespace quelvara {

class pramel;

// The search pop-up: a grid over the form's table listing the records that a
// search found, and its "Cancelar".
class fbuscar : public QDialog {
  Q_OBJECT
 public:
  fbuscar(const tabla::Tabla& t, std::vector<modelo_tabla::Columna> columnas, QWidget* parent = nullptr);

  QTableView* grid;
  modelo_tabla* modelo;
  QPushButton* btn_cancelar;

 signals:
  void elegido(uint32_t recno);  // a double click on a row
  void cancelado();              // "Cancelar", or the activation lost to another window of the application

 public slots:
  void reject() override;  // Escape, as "Cancelar"

 protected:
  void changeEvent(QEvent* e) override;
  bool eventFilter(QObject* o, QEvent* e) override;
};

class fact : public QDialog {
  Q_OBJECT
 public:
  ~fact() override;

  // Opens the screen with its pop-up and waits until "Salir" closes them.
  static void ejecutar(fact& pantalla);

  pramel& oapp;
  encabezado* cabecera;
  txt_cuit* txt_nroiden;
  txt_texto* txt_nombre;
  QLabel* lbl_domicilio;
  txt_texto* txt_dlcalle;
  txt_texto* txt_dlnro;
  txt_texto* txt_dlcp;
  txt_locpcia* txt_dllocal;
  QComboBox* cbo_prov;
  QComboBox* cbo_instrumento;
  opg_moneda* opg_moneda_;
  opg_sit* opg_sit_;
  // The record controls that both forms have; each screen places them.
  txt_refer* txt_refer_;
  txt_fecha8* txt_vencto;
  txt_importe* txt_importe_;
  txt_tasa* txt_ptasa;
  txt_c10* txt_tipotasa;
  txt_cuotas* txt_totcuotas;
  txt_cuotas* txt_cuotacanc;
  txt_obs* txt_obs_;
  ctn_aforado* ctn_aforado_;
  QPushButton* btn_agregar;
  QPushButton* btn_eliminar;
  QPushButton* btn_modificar;
  QPushButton* btn_grabar;
  QPushButton* btn_cancelar;
  QPushButton* btn_buscar;
  btn_salir* btn_salir_;
  fbuscar* buscador;
  // Below the buttons: what the presentation would reject of the record
  // just saved or shown.
  lista_observaciones* observaciones;

  bool lerror_cuit = false;
  char ctipograbacion = ' ';  // 'A' adding, 'M' modifying, ' ' otherwise
  entrada::Unidad unidad;     // the table side; holds leliminoreg
  const std::vector<entrada::Instrumento> instrumento;

  // The label of a record control (null when it has none).
  QLabel* etiqueta(QWidget* control) const;
  // The letter of the chosen instrument, ' ' when none.
  char instrumento_elegido() const;

  virtual void habilitar(bool edicion) = 0;
  virtual void limpiar_pantalla() = 0;

 public slots:
  void reject() override;  // Escape does nothing: the screen is left through "Salir"

 protected:
  // The window follows what is shown, keeping its top-left corner.
  void resizeEvent(QResizeEvent* e) override;

  // `formula` "2929" or "3055"; the form's open table.
  fact(pramel& oapp, const char* formula, tabla::Tabla& t, bool depurar_al_modificar,
       std::vector<modelo_tabla::Columna> columnas, QWidget* parent);

  // What each form supplies.
  virtual std::optional<entrada::Rechazo> verificar() = 0;
  virtual std::vector<std::string> registro() = 0;
  virtual void mostrar_registro(uint32_t recno) = 0;  // fills the controls and shows them as viewing does
  // The control of a field; a screen answers for its own and leaves the rest here.
  virtual QWidget* control_de(entrada::Campo c);
  virtual char situacion_de_busqueda() const = 0;
  // Form 3055 clears lerror_cuit at every save attempt; Form 2929 never does.
  virtual bool limpia_error_cuit_al_grabar() const = 0;
  // After "Agregar" and "Modificar" have set the editing state.
  virtual void al_editar() {}

  // A control with its label, placed at (fila, columna) of the record grid:
  // the label in columna, the control in columna + 1 spanning `ancho` cells.
  void poner(QGridLayout* g, int fila, int columna, const QString& texto, QWidget* control, int ancho = 1);
  // Shows or hides controls with their labels.
  void mostrar(std::initializer_list<QWidget*> controles, bool visible);
  // Which buttons are shown besides "Salir".
  void botones(bool agregar_buscar, bool eliminar_modificar, bool grabar_cancelar);
  void fijar_combo(QComboBox* c, std::string_view valor);
  // Read-only or editable, and drawn so at once.
  static void solo_lectura(QLineEdit* t, bool si);
  static std::string valor_combo(const QComboBox* c);
  // The tab order of the controls, in this order.
  void orden_tab(std::initializer_list<QWidget*> controles);
  // The common entries from the controls / into them (setting the number
  // from a record empties nothing); limpiar_comunes empties them.
  void leer_comunes(entrada::Comunes& d) const;
  void fijar_comunes(const entrada::Comunes& d);
  void limpiar_comunes();

  QWidget* zona;        // where a screen lays out its record controls
  QGridLayout* grilla;  // the grid of the identification block and the record controls

 private:
  void agregar();
  void buscar();
  void elegir(uint32_t recno);
  void volver_de_busqueda();
  void modificar();
  void eliminar();
  void grabar();
  void cancelar();
  void salir();
  void vaciar_identificacion();
  void recalcular_aforado();
  // The list for this stored record (0: none).
  void observar(uint32_t recno);

  const char* formula_;
  uint32_t recno_ = 0;
  std::vector<std::pair<QWidget*, QLabel*>> etiquetas_;
};

// Makes a combo box over a catalogue: `textos` shown, `valores` as item data.
void llenar_combo(QComboBox* c, const std::vector<std::pair<QString, QString>>& filas);

}  // namespace quelvara
