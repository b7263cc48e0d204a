// The period screen: the first and last day of the assistance period.
#pragma once

#include <QDialog>
#include <QPushButton>

#include "core/app/sesion.h"
#include "ui/txt_fecha8.h"
#include "ui/varios.h"

namespace quelvara {

class pramel;

class ffechas : public QDialog {
  Q_OBJECT
 public:
  // `blanquear` is the parameter "B": the stored period is blanked at once.
  ffechas(pramel& oapp, bool blanquear, QWidget* parent = nullptr);

  // Opens the screen modally; true when the user accepted a period.
  static bool mostrar(pramel& oapp, bool blanquear, QWidget* parent);

  bool resultado() const { return periodo_.resultado; }

  txt_fecha8* txt_reddes;
  txt_fecha8* txt_redhas;
  QPushButton* btn_aceptar;
  btn_salir* cb_salir;

 public slots:
  void reject() override;  // Escape does not close the screen

 private:
  void aceptar();

  periodo_asistencia periodo_;
};

}  // namespace quelvara
