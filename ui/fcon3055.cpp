/*
 * Opens the Form 3055 grid: the initial order goes on oapp.f3055 before armar() builds the model,
 * and the empty last argument means no tooltip.
 */
#include "ui/fcon3055.h"

#include "core/app/pramel.h"
#include "core/datos/esquemas.h"

namespace quelvara {

fcon3055::fcon3055(pramel& oapp, QWidget* parent)
    : fcon(oapp, datos::Formula::F3055, QString::fromUtf8("Consulta Fórmula 3055 -  Quelvara"), parent) {
  setObjectName(QStringLiteral("fcon3055"));
  oapp.f3055->fijar_orden(consulta::orden_inicial(formula_));
  armar(*oapp.f3055, QStringLiteral("grdF3055"), QStringLiteral("Click en las columnas en rojo ordena por el campo."),
        QString());
}

}  // namespace quelvara
