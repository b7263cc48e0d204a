#include "ui/txt_fecha8.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTimer>
#include <QToolTip>

#include "core/app/sesion.h"

namespace quelvara {

txt_fecha8::txt_fecha8(QWidget* parent) : QLineEdit(parent) {
  // The mask admits digits only; whether they make a date is asked when the
  // box is left, so that a slip never shifts the digits typed after it.
  setInputMask(QStringLiteral("99/99/9999"));
  setMaxLength(10);
  setFixedWidth(fontMetrics().horizontalAdvance(QStringLiteral("00/00/00000")) + 12);
  connect(this, &QLineEdit::textChanged, this, &txt_fecha8::revisar);
}

namespace {

// The digits at the positions of the mask, ' ' where none was typed.
struct partes {
  QString d, m, a;
};

partes separar(const QString& t) {
  QString x = t.leftJustified(10, QLatin1Char(' '));
  return {x.mid(0, 2), x.mid(3, 2), x.mid(6, 4)};
}

bool lleno(const QString& s) {
  for (QChar c : s)
    if (!c.isDigit()) return false;
  return true;
}

bool vacio(const QString& s) { return s.trimmed().isEmpty(); }

}  // namespace

QValidator::State validador_fecha8::validate(QString& texto, int&) const {
  const partes p = separar(texto);
  if (vacio(p.d) && vacio(p.m) && vacio(p.a)) return Acceptable;  // an empty box
  if (p.d[0].isDigit() && p.d[0] > QLatin1Char('3')) return Invalid;
  if (p.m[0].isDigit() && p.m[0] > QLatin1Char('1')) return Invalid;
  const int d = lleno(p.d) ? p.d.toInt() : -1;
  const int m = lleno(p.m) ? p.m.toInt() : -1;
  if (d == 0 || d > 31 || m == 0 || m > 12) return Invalid;
  if (d > 0 && m > 0) {
    static const int maximo[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (d > maximo[m - 1]) return Invalid;
  }
  if (!lleno(p.a) || d < 0 || m < 0) return Intermediate;
  const std::string f = QString(p.a + p.m + p.d).toStdString();
  return fecha_valida(f) ? Acceptable : Invalid;
}

std::string txt_fecha8::aaaammdd() const {
  const partes p = separar(displayText());
  QString digitos = p.a;
  digitos += p.m;
  digitos += p.d;
  digitos.remove(QLatin1Char(' '));
  return digitos.toStdString();
}

bool txt_fecha8::vacia() const { return aaaammdd().empty(); }

void txt_fecha8::fijar(std::string_view f) {
  if (!fecha_valida(f)) {
    clear();
    return;
  }
  const QString s = QString::fromLatin1(f.data(), static_cast<qsizetype>(f.size()));
  setText(s.mid(6, 2) + QLatin1Char('/') + s.mid(4, 2) + QLatin1Char('/') + s.mid(0, 4));
}

namespace {

// Where the day and the month begin in "dd/mm/yyyy"; the year begins at 6.
constexpr int inicio_dia = 0, inicio_mes = 3, inicio_anio = 6;

bool es_separador(const QString& t) {
  return t.size() == 1 && (t[0] == QLatin1Char('/') || t[0] == QLatin1Char('-') || t[0] == QLatin1Char('.'));
}

QValidator::State estado(const QString& mostrado) {
  QString t = mostrado;
  int pos = 0;
  return validador_fecha8().validate(t, pos);
}

}  // namespace

void txt_fecha8::keyPressEvent(QKeyEvent* e) {
  if (isReadOnly()) {
    QLineEdit::keyPressEvent(e);
    return;
  }
  if (es_separador(e->text())) {
    separador();
    e->accept();
    return;
  }
  const QString t = e->text();
  if (t.size() == 1 && t[0].isDigit()) {
    // Where the masked box puts the digit: the start of the selection or the
    // cursor, past a separator.
    int p = hasSelectedText() ? selectionStart() : cursorPosition();
    if (p == inicio_mes - 1 || p == inicio_anio - 1) ++p;
    QLineEdit::keyPressEvent(e);
    completar(p, t[0]);
    return;
  }
  QLineEdit::keyPressEvent(e);
}

// A lone first digit that no second digit could follow: the day 4 to 9 or the
// month 2 to 9 is complete, and the cursor moves to the next part.
void txt_fecha8::completar(int p, QChar digito) {
  QString t = displayText();
  if (t.size() != 10 || (p != inicio_dia && p != inicio_mes) || t[p] != digito || t[p + 1] != QLatin1Char(' ')) return;
  const QChar tope = p == inicio_dia ? QLatin1Char('3') : QLatin1Char('1');
  if (digito <= tope) return;
  t[p] = QLatin1Char('0');
  t[p + 1] = digito;
  setText(t);
  setCursorPosition(p + 3);
}

// A separator ends the day or the month: one digit typed becomes 0d, and the
// cursor goes to the next part. Right after a part completed by itself (the
// cursor already at the start of the next, still empty part) it does nothing.
void txt_fecha8::separador() {
  QString t = displayText();
  if (t.size() != 10) return;
  const int c = hasSelectedText() ? selectionStart() : cursorPosition();
  if (c >= inicio_anio) return;
  const int p = c < inicio_mes ? inicio_dia : inicio_mes;
  const bool vacia = t[p] == QLatin1Char(' ') && t[p + 1] == QLatin1Char(' ');
  if (vacia) return;
  if (t[p + 1] == QLatin1Char(' ')) {
    t[p + 1] = t[p];
    t[p] = QLatin1Char('0');
  } else if (t[p] == QLatin1Char(' ')) {
    t[p] = QLatin1Char('0');
  }
  setText(t);
  setCursorPosition(p + 3);
}

namespace {

// Why the text is not a date ("" when it is one, or empty).
QString motivo_de(const QString& mostrado) {
  switch (estado(mostrado)) {
    case QValidator::Acceptable: return {};
    case QValidator::Intermediate: return QString::fromUtf8("Fecha incompleta: complete día, mes y año (DD/MM/AAAA).");
    default: break;
  }
  const partes p = separar(mostrado);
  const int d = lleno(p.d) ? p.d.toInt() : -1;
  const int m = lleno(p.m) ? p.m.toInt() : -1;
  const QString inicio = QString::fromUtf8("Fecha inválida: ");
  if (m == 0 || m > 12) return inicio + QString::fromUtf8("no existe el mes %1.").arg(p.m);
  if (d == 0 || d > 31) return inicio + QString::fromUtf8("no existe el día %1.").arg(p.d);
  if (d < 0 || m < 0) return inicio + QString::fromUtf8("revise el día y el mes.");
  if (!lleno(p.a)) return inicio + QString::fromUtf8("el mes %1 no tiene día %2.").arg(p.m, p.d);
  return inicio + QString::fromUtf8("el %1 no existe.").arg(mostrado);
}

}  // namespace

// An impossible date is reported as soon as it shows (the beep once); the
// reason goes when the date is mended.
void txt_fecha8::revisar() {
  const QValidator::State s = estado(displayText());
  if (s != QValidator::Invalid) {
    avisado_ = false;
    if (!motivo_.isEmpty()) {
      motivo_.clear();
      QToolTip::hideText();
    }
    return;
  }
  if (hasFocus() && motivo_ != motivo_de(displayText())) avisar();
}

bool txt_fecha8::admite_salida() {
  if (estado(displayText()) == QValidator::Acceptable) return true;
  avisado_ = false;  // every refused attempt beeps
  avisar();
  return false;
}

void txt_fecha8::avisar() {
  motivo_ = motivo_de(displayText());
  if (motivo_.isEmpty()) return;
  if (!avisado_) QApplication::beep();
  avisado_ = true;
  QToolTip::showText(mapToGlobal(QPoint(0, height())), motivo_, this);
}

void txt_fecha8::focusInEvent(QFocusEvent* e) {
  QLineEdit::focusInEvent(e);
  QTimer::singleShot(0, this, &QLineEdit::selectAll);
}

}  // namespace quelvara
