// The consultation of Form 2929: every stored record as stored, one row each,
// in the order refmonsit; "Nro.Ref.", "Cuit/Cuil" and "Vencimiento" re-sort.
#pragma once

#include "ui/fcon.h"

namespace quelvara {

class fcon2929 : public fcon {
  Q_OBJECT
 public:
  fcon2929(pramel& oapp, QWidget* parent);
  // Creates and shows the screen (modeless, deleted when it closes).
  static fcon2929* abrir(pramel& oapp, QWidget* principal);

 protected:
  std::vector<consulta::Dato> ficha(uint32_t recno) const override;
  QString titulo_ficha() const override;
  void al_cerrar() override;
};

}  // namespace quelvara
