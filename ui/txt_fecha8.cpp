#include "ui/txt_fecha8.h"

#include <QTimer>

#include "core/app/sesion.h"

namespace quelvara {

txt_fecha8::txt_fecha8(QWidget* parent) : QLineEdit(parent) {
  setInputMask(QStringLiteral("99/99/9999"));
  setValidator(new validador_fecha8(this));
  setMaxLength(10);
  setFixedWidth(fontMetrics().horizontalAdvance(QStringLiteral("00/00/00000")) + 12);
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

void txt_fecha8::focusInEvent(QFocusEvent* e) {
  QLineEdit::focusInEvent(e);
  QTimer::singleShot(0, this, &QLineEdit::selectAll);
}

}  // namespace quelvara
