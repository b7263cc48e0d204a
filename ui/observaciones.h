// The list an entry screen shows below its buttons when the presentation
// would reject the record shown or just saved: a heading and, per failed
// rule, the field's name, the rule's message and the shape it expects.
// Hidden, and taking no room, when there is nothing to list.
#pragma once

#include <QLabel>
#include <QWidget>
#include <array>
#include <vector>

#include "core/validacion/registro.h"

class QGridLayout;

namespace quelvara {

class lista_observaciones : public QWidget {
  Q_OBJECT
 public:
  explicit lista_observaciones(QWidget* parent = nullptr);

  // Shows these rows, or hides the list when there are none.
  void mostrar(const std::vector<validacion::Observacion>& filas);
  void vaciar() { mostrar({}); }

  QLabel* titulo;
  // Per row shown: the field's name, the message, the expected shape.
  std::vector<std::array<QLabel*, 3>> filas;

 private:
  QGridLayout* grilla_;
};

}  // namespace quelvara
