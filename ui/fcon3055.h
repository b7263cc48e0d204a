// The consultation of Form 3055: every stored record with readable dates,
// amounts and identification numbers and the province's name, in the order
// refmonsiti; "Nro. Ref.", "Cuit/Cuil/CDI" and "Vencimiento" re-sort, and the
// order last chosen stays set on the table.
#pragma once

#include "ui/fcon.h"

namespace quelvara {

class fcon3055 : public fcon {
  Q_OBJECT
 public:
  fcon3055(pramel& oapp, QWidget* parent);
  static fcon3055* abrir(pramel& oapp, QWidget* principal);

 protected:
  std::vector<consulta::Dato> ficha(uint32_t recno) const override;
  QString titulo_ficha() const override;
};

}  // namespace quelvara
