/*
 * Runs the start-up splash: the constructor sizes the dialog to its picture and wires two timers,
 * which begin when it is shown. The repeating one brings the main window up maximised and calls
 * `al_mostrar`; the single-shot one stops it, hides the splash and accepts the dialog.
 */
#include "ui/arranque.h"

#include <QLabel>
#include <QPixmap>
#include <QScreen>
#include <QVBoxLayout>

namespace quelvara {

arranque::arranque(const QString& imagen, QWidget* principal, int ms_mostrar, int ms_cerrar)
    : QDialog(nullptr, Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), principal_(principal) {
  setObjectName(QStringLiteral("arranque"));
  setModal(true);
  auto* foto = new QLabel(this);
  foto->setObjectName(QStringLiteral("logo"));
  QPixmap px(imagen);
  if (px.isNull()) {
    // Without its picture the splash still shows the product, for the same time.
    foto->setText(QStringLiteral("Quelvara"));
    foto->setAlignment(Qt::AlignCenter);
    foto->setFixedSize(400, 240);
  } else {
    foto->setPixmap(px);
    foto->setFixedSize(px.size());
  }
  foto->move(0, 0);
  setFixedSize(foto->size());

  mostrar_.setInterval(ms_mostrar);
  connect(&mostrar_, &QTimer::timeout, this, [this] {
    if (principal_) {
      // The whole screen also where no window manager maximises it.
      if (QScreen* s = principal_->screen()) principal_->setGeometry(s->availableGeometry());
      principal_->showMaximized();
      // The main window has just been shown, so the splash is lifted above it again.
      raise();
    }
    if (al_mostrar) al_mostrar();
  });
  cerrar_.setSingleShot(true);
  cerrar_.setInterval(ms_cerrar);
  connect(&cerrar_, &QTimer::timeout, this, [this] {
    // Stopped first, so that the main window is not shown again once the splash has closed.
    mostrar_.stop();
    hide();
    accept();
  });
}

void arranque::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  if (QScreen* s = screen()) move(s->geometry().center() - rect().center());
  mostrar_.start();
  cerrar_.start();
}

void arranque::reject() {}

}  // namespace quelvara
