#include "ui/ffechas.h"
#include "ui/ventana_fija.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "core/app/pramel.h"
#include "ui/aplicacion_qt.h"

namespace quelvara {

ffechas::ffechas(pramel& oapp, bool blanquear, QWidget* parent) : QDialog(parent, kVentanaFija), periodo_(oapp) {
  fijar_ventana(*this);
  setObjectName(QStringLiteral("ffechas"));
  setWindowTitle(QStringLiteral("Ingreso de Fechas"));
  setModal(true);

  auto* cabecera = new QLabel(QStringLiteral("Periodo de Asistencia"), this);
  QFont f = cabecera->font();
  f.setBold(true);
  cabecera->setFont(f);
  cabecera->setAlignment(Qt::AlignCenter);

  txt_reddes = new txt_fecha8(this);
  txt_reddes->setObjectName(QStringLiteral("txt_reddes"));
  txt_redhas = new txt_fecha8(this);
  txt_redhas->setObjectName(QStringLiteral("txt_redhas"));

  btn_aceptar = new QPushButton(QStringLiteral("Aceptar"), this);
  btn_aceptar->setObjectName(QStringLiteral("btn_aceptar"));
  btn_aceptar->setAutoDefault(false);  // Enter moves between the boxes; on the button it presses it
  cb_salir = new btn_salir(QString::fromUtf8("Vuelve al menú"), this);
  cb_salir->antes = [this] { periodo_.resultado = false; };

  auto* campos = new QFormLayout;
  campos->addRow(QStringLiteral("Desde:"), txt_reddes);
  campos->addRow(QStringLiteral("Hasta:"), txt_redhas);
  auto* ayuda = new QLabel(QStringLiteral("(Formato: DD/MM/AAAA)"), this);

  auto* botones = new QHBoxLayout;
  botones->addStretch();
  botones->addWidget(btn_aceptar);
  botones->addWidget(cb_salir);
  botones->addStretch();

  auto* todo = new QVBoxLayout(this);
  todo->addWidget(cabecera);
  todo->addLayout(campos);
  todo->addWidget(ayuda);
  todo->addLayout(botones);

  connect(btn_aceptar, &QPushButton::clicked, this, &ffechas::aceptar);

  periodo_.abrir(blanquear);
  txt_reddes->fijar(periodo_.desde);
  txt_redhas->fijar(periodo_.hasta);
  txt_reddes->setFocus();
  adjustSize();
}

bool ffechas::mostrar(pramel& oapp, bool blanquear, QWidget* parent) {
  ffechas f(oapp, blanquear, parent);
  centrar(f);
  ejecutar_dialogo(f);
  return f.resultado();
}

void ffechas::reject() {}

void ffechas::aceptar() {
  const paso p = periodo_.aceptar(txt_reddes->aaaammdd(), txt_redhas->aaaammdd());
  if (p.cerrar) {
    accept();
    return;
  }
  txt_fecha8* caja = p.enfocar == foco::desde ? txt_reddes : p.enfocar == foco::hasta ? txt_redhas : nullptr;
  if (caja) {
    caja->setFocus();
    caja->selectAll();
  }
}

}  // namespace quelvara
