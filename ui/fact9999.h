// The Form 9999 entry screen: one item (the records of one reference and
// currency) shown at a time with its whole description, paged through, added,
// modified and deleted. The checks, the records written and the work list are
// the core's (core/app/entrada_9999.h); the screen shows and asks.
#pragma once

#include <QComboBox>
#include <QDialog>
#include <QPushButton>
#include <memory>
#include <optional>
#include <string>

#include "core/app/entrada.h"
#include "core/app/entrada_9999.h"
#include "ui/controles.h"
#include "ui/edt_descripcion.h"
#include "ui/encabezado.h"
#include "ui/observaciones.h"
#include "ui/varios.h"

namespace quelvara {

class pramel;

class fact9999 : public QDialog {
  Q_OBJECT
 public:
  explicit fact9999(pramel& oapp, QWidget* parent = nullptr);
  ~fact9999() override;

  // Opens the screen modally; returns when it is left through "Salir".
  static void mostrar(pramel& oapp, QWidget* parent);

  // Shows the item of work-list row nregareg.
  void cargar_pant();
  // Enables or disables the four paging buttons by the place of nregareg.
  void habilitadesabilita_navegacion();

  encabezado* lbl_encabezado;
  txt_refer* txt_refer_;
  opg_moneda* opg_moneda_;
  QComboBox* cbo_instrumento;
  txt_importe* txt_importe_;
  edt_descripcion* edit1;
  ctn_aforado* ctn_aforado_;
  QPushButton *btn_agregar, *btn_modificar, *btn_eliminar, *btn_grabar, *btn_cancelar;
  QPushButton *btn_primero, *btn_previo, *btn_sigte, *btn_ultimo;
  btn_salir* cb_salir;
  // Below the buttons: what the presentation would reject of the item shown.
  lista_observaciones* observaciones;

  const a9999& lista() const { return *a9999_; }
  std::optional<size_t> nregareg;  // the row shown; while editing, the row shown before
  char ctipograbacion = ' ';
  bool leliminoreg = false;

 public slots:
  void reject() override;  // Escape does not close the screen

 private:
  void agregar();
  void modificar();
  void eliminar();
  void grabar();
  void cancelar();
  void ir_a(size_t fila);
  // Editing state ('A' or 'M'): the boxes editable, the buttons of editing shown.
  void editar(char tipo);
  // Browse state: the item at nregareg shown, or the fields cleared when the
  // list is empty (the paging buttons then shown only when `paginas_vacias`).
  void navegar(bool paginas_vacias = false);
  void limpiar();
  void recalcular_aforo();
  std::string instrumento_elegido() const;
  void salir();

  pramel& oapp_;
  std::vector<entrada::Instrumento> instrumento_;  // the list `instrumento`
  std::unique_ptr<a9999> a9999_;
};

}  // namespace quelvara
