/*
 * Opens the Form 2929 grid directly on oapp.f2929 and puts the form's initial order back on that
 * table when the window closes.
 */
#include "ui/fcon2929.h"

#include "core/app/pramel.h"
#include "core/datos/esquemas.h"

namespace quelvara {

fcon2929::fcon2929(pramel& oapp, QWidget* parent)
    : fcon(oapp, datos::Formula::F2929, QString::fromUtf8("Consulta Fórmula 2929 - Quelvara"), parent) {
  setObjectName(QStringLiteral("fcon2929"));
  // Set before armar() creates the model, so the first rows shown already follow it.
  oapp.f2929->fijar_orden(consulta::orden_inicial(formula_));
  armar(*oapp.f2929, QStringLiteral("grdF2929"), QStringLiteral("Click en las columnas en rojo ordena por el campo."),
        QStringLiteral("Para seleccionar haga dobleclick en alguna columna del registro elegido"));
}

// The order of the screen's opening stays set, whatever header was clicked.
void fcon2929::al_cerrar() {
  if (tabla_) tabla_->fijar_orden(consulta::orden_inicial(formula_));
}

}  // namespace quelvara
