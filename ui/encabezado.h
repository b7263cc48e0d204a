// The heading of the entry and consultation screens: the entity and the
// assistance period (lbl_titulo1), "- Orvanto -", the supervisory department
// and the development department, one line each, centred.
#pragma once

#include <QWidget>

#include "ui/varios.h"

namespace quelvara {

class pramel;

class encabezado : public QWidget {
  Q_OBJECT
 public:
  explicit encabezado(const pramel& oapp, QWidget* parent = nullptr);

  lbl* lbl_titulo1;
  lbl* lbl_orvanto;
  lbl* lbl_gerencia;
  lbl* lbl_desarrollo;

  // The supervisory department's name shown on every screen.
  static QString gerencia_supervision();
};

}  // namespace quelvara
