#include "ui/encabezado.h"

#include <QVBoxLayout>

#include "core/app/pramel.h"
#include "core/comun/texto.h"
#include "core/listados/formato.h"

namespace quelvara {

namespace {

QString q(const std::string& latin1) {
  return QString::fromLatin1(latin1.data(), static_cast<qsizetype>(latin1.size()));
}

lbl* linea(const QString& t, QWidget* padre, const char* nombre, bool negrita) {
  auto* l = new lbl(t, padre);
  l->setObjectName(QString::fromLatin1(nombre));
  l->setAlignment(Qt::AlignCenter);
  if (negrita) {
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
  }
  return l;
}

}  // namespace

QString encabezado::gerencia_supervision() { return QString::fromUtf8("Gerencia de Supervisión de Entidades"); }

encabezado::encabezado(const pramel& oapp, QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("encabezado"));
  lbl_titulo1 = linea(q(listados::encabezado_entidad(oapp.codent, oapp.noment, oapp.c_reddes, oapp.c_redhas)), this,
                      "lbl_titulo1", true);
  lbl_orvanto = linea(QStringLiteral("- Orvanto -"), this, "lbl_orvanto", false);
  lbl_gerencia = linea(gerencia_supervision(), this, "lbl_gerencia", false);
  lbl_desarrollo = linea(q(oapp.gerencia_desarrollo), this, "lbl_desarrollo", false);
  auto* l = new QVBoxLayout(this);
  l->setContentsMargins(0, 0, 0, 0);
  l->setSpacing(1);
  for (QWidget* w : {static_cast<QWidget*>(lbl_titulo1), static_cast<QWidget*>(lbl_orvanto),
                     static_cast<QWidget*>(lbl_gerencia), static_cast<QWidget*>(lbl_desarrollo)})
    l->addWidget(w);
}

}  // namespace quelvara
