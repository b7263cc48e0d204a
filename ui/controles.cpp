#include "ui/controles.h"

#include <QFocusEvent>
#include <algorithm>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QRegularExpressionValidator>
#include <QTimer>
#include <QVBoxLayout>

#include "core/comun/texto.h"
#include "core/listados/formato.h"

namespace quelvara {

namespace {

QString q(std::string_view latin1) {
  return QString::fromLatin1(latin1.data(), static_cast<qsizetype>(latin1.size()));
}

// Wide enough for `n` characters like `muestra`, plus the frame.
void ancho_para(QLineEdit* caja, int n, QChar muestra) {
  caja->setFixedWidth(caja->fontMetrics().horizontalAdvance(QString(n, muestra)) + 14);
}

// Letters to upper case as ISO 8859-1 does it; characters beyond it refused.
class validador_texto : public QValidator {
 public:
  validador_texto(bool mayusculas, QObject* parent) : QValidator(parent), mayusculas_(mayusculas) {}
  State validate(QString& t, int&) const override {
    for (QChar& c : t) {
      if (c.unicode() > 0xFF) return Invalid;
      if (mayusculas_) c = QChar(static_cast<unsigned char>(texto::mayuscula(static_cast<char>(c.unicode()))));
    }
    return Acceptable;
  }

 private:
  bool mayusculas_;
};

// Digits, thousands points and one decimal comma, within `enteros` whole
// digits and two decimals.
class validador_decimal : public QValidator {
 public:
  validador_decimal(int enteros, QObject* parent) : QValidator(parent), enteros_(enteros) {}
  State validate(QString& t, int&) const override {
    int enteros = 0, decimales = 0;
    bool coma = false;
    for (QChar c : t) {
      if (c == QLatin1Char(',')) {
        if (coma) return Invalid;
        coma = true;
      } else if (c == QLatin1Char('.')) {
        if (coma) return Invalid;
      } else if (c.isDigit() && c.unicode() < 0x80) {
        if (coma ? ++decimales > 2 : ++enteros > enteros_) return Invalid;
      } else {
        return Invalid;
      }
    }
    return Acceptable;
  }

 private:
  int enteros_;
};

}  // namespace

void seleccionar_al_entrar(QLineEdit* caja) {
  QTimer::singleShot(0, caja, [caja] {
    if (caja->hasFocus()) caja->selectAll();
  });
}

// ---- txt_texto

txt_texto::txt_texto(int largo, bool mayusculas, QWidget* parent) : QLineEdit(parent) {
  setMaxLength(largo);
  setValidator(new validador_texto(mayusculas, this));
  ancho_para(this, std::min(largo, 50), QLatin1Char('N'));
}

std::string txt_texto::valor() const { return text().toLatin1().toStdString(); }

void txt_texto::fijar(std::string_view t) { setText(q(texto::recortar_der(t))); }

bool txt_texto::vacio() const { return text().trimmed().isEmpty(); }

void txt_texto::focusInEvent(QFocusEvent* e) {
  QLineEdit::focusInEvent(e);
  seleccionar_al_entrar(this);
}

// ---- txt_entero

txt_entero::txt_entero(int cifras, QWidget* parent) : QLineEdit(parent), cifras_(0) {
  setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  ampliar(cifras);
  setText(QStringLiteral("0"));
}

void txt_entero::ampliar(int cifras) {
  cifras_ = cifras;
  const QValidator* viejo = validator();
  setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,%1}").arg(cifras)), this));
  delete viejo;
  setMaxLength(cifras);
  ancho_para(this, cifras + 1, QLatin1Char('0'));
}

long long txt_entero::valor() const { return texto::valor_numerico(text().toLatin1().toStdString()); }

void txt_entero::fijar(long long n) { setText(QString::number(n)); }

void txt_entero::focusInEvent(QFocusEvent* e) {
  QLineEdit::focusInEvent(e);
  seleccionar_al_entrar(this);
}

void txt_entero::focusOutEvent(QFocusEvent* e) {
  QLineEdit::focusOutEvent(e);
  if (text() != QString::number(valor())) fijar(valor());
}

// ---- txt_decimal

txt_decimal::txt_decimal(int enteros, QWidget* parent) : QLineEdit(parent), enteros_(enteros) {
  setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  setValidator(new validador_decimal(enteros, this));
  ancho_para(this, enteros + enteros / 3 + 4, QLatin1Char('0'));
  fijar(0);
}

