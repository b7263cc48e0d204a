#include "ui/varios.h"

#include <QDialog>

#include "ui/teclado.h"

namespace quelvara {

lbl::lbl(QWidget* parent) : QLabel(QStringLiteral("Label1"), parent) {}
lbl::lbl(const QString& texto, QWidget* parent) : QLabel(texto, parent) {}

btn_salir::btn_salir(const QString& tooltip, QWidget* parent) : QPushButton(QStringLiteral("Salir"), parent) {
  setObjectName(QStringLiteral("cb_salir"));
  setToolTip(tooltip);
  setAutoDefault(false);
  // Leaving a screen is allowed whatever a box holds half-typed.
  setProperty(propiedad_sin_validar, true);
  connect(this, &QPushButton::clicked, this, &btn_salir::salir);
}

void btn_salir::salir() {
  if (antes) antes();
  if (cerrar) cerrar();
  else cerrar_pantalla(window());
}

bool cerrar_pantalla(QWidget* w) {
  if (!w) return true;
  if (auto* d = qobject_cast<QDialog*>(w)) {
    d->done(QDialog::Rejected);
    return true;
  }
  return w->close();
}

}  // namespace quelvara
