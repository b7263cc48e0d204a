#include "ui/fclave.h"
#include "ui/ventana_fija.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QRegularExpressionValidator>
#include <QTimer>
#include <QVBoxLayout>

#include "core/app/pramel.h"
#include "core/comun/texto.h"
#include "ui/aplicacion_qt.h"

namespace quelvara {

namespace {

std::string latin1_de(const QString& s) { return s.toLatin1().toStdString(); }

// Refuses characters that the tables cannot hold (outside ISO 8859-1).
class validador_latin1 : public QValidator {
 public:
  using QValidator::QValidator;
  State validate(QString& t, int&) const override {
    for (QChar c : t)
      if (c.unicode() > 0xFF) return Invalid;
    return Acceptable;
  }
};

// The code box: a number that the typed digits replace (the 0 it starts with
// included), so its whole content is selected on entry, by Tab or by a click.
class txt_numero : public QLineEdit {
 public:
  using QLineEdit::QLineEdit;

 protected:
  void focusInEvent(QFocusEvent* e) override {
    QLineEdit::focusInEvent(e);
    QTimer::singleShot(0, this, &QLineEdit::selectAll);
  }
};

}  // namespace

txt_clave_acceso::txt_clave_acceso(QWidget* parent) : QLineEdit(parent) {
  setMaxLength(6);
  setEchoMode(QLineEdit::Password);
  // One "*" per character typed, shown at once.
  setStyleSheet(QStringLiteral("lineedit-password-character: 42; lineedit-password-mask-delay: 0;"));
  setValidator(new validador_latin1(this));
}

void txt_clave_acceso::focusInEvent(QFocusEvent* e) {
  QLineEdit::focusInEvent(e);
  QTimer::singleShot(0, this, &QLineEdit::selectAll);
}

fclave::fclave(pramel& oapp, QWidget* parent) : QDialog(parent, kVentanaFija), oapp_(oapp), acceso_(oapp) {
  fijar_ventana(*this);
  setObjectName(QStringLiteral("fclave"));
  setWindowTitle(QStringLiteral("Acceso al sistema"));
  setModal(true);

  txt_codent = new txt_numero(this);
  txt_codent->setObjectName(QStringLiteral("txt_codent"));
  txt_codent->setMaxLength(5);
  // Digits only: a locale-aware number box would also take "1.234".
  txt_codent->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,5}")),
                                                           txt_codent));
  txt_codent->setText(QStringLiteral("0"));

  txt_noment = new QLineEdit(this);
  txt_noment->setObjectName(QStringLiteral("txt_noment"));
  txt_noment->setMaxLength(50);
  txt_noment->setValidator(new validador_latin1(txt_noment));
  // Room for the 50 characters of a name in capitals.
  txt_noment->setMinimumWidth(txt_noment->fontMetrics().horizontalAdvance(QString(50, QLatin1Char('M'))) + 16);
  // Upper case as typed, with the same rule as the rest of the system.
  connect(txt_noment, &QLineEdit::textEdited, this, [this](const QString& t) {
    const QString m = QString::fromLatin1(texto::mayusculas(latin1_de(t)));
    if (m != t) {
      const int cursor = txt_noment->cursorPosition();
      txt_noment->setText(m);
      txt_noment->setCursorPosition(cursor);
    }
  });

  txt_clave = new txt_clave_acceso(this);
  txt_clave->setObjectName(QStringLiteral("txt_clave"));
  txt_rclave = new txt_clave_acceso(this);
  txt_rclave->setObjectName(QStringLiteral("txt_rclave"));

  cb_aceptar = new QPushButton(QStringLiteral("Aceptar"), this);
  cb_aceptar->setObjectName(QStringLiteral("cb_aceptar"));
  cb_aceptar->setAutoDefault(false);  // Enter moves between the boxes; on the button it presses it
  cb_salir = new btn_salir(QString::fromUtf8("Finaliza la aplicación"), this);
  cb_salir->antes = [this] { acceso_.salir(); };

  auto* campos = new QFormLayout;
  campos->addRow(QString::fromUtf8("Código:"), txt_codent);
  campos->addRow(QStringLiteral("Nombre:"), txt_noment);
  campos->addRow(QStringLiteral("Ingrese la clave de acceso:"), txt_clave);
  lbl_rclave = new QLabel(QStringLiteral("Reingrese la clave:"), this);
  campos->addRow(lbl_rclave, txt_rclave);

  auto* botones = new QHBoxLayout;
  botones->addStretch();
  botones->addWidget(cb_aceptar);
  botones->addWidget(cb_salir);
  botones->addStretch();

  auto* todo = new QVBoxLayout(this);
  todo->addLayout(campos);
  todo->addLayout(botones);

  connect(cb_aceptar, &QPushButton::clicked, this, &fclave::aceptar);

  abierta_ = acceso_.abrir();
  if (!abierta_) return;
  const bool primera = acceso_.lprimeravez;
  txt_codent->setEnabled(primera);
  txt_noment->setEnabled(primera);
  txt_rclave->setVisible(primera);
  lbl_rclave->setVisible(primera);
  if (primera) {
    setTabOrder(txt_codent, txt_noment);
    setTabOrder(txt_noment, txt_clave);
    setTabOrder(txt_clave, txt_rclave);
    txt_codent->setFocus();
  } else {
    txt_codent->setText(QString::number(texto::valor_numerico(oapp_.codent)));
    txt_noment->setText(QString::fromLatin1(oapp_.noment));
    txt_clave->setFocus();
  }
  adjustSize();
}

void fclave::mostrar(pramel& oapp, QWidget* parent) {
  fclave f(oapp, parent);
  if (!f.abierta()) return;
  centrar(f);
  ejecutar_dialogo(f);
}

void fclave::reject() {}

void fclave::aceptar() {
  const paso p = acceso_.aceptar(latin1_de(txt_codent->text()), latin1_de(txt_noment->text()),
                                 latin1_de(txt_clave->text()), latin1_de(txt_rclave->text()));
  if (p.cerrar) {
    accept();
    return;
  }
  enfocar(p.enfocar);
}

void fclave::enfocar(foco f) {
  QLineEdit* caja = nullptr;
  switch (f) {
    case foco::codigo: caja = txt_codent; break;
    case foco::nombre: caja = txt_noment; break;
    case foco::clave: caja = txt_clave; break;
    case foco::rclave: caja = txt_rclave; break;
    default: break;
  }
  if (caja) {
    caja->setFocus();
    caja->selectAll();
  }
}

}  // namespace quelvara
