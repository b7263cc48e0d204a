#include "ui/fcon2929.h"

#include "core/app/pramel.h"
#include "core/datos/esquemas.h"

namespace quelvara {

namespace {
constexpr auto kFormula = datos::Formula::F2929;
}

fcon2929::fcon2929(pramel& oapp, QWidget* parent)
    : fcon(oapp, QString::fromUtf8("Consulta Fórmula 2929 - Quelvara"), parent) {
  setObjectName(QStringLiteral("fcon2929"));
  tabla::Tabla& t = *oapp.f2929;
  t.fijar_orden(consulta::orden_inicial(kFormula));
  armar(t, kFormula, QStringLiteral("grdF2929"),
        QStringLiteral("Click en las columnas en rojo ordena por el campo."),
        QStringLiteral("Para seleccionar haga dobleclick en alguna columna del registro elegido"));
}

fcon2929* fcon2929::abrir(pramel& oapp, QWidget* principal) {
  auto* p = new fcon2929(oapp, principal);
  p->mostrar();
  return p;
}

std::vector<consulta::Dato> fcon2929::ficha(uint32_t recno) const {
  return consulta::ficha(kFormula, *tabla_, recno, oapp_.provincias.get());
}

QString fcon2929::titulo_ficha() const { return QString::fromUtf8("Registro de la Fórmula 2929"); }

// The order of the screen's opening stays set, whatever header was clicked.
void fcon2929::al_cerrar() {
  if (tabla_) tabla_->fijar_orden(consulta::orden_inicial(kFormula));
}

}  // namespace quelvara