long long txt_decimal::centesimos() const {
  long long enteros = 0;
  int decimales = 0, centavos = 0;
  bool coma = false;
  for (QChar c : text()) {
    if (c == QLatin1Char(',')) {
      coma = true;
    } else if (c.isDigit()) {
      const int d = c.digitValue();
      if (!coma)
        enteros = enteros * 10 + d;
      else if (decimales < 2)
        centavos += d * (decimales++ == 0 ? 10 : 1);
    }
  }
  return enteros * 100 + centavos;
}

long long txt_decimal::maximo() const {
  long long m = 1;
  for (int i = 0; i < enteros_; ++i) m *= 10;
  return m * 100 - 1;
}

void txt_decimal::fijar(long long c) { setText(q(listados::importe(c))); }

void txt_decimal::focusInEvent(QFocusEvent* e) {
  QLineEdit::focusInEvent(e);
  seleccionar_al_entrar(this);
}

void txt_decimal::focusOutEvent(QFocusEvent* e) {
  QLineEdit::focusOutEvent(e);
  fijar(centesimos());
}

void txt_decimal::keyPressEvent(QKeyEvent* e) {
  if ((e->modifiers() & Qt::KeypadModifier) && e->text() == QStringLiteral(".")) {
    QKeyEvent coma(e->type(), Qt::Key_Comma, e->modifiers(), QStringLiteral(","));
    QLineEdit::keyPressEvent(&coma);
    e->setAccepted(coma.isAccepted());
    return;
  }
  QLineEdit::keyPressEvent(e);
}

// ---- txt_cuit

txt_cuit::txt_cuit(QWidget* parent) : QLineEdit(parent) {
  setInputMask(QStringLiteral("99-99999999-9"));
  ancho_para(this, 14, QLatin1Char('0'));
}

std::string txt_cuit::valor() const {
  std::string r;
  for (QChar c : text())
    if (c.isDigit()) r.push_back(static_cast<char>(c.unicode()));
  return r;
}

void txt_cuit::fijar(std::string_view d) {
  const std::string s(texto::recortar(d));
  if (s.empty()) {
    clear();
    return;
  }
  QString t = q(s);
  setText(t.left(2) + QLatin1Char('-') + t.mid(2, 8) + QLatin1Char('-') + t.mid(10));
}

void txt_cuit::focusInEvent(QFocusEvent* e) {
  QLineEdit::focusInEvent(e);
  seleccionar_al_entrar(this);
}

// ---- option groups

opg_dos::opg_dos(const QString& uno, const QString& dos, QWidget* parent) : QWidget(parent) {
  opcion1 = new QRadioButton(uno, this);
  opcion2 = new QRadioButton(dos, this);
  opcion1->setChecked(true);
  auto* l = new QHBoxLayout(this);
  l->setContentsMargins(0, 0, 0, 0);
  l->addWidget(opcion1);
  l->addWidget(opcion2);
  l->addStretch();
  connect(opcion1, &QRadioButton::toggled, this, [this](bool on) {
    if (on) emit cambiado(1);
  });
  connect(opcion2, &QRadioButton::toggled, this, [this](bool on) {
    if (on) emit cambiado(2);
  });
}

int opg_dos::valor() const { return opcion2->isChecked() ? 2 : 1; }

void opg_dos::fijar(int v) { (v == 2 ? opcion2 : opcion1)->setChecked(true); }

opg_moneda::opg_moneda(QWidget* parent) : opg_dos(QStringLiteral("Pesos"), QString::fromUtf8("Dólares"), parent) {
  setObjectName(QStringLiteral("opg_moneda"));
  opt_pesos = opcion1;
  opt_pesos->setObjectName(QStringLiteral("opt_pesos"));
  opcion2->setObjectName(QStringLiteral("opt_dolares"));
}

QString opg_moneda::nombre() const { return valor() == 1 ? QStringLiteral("Pesos") : QString::fromUtf8("Dólares"); }

opg_sit::opg_sit(QWidget* parent)
    : opg_dos(QString::fromUtf8("Situación 1"), QString::fromUtf8("Situación 2"), parent) {
  setObjectName(QStringLiteral("opg_sit"));
}

// ---- ctn_aforado

ctn_aforado::ctn_aforado(QWidget* parent) : QGroupBox(QStringLiteral("Reservado para el Orvanto"), parent) {
  txt_impafor = new txt_importe(this);
  txt_impafor->setObjectName(QStringLiteral("txt_impafor"));
  txt_impafor->setReadOnly(true);
  txt_impafor->setFocusPolicy(Qt::NoFocus);
  txt_impafor->setAttribute(Qt::WA_TransparentForMouseEvents);
  auto* l = new QVBoxLayout(this);
  l->addWidget(txt_impafor);
}

}  // namespace quelvara
