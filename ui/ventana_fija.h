// The windows of the screens and their messages: a caption and nothing else.
// No window menu, no close, minimise or maximise button, not movable, owned by
// the window that opens them (so that the window system keeps them above it
// and a click on the main window never buries them).
#pragma once

#include <Qt>

class QWidget;

namespace quelvara {

// The window flags of such a window.
inline constexpr Qt::WindowFlags kVentanaFija = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint;

// Gives `w` those flags (keeping its parent) and the habits that go with
// them: a minimise asked by the window manager is undone at once, and where
// the window system is X11 its manager is told that the window cannot be
// moved, resized or maximised (Qt's flags cannot say so there).
void fijar_ventana(QWidget& w);

}  // namespace quelvara
