// The access screen: registers the entity at the first start, asks for the
// password at every later one. Reports through oapp.lsalir.
#pragma once

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "core/app/sesion.h"
#include "ui/varios.h"

namespace quelvara {

class pramel;

class fclave : public QDialog {
  Q_OBJECT
 public:
  explicit fclave(pramel& oapp, QWidget* parent = nullptr);

  // Opens the screen modally and returns when it closes; when the cipher is
  // not usable the screen is not shown (the message is, and lsalir is set).
  static void mostrar(pramel& oapp, QWidget* parent);

  bool abierta() const { return abierta_; }
  bool lprimeravez() const { return acceso_.lprimeravez; }
  int nintentos() const { return acceso_.nintentos; }

  QLineEdit* txt_clave;
  QLineEdit* txt_codent;
  QLineEdit* txt_noment;
  QLineEdit* txt_rclave;
  QLabel* lbl_rclave;
  QPushButton* cb_aceptar;
  btn_salir* cb_salir;

 public slots:
  void reject() override;  // Escape does not close the screen

 private:
  void aceptar();
  void enfocar(foco f);

  pramel& oapp_;
  acceso acceso_;
  bool abierta_ = false;
};

// The password boxes: up to 6 characters, shown as "*", the whole content
// selected on entry.
class txt_clave_acceso : public QLineEdit {
  Q_OBJECT
 public:
  explicit txt_clave_acceso(QWidget* parent = nullptr);

 protected:
  void focusInEvent(QFocusEvent* e) override;
};

}  // namespace quelvara
