#include "ui/teclado.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFileDialog>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QRadioButton>
#include <algorithm>

#include "ui/varios.h"

namespace quelvara {

namespace {

bool es_enter(const QKeyEvent* k) {
  if (k->key() != Qt::Key_Return && k->key() != Qt::Key_Enter) return false;
  return (k->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

// The boxes that Enter leaves: single-line text, numbers, lists and options.
bool es_caja(const QWidget* w) {
  return qobject_cast<const QLineEdit*>(w) || qobject_cast<const QAbstractSpinBox*>(w) ||
         qobject_cast<const QComboBox*>(w) || qobject_cast<const QRadioButton*>(w) ||
         qobject_cast<const QCheckBox*>(w);
}

// Dialogs of the toolkit, whose Enter means "done" (opening the chosen file,
// printing): the file, print and page set-up dialogs and the like, every
// QDialog subclass of Qt's own but the message box, which follows the habits.
bool dialogo_propio(const QWidget* w) {
  const QWidget* v = w->window();
  if (qobject_cast<const QFileDialog*>(v)) return true;
  if (!qobject_cast<const QDialog*>(v) || qobject_cast<const QMessageBox*>(v)) return false;
  for (const QMetaObject* m = v->metaObject(); m && m != &QDialog::staticMetaObject; m = m->superClass())
    if (m->className()[0] != 'Q') return false;  // one of ours
  return v->metaObject() != &QDialog::staticMetaObject;
}

// A screen that is left only through its exit button.
bool se_sale_por_boton(const QWidget* w) {
  const QWidget* v = w->window();
  if (qobject_cast<const QMessageBox*>(v) || qobject_cast<const QFileDialog*>(v)) return false;
  // Its own button: a screen opened over the main window is a child of it.
  const auto botones = v->findChildren<btn_salir*>();
  return std::any_of(botones.begin(), botones.end(), [v](const btn_salir* b) { return b->window() == v; });
}

// The control with the focus, when it refuses to be left now.
bool retenido_por_foco(const QWidget* destino) {
  QWidget* f = QApplication::focusWidget();
  if (!f || f == destino || (destino && f->isAncestorOf(destino))) return false;
  auto* c = dynamic_cast<control_con_salida*>(f);
  if (!c) return false;
  if (destino && (destino->window() != f->window() || destino->property(propiedad_sin_validar).toBool())) return false;
  return !c->admite_salida();
}

// A click that would move the focus or press a button.
bool clic_que_mueve(const QWidget* w) {
  return qobject_cast<const QAbstractButton*>(w) || (w->focusPolicy() & Qt::ClickFocus);
}

// Widens a message box to its caption. QMessageBox fixes its own size from
// its layout when shown, and builds that layout anew when its texts change,
// so an empty strip as wide as the caption goes into the layout each time.
void ajustar_caja(QMessageBox* m) {
  auto* grilla = qobject_cast<QGridLayout*>(m->layout());
  if (!grilla) return;
  auto* relleno = m->findChild<QWidget*>(QStringLiteral("qv_relleno_titulo"), Qt::FindDirectChildrenOnly);
  if (!relleno) {
    relleno = new QWidget(m);
    relleno->setObjectName(QStringLiteral("qv_relleno_titulo"));
    relleno->setFixedHeight(0);
  }
  // A short informative line stays on one line too.
  const int detalle = m->informativeText().isEmpty()
                          ? 0
                          : std::min(m->fontMetrics().horizontalAdvance(m->informativeText()) + 100, 560);
  relleno->setMinimumWidth(std::max(ancho_para_titulo(*m), detalle));
  relleno->show();  // children are shown before the Show event: a hidden one would not count
  if (grilla->indexOf(relleno) < 0) grilla->addWidget(relleno, grilla->rowCount(), 0, 1, grilla->columnCount());
}

// Any other window: at least as wide as its caption, keeping its centre.
void ajustar_ventana(QWidget* w) {
  const int titulo = ancho_para_titulo(*w);
  if (titulo == 0) return;
  const int contenido = w->layout() ? w->layout()->totalMinimumSize().width() : w->minimumWidth();
  const int minimo = std::max(titulo, contenido);
  if (w->minimumWidth() < minimo) {
    if (w->maximumWidth() < minimo) w->setMaximumWidth(minimo);
    w->setMinimumWidth(minimo);
  }
  if (w->width() < minimo) {
    const int x = w->x() - (minimo - w->width()) / 2;
    w->resize(minimo, w->height());
    w->move(std::max(0, x), w->y());
  }
}

bool tiene_marco(const QWidget* w) {
  const Qt::WindowType tipo = w->windowType();
  if (tipo == Qt::Popup || tipo == Qt::ToolTip || tipo == Qt::SplashScreen) return false;
  return !(w->windowFlags() & Qt::FramelessWindowHint);
}

class habitos : public QObject {
 public:
  using QObject::QObject;

  bool eventFilter(QObject* o, QEvent* e) override {
    if (!o->isWidgetType()) return false;
    auto* w = static_cast<QWidget*>(o);
    switch (e->type()) {
      case QEvent::KeyPress: return tecla(w, static_cast<QKeyEvent*>(e));
      case QEvent::Close:
        // The window manager's close button of a screen left only through
        // "Salir" does nothing either; closing from code still works.
        if (e->spontaneous() && w->isWindow() && se_sale_por_boton(w)) {
          e->ignore();
          return true;
        }
        return false;
      case QEvent::Show:
      case QEvent::WindowTitleChange:
        if (w->isWindow() && tiene_marco(w) && (e->type() == QEvent::Show || w->isVisible())) {
          if (auto* m = qobject_cast<QMessageBox*>(w)) ajustar_caja(m);
          else ajustar_ventana(w);
        }
        return false;
      default: return false;
    }
  }

 private:
  bool tecla(QWidget* w, QKeyEvent* k) {
    // Keys reach the widget with the focus first and may travel up to its
    // parents: only that first delivery is looked at.
    if (w != QApplication::focusWidget()) {
      if (k->key() == Qt::Key_Escape && se_sale_por_boton(w)) return true;
      return false;
    }
    const bool adelante = k->key() == Qt::Key_Tab && !(k->modifiers() & Qt::ShiftModifier);
    const bool atras = k->key() == Qt::Key_Backtab ||
                       (k->key() == Qt::Key_Tab && (k->modifiers() & Qt::ShiftModifier));
    if ((adelante || atras) && !(k->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
      return retenido_por_foco(nullptr);
    if (k->key() == Qt::Key_Escape) return se_sale_por_boton(w);
    if (!es_enter(k) || dialogo_propio(w)) return false;

    if (auto* b = qobject_cast<QAbstractButton*>(w); b && !es_caja(w)) {
      if (b->isEnabled()) b->click();
      return true;
    }
    // The box inside a list or number box stands for it.
    QWidget* caja = w;
    if (QWidget* p = w->parentWidget(); p && (qobject_cast<QComboBox*>(p) || qobject_cast<QAbstractSpinBox*>(p)))
      caja = p;
    if (!es_caja(caja)) return false;
    if (auto* b = qobject_cast<QAbstractButton*>(caja->property(propiedad_boton_enter).value<QObject*>());
        b && b->isVisible() && b->isEnabled()) {
      b->click();
      return true;
    }
    // An open list keeps its Enter (it picks the row).
    if (auto* c = qobject_cast<QComboBox*>(caja); c && c->view() && c->view()->isVisible()) return false;
    QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &tab);
    return true;
  }
};

}  // namespace

bool clic_retenido(QObject* receptor, const QEvent* e) {
  if (e->type() != QEvent::MouseButtonPress && e->type() != QEvent::MouseButtonDblClick) return false;
  if (!receptor || !receptor->isWidgetType()) return false;
  auto* w = static_cast<QWidget*>(receptor);
  return clic_que_mueve(w) && retenido_por_foco(w);
}

int ancho_para_titulo(const QWidget& ventana) {
  const QString t = ventana.windowTitle().trimmed();
  if (t.isEmpty()) return 0;
  QFont f = QApplication::font("QMdiSubWindowTitleBar");
  f.setBold(true);
  // The text in the bold face of title bars, plus the window's icon, its
  // buttons and the margins that window managers draw around it.
  return QFontMetrics(f).horizontalAdvance(t) + 140;
}

void instalar_teclado(QApplication& app) {
  static QPointer<habitos> instalado;
  if (instalado) return;
  instalado = new habitos(&app);
  app.installEventFilter(instalado);
}

}  // namespace quelvara
