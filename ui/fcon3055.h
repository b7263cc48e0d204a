// The consultation of Form 3055: every stored record with readable dates,
// amounts and identification numbers and the province's name, in the order
// refmonsiti; "Nro. Ref.", "Cuit/Cuil/CDI" and "Vencimiento" re-sort, and the
// order last chosen stays set on the table.
//
// The province names are looked up in the catalogue by the grid's columns
// themselves: nothing is set on f3055 but its order, so no relation and no
// filter can be left on it when the screen closes.
#pragma once

#include "ui/fcon.h"

namespace quelvara {

class fcon3055 : public fcon {
  Q_OBJECT
 public:
  fcon3055(pramel& oapp, QWidget* parent);
  static fcon3055* abrir(pramel& oapp, QWidget* principal) { return crear_y_mostrar<fcon3055>(oapp, principal); }
};

}  // namespace quelvara
