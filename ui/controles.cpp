#include "ui/controles.h"

#include <QApplication>
#include <QFocusEvent>
#include <algorithm>
#include <utility>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QRegularExpressionValidator>
#include <QTimer>
#include <QVBoxLayout>

#include "core/comun/texto.h"
#include "core/comun/valores.h"

namespace quelvara {

namespace {

QString q(std::string_view latin1) {
  return QString::fromLatin1(latin1.data(), static_cast<qsizetype>(latin1.size()));
}

// Wide enough for `n` characters like `muestra`, plus the frame.
void ancho_para(QLineEdit* caja, int n, QChar muestra) {
  caja->setFixedWidth(caja->fontMetrics().horizontalAdvance(QString(n, muestra)) + 14);
}

// A control character (a pasted tab or line break): the box shows it as a
// blank and the stored line would carry it, so it becomes a blank.
bool es_control(QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7F; }

// Letters to upper case as ISO 8859-1 does it; characters beyond it refused;
// control characters replaced by blanks, with a beep.
class validador_texto : public QValidator {
 public:
  validador_texto(bool mayusculas, QObject* parent) : QValidator(parent), mayusculas_(mayusculas) {}
  State validate(QString& t, int&) const override {
    bool cambiado = false;
    for (QChar& c : t) {
      if (c.unicode() > 0xFF) return Invalid;
      if (es_control(c)) {
        c = QLatin1Char(' ');
        cambiado = true;
      }
      if (mayusculas_) c = QChar(static_cast<unsigned char>(texto::mayuscula(static_cast<char>(c.unicode()))));
    }
    if (cambiado) QApplication::beep();
    return Acceptable;
  }

 private:
  bool mayusculas_;
};

// An amount as typed, read the Argentine way: a comma before the decimals
// and points between thousands. Without a comma, a last point followed by one
// or two digits is taken for the decimal mark ("1234.56" pasted from
// elsewhere is 1.234,56, never 123.456,00).
struct lectura_decimal {
  bool valida = true;
  int enteros = 0, decimales = 0;
  long long centesimos = 0;
};

lectura_decimal leer_decimal(const QString& t) {
  lectura_decimal r;
  qsizetype marca = t.indexOf(QLatin1Char(','));
  if (marca >= 0 && t.indexOf(QLatin1Char(','), marca + 1) >= 0) r.valida = false;
  if (marca < 0) {
    const qsizetype punto = t.lastIndexOf(QLatin1Char('.'));
    if (punto >= 0 && t.size() - punto - 1 >= 1 && t.size() - punto - 1 <= 2) marca = punto;
  }
  long long enteros = 0;
  int centavos = 0;
  for (qsizetype i = 0; i < t.size(); ++i) {
    const QChar c = t[i];
    if (i == marca) continue;
    if (c == QLatin1Char('.')) {
      if (marca >= 0 && i > marca) r.valida = false;  // a thousands point among the decimals
      continue;
    }
    if (!c.isDigit() || c.unicode() >= 0x80) {
      r.valida = false;
      continue;
    }
    const int d = c.digitValue();
    if (marca >= 0 && i > marca) {
      if (++r.decimales <= 2) centavos += d * (r.decimales == 1 ? 10 : 1);
    } else {
      ++r.enteros;
      enteros = enteros * 10 + d;
    }
  }
  r.centesimos = enteros * 100 + centavos;
  return r;
}

// At most `enteros` whole digits and two decimals.
class validador_decimal : public QValidator {
 public:
  validador_decimal(int enteros, QObject* parent) : QValidator(parent), enteros_(enteros) {}
  State validate(QString& t, int&) const override {
    const lectura_decimal l = leer_decimal(t);
    return l.valida && l.enteros <= enteros_ && l.decimales <= 2 ? Acceptable : Invalid;
  }

 private:
  int enteros_;
};

}  // namespace

void caja_campo::focusInEvent(QFocusEvent* e) {
  QLineEdit::focusInEvent(e);
  recien_enfocada_ = true;
  al_soltar_ = e->reason() == Qt::MouseFocusReason;
  QTimer::singleShot(0, this, [this] {
    if (hasFocus()) selectAll();
  });
}

void caja_campo::focusOutEvent(QFocusEvent* e) {
  recien_enfocada_ = false;
  QLineEdit::focusOutEvent(e);
}

// The first click after the box got the focus (by that click, or by the
// window being activated just before) selects the whole content, wherever it
// lands: typing then replaces it from its first position, masked boxes too.
void caja_campo::mousePressEvent(QMouseEvent* e) {
  QLineEdit::mousePressEvent(e);
  if (std::exchange(recien_enfocada_, false) && e->button() == Qt::LeftButton) {
    selectAll();
    al_soltar_ = true;
  }
}

void caja_campo::mouseReleaseEvent(QMouseEvent* e) {
  QLineEdit::mouseReleaseEvent(e);
  if (std::exchange(al_soltar_, false) && !hasSelectedText()) selectAll();
}

// ---- txt_texto

txt_texto::txt_texto(int largo, bool mayusculas, QWidget* parent) : caja_campo(parent) {
  setMaxLength(largo);
  setValidator(new validador_texto(mayusculas, this));
  ancho_para(this, std::min(largo, 50), QLatin1Char('N'));
}

std::string txt_texto::valor() const { return text().toLatin1().toStdString(); }

void txt_texto::fijar(std::string_view t) { setText(q(texto::recortar_der(t))); }

bool txt_texto::vacio() const { return text().trimmed().isEmpty(); }


// ---- txt_entero

txt_entero::txt_entero(int cifras, QWidget* parent) : caja_campo(parent), cifras_(0) {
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


void txt_entero::focusOutEvent(QFocusEvent* e) {
  caja_campo::focusOutEvent(e);
  if (text() != QString::number(valor())) fijar(valor());
}

// ---- txt_decimal

txt_decimal::txt_decimal(int enteros, QWidget* parent) : caja_campo(parent), enteros_(enteros) {
  setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  setValidator(new validador_decimal(enteros, this));
  ancho_para(this, enteros + enteros / 3 + 4, QLatin1Char('0'));
  fijar(0);
}

long long txt_decimal::centesimos() const { return leer_decimal(text()).centesimos; }

long long txt_decimal::maximo() const {
  long long m = 1;
  for (int i = 0; i < enteros_; ++i) m *= 10;
  return m * 100 - 1;
}

void txt_decimal::fijar(long long c) { setText(q(valores::Importe(c).texto())); }


void txt_decimal::focusOutEvent(QFocusEvent* e) {
  caja_campo::focusOutEvent(e);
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

txt_cuit::txt_cuit(QWidget* parent) : caja_campo(parent) {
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
