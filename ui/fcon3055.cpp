#include "ui/fcon3055.h"

#include "core/app/pramel.h"
#include "core/datos/esquemas.h"

namespace quelvara {

namespace {
constexpr auto kFormula = datos::Formula::F3055;
}

// The province names are looked up in the catalogue by the grid's columns
// themselves: nothing is set on f3055 but its order, so nothing is left on it
// when the screen closes.
fcon3055::fcon3055(pramel& oapp, QWidget* parent)
    : fcon(oapp, QString::fromUtf8("Consulta Fórmula 3055 -  Quelvara"), parent) {
  setObjectName(QStringLiteral("fcon3055"));
  tabla::Tabla& t = *oapp.f3055;
  t.fijar_orden(consulta::orden_inicial(kFormula));
  armar(t, kFormula, QStringLiteral("grdF3055"), QStringLiteral("Click en las columnas en rojo ordena por el campo."),
        QString());
}

fcon3055* fcon3055::abrir(pramel& oapp, QWidget* principal) {
  auto* p = new fcon3055(oapp, principal);
  p->mostrar();
  return p;
}

std::vector<consulta::Dato> fcon3055::ficha(uint32_t recno) const {
  return consulta::ficha(kFormula, *tabla_, recno, oapp_.provincias.get());
}

QString fcon3055::titulo_ficha() const { return QString::fromUtf8("Registro de la Fórmula 3055"); }

}  // namespace quelvara
