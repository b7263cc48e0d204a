#include "ui/observaciones.h"

#include <QFrame>
#include <QGridLayout>
#include <QVBoxLayout>

namespace quelvara {

namespace {

QString q(std::string_view latin1) {
  return QString::fromLatin1(latin1.data(), static_cast<qsizetype>(latin1.size()));
}

}  // namespace

lista_observaciones::lista_observaciones(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("lista_observaciones"));
  titulo = new QLabel(QString::fromUtf8("Al generar la presentación este registro sería rechazado:"), this);
  titulo->setObjectName(QStringLiteral("lbl_observaciones"));
  QFont negrita = titulo->font();
  negrita.setBold(true);
  titulo->setFont(negrita);
  auto* marco = new QFrame(this);
  marco->setFrameShape(QFrame::StyledPanel);
  grilla_ = new QGridLayout(marco);
  grilla_->setHorizontalSpacing(12);
  grilla_->setColumnStretch(3, 1);  // the columns keep to their texts
  auto* l = new QVBoxLayout(this);
  l->setContentsMargins(0, 6, 0, 0);
  l->addWidget(titulo);
  l->addWidget(marco);
  hide();
}

void lista_observaciones::mostrar(const std::vector<validacion::Observacion>& o) {
  for (const auto& f : filas)
    for (QLabel* l : f) delete l;
  filas.clear();
  for (const validacion::Observacion& x : o) {
    const int fila = static_cast<int>(filas.size());
    std::array<QLabel*, 3> f{
        new QLabel(q(x.nombre) + QLatin1Char(':')), new QLabel(q(x.mensaje)),
        new QLabel(x.esperado.empty() ? QString() : QString::fromUtf8("Se espera: ") + q(x.esperado))};
    for (int c = 0; c < 3; ++c) grilla_->addWidget(f[static_cast<size_t>(c)], fila, c, Qt::AlignLeft | Qt::AlignTop);
    filas.push_back(f);
  }
  setVisible(!filas.empty());
}

}  // namespace quelvara
