#include "ui/edt_descripcion.h"

#include <QFocusEvent>
#include <QTimer>
#include <utility>

namespace quelvara {

edt_descripcion::edt_descripcion(QWidget* parent) : QPlainTextEdit(parent) {
  setTabChangesFocus(true);
  setLineWrapMode(QPlainTextEdit::WidgetWidth);
}

std::string edt_descripcion::valor() const {
  const QString t = toPlainText();
  std::string r;
  r.reserve(static_cast<size_t>(t.size()));
  for (QChar c : t) r.push_back(c.unicode() <= 0xFF ? static_cast<char>(c.unicode()) : '\x1A');
  return r;
}

void edt_descripcion::fijar(std::string_view latin1) {
  setPlainText(QString::fromLatin1(latin1.data(), static_cast<qsizetype>(latin1.size())));
}

void edt_descripcion::focusInEvent(QFocusEvent* e) {
  QPlainTextEdit::focusInEvent(e);
  al_soltar_ = e->reason() == Qt::MouseFocusReason;
  QTimer::singleShot(0, this, [this] {
    if (hasFocus()) selectAll();
  });
}

void edt_descripcion::mouseReleaseEvent(QMouseEvent* e) {
  QPlainTextEdit::mouseReleaseEvent(e);
  if (std::exchange(al_soltar_, false) && !textCursor().hasSelection()) selectAll();
}

}  // namespace quelvara
