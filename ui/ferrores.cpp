#include "ui/ferrores.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QScreen>
#include <QTableView>
#include <QVBoxLayout>

#include "core/app/pramel.h"
#include "ui/aplicacion_qt.h"
#include "ui/modelo_tabla.h"
#include "ui/reporte.h"
#include "ui/varios.h"

namespace quelvara {

ferrores::ferrores(pramel& oapp, const QString& formula, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), oapp_(oapp) {
  setObjectName(QStringLiteral("ferrores"));
  cformula = formula;
  setWindowTitle(QString::fromUtf8("Errores de la fórmula ") + cformula);
  setModal(true);

  grdBerror = new QTableView(this);
  grdBerror->setObjectName(QStringLiteral("grdBerror"));
  grdBerror->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grdBerror->setSelectionBehavior(QAbstractItemView::SelectRows);
  grdBerror->setSelectionMode(QAbstractItemView::SingleSelection);
  grdBerror->verticalHeader()->hide();  // no record selector or deletion mark
  grdBerror->verticalHeader()->setDefaultSectionSize(grdBerror->fontMetrics().height() + 6);
  grdBerror->horizontalHeader()->setStretchLastSection(true);
  grdBerror->setWordWrap(false);

  btn_imprimir = new QPushButton(QStringLiteral("Imprimir"), this);
  btn_imprimir->setObjectName(QStringLiteral("btn_imprimir"));
  btn_imprimir->setAutoDefault(false);
  cb_salir = new btn_salir(QString::fromUtf8("Vuelve al menú"), this);

  if (oapp_.berror) {
    tabla::Tabla& b = *oapp_.berror;
    b.fijar_orden("arc");
    modelo_ = new modelo_tabla(b,
                               {modelo_tabla::columna(b, "archivo", QString::fromUtf8("Fórmula")),
                                modelo_tabla::columna(b, "nroreg", QStringLiteral("Registro")),
                                modelo_tabla::columna(b, "nrocampo", QStringLiteral("Campo")),
                                modelo_tabla::columna(b, "mensaje", QStringLiteral("Mensaje de error"))},
                               nullptr, this);
    grdBerror->setModel(modelo_);
    grdBerror->resizeColumnsToContents();
    if (modelo_->rowCount() > 0) {
      grdBerror->setCurrentIndex(modelo_->index(0, 0));
      grdBerror->selectRow(0);
    }
  } else {
    btn_imprimir->setEnabled(false);
  }

  auto* botones = new QHBoxLayout;
  botones->addStretch();
  botones->addWidget(btn_imprimir);
  botones->addWidget(cb_salir);
  botones->addStretch();
  auto* todo = new QVBoxLayout(this);
  todo->addWidget(grdBerror);
  todo->addLayout(botones);
  resize(900, 420);

  connect(btn_imprimir, &QPushButton::clicked, this, &ferrores::imprimir);
}

ferrores::~ferrores() = default;

void ferrores::imprimir() {
  if (!oapp_.berror) return;
  reporte::ejecutar(oapp_, "lerrores", *oapp_.berror, {}, this);
  grdBerror->setFocus();
}

void ferrores::reject() {}

void ferrores::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  // Centred on the main window, or on the screen when there is none.
  QRect marco;
  if (QWidget* p = parentWidget(); p && p->isVisible())
    marco = p->window()->frameGeometry();
  else if (QScreen* s = screen())
    marco = s->availableGeometry();
  if (marco.isValid()) move(marco.center() - rect().center());
}

void ferrores::mostrar(pramel& oapp, std::string_view formula, QWidget* parent) {
  ferrores f(oapp, QString::fromLatin1(formula.data(), static_cast<qsizetype>(formula.size())), parent);
  ejecutar_dialogo(f);
}

}  // namespace quelvara
