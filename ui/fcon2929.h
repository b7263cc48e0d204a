// The consultation of Form 2929: every stored record as stored, one row each,
// in the order refmonsit; "Nro.Ref.", "Cuit/Cuil" and "Vencimiento" re-sort.
#pragma once

#include "ui/fcon.h"

namespace quelvara {

class fcon2929 : public fcon {
  Q_OBJECT
 public:
  fcon2929(pramel& oapp, QWidget* parent);
  static fcon2929* abrir(pramel& oapp, QWidget* principal) { return crear_y_mostrar<fcon2929>(oapp, principal); }

 protected:
  void al_cerrar() override;
};

}  // namespace quelvara
