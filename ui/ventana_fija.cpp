#include "ui/ventana_fija.h"

#include <QEvent>
#include <QGuiApplication>
#include <QTimer>
#include <QWidget>
#include <cstdint>

// QUELVARA_XCB: the build found the X11 client library.
#if defined(QUELVARA_XCB) && defined(QT_FEATURE_xcb)
#if QT_FEATURE_xcb > 0
#define QV_X11 1
#include <xcb/xcb.h>

#include <cstdlib>
#endif
#endif

namespace quelvara {

namespace {

#ifdef QV_X11
// The Motif window manager hints: decorations border and title only, no
// function at all (no move, resize, minimise, maximise or close).
void sin_funciones_x11(QWidget& w) {
  // Only on the X11 platform itself: the offscreen one answers as X11 too, with no connection.
  if (QGuiApplication::platformName() != QLatin1String("xcb") || !w.windowHandle()) return;
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  xcb_connection_t* c = x11 ? x11->connection() : nullptr;
  if (!c) return;
  static const char nombre[] = "_MOTIF_WM_HINTS";
  xcb_intern_atom_reply_t* r = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, sizeof nombre - 1, nombre), nullptr);
  if (!r) return;
  const xcb_atom_t atomo = r->atom;
  std::free(r);
  constexpr uint32_t kFunciones = 1, kDecoraciones = 2, kBorde = 2, kTitulo = 8;
  const uint32_t hints[5] = {kFunciones | kDecoraciones, 0, kBorde | kTitulo, 0, 0};
  xcb_change_property(c, XCB_PROP_MODE_REPLACE, static_cast<xcb_window_t>(w.winId()), atomo, atomo, 32, 5, hints);
  xcb_flush(c);
}
#endif

class habitos_fija : public QObject {
 public:
  using QObject::QObject;

  bool eventFilter(QObject* o, QEvent* e) override {
    auto* w = static_cast<QWidget*>(o);
    switch (e->type()) {
      case QEvent::Show:
#ifdef QV_X11
        // Qt writes its own hints when the window is created and shown; ours go after.
        QTimer::singleShot(0, w, [w] { sin_funciones_x11(*w); });
#endif
        break;
      case QEvent::WindowStateChange:
        // A window manager that draws a minimise button anyway: the screen
        // comes straight back, so it is never left hidden with no way back.
        if (w->isMinimized())
          QTimer::singleShot(0, w, [w] { w->setWindowState(w->windowState() & ~Qt::WindowMinimized); });
        break;
      default: break;
    }
    return false;
  }
};

}  // namespace

void fijar_ventana(QWidget& w) {
  if (w.windowFlags() != kVentanaFija) w.setWindowFlags(kVentanaFija);
  // Once per window (the filter has no meta-object of its own to be found by).
  if (w.property("qv_ventana_fija").toBool()) return;
  w.setProperty("qv_ventana_fija", true);
  w.installEventFilter(new habitos_fija(&w));
}

}  // namespace quelvara
