// The splash screen: the logo, frameless, modal, always on top, centred and
// sized to its picture. One timer shows the main window maximised (each time
// it fires), the other closes the splash, which ends the wait of the start-up.
#pragma once

#include <QDialog>
#include <QPointer>
#include <QTimer>
#include <functional>

namespace quelvara {

class arranque : public QDialog {
  Q_OBJECT
 public:
  arranque(const QString& imagen, QWidget* principal, int ms_mostrar = 2500, int ms_cerrar = 5000);

  // Called each time the main window has been shown (tests follow the order).
  std::function<void()> al_mostrar;

 public slots:
  void reject() override;  // not closed by Escape

 protected:
  void showEvent(QShowEvent* e) override;

 private:
  QPointer<QWidget> principal_;
  QTimer mostrar_, cerrar_;
};

}  // namespace quelvara
