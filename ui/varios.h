// Small controls shared by several screens: the header label `lbl` and the
// exit button `btn_salir`.
#pragma once

#include <QLabel>
#include <QPushButton>
#include <functional>

namespace quelvara {

// A plain label for the header lines of the screens.
class lbl : public QLabel {
  Q_OBJECT
 public:
  explicit lbl(QWidget* parent = nullptr);
  explicit lbl(const QString& texto, QWidget* parent = nullptr);
};

// The "Salir" button: runs the screen's own steps (`antes`), then closes its
// screen, or the unit the screen belongs to when `cerrar` is set.
class btn_salir : public QPushButton {
  Q_OBJECT
 public:
  explicit btn_salir(const QString& tooltip, QWidget* parent = nullptr);
  std::function<void()> antes;
  std::function<void()> cerrar;

 private:
  void salir();
};

// Closes a screen from code: a dialog ends its wait as rejected (its own
// reject() may refuse the Escape key), any other window is asked to close.
// False when the window refused.
bool cerrar_pantalla(QWidget* w);

}  // namespace quelvara
