// The keyboard habits of the whole application, installed once on the
// QApplication so that every screen follows them without code of its own:
// - Enter in a box moves to the next control (as Tab does); Enter on a button
//   presses it. File dialogs keep their own Enter (it opens the file).
// - Escape, and the close button that a window manager may draw, do nothing
//   on a screen that is left only through its "Salir" button (a window
//   holding a btn_salir).
// - A control may refuse to be left (a half-typed date): Tab, Enter and a
//   click elsewhere in its window are refused while it says no, except a
//   click on the screen's "Salir" (or another button marked as leaving).
// - A window is never narrower than its caption.
// - Enter in a box that names a button (propiedad_boton_enter) presses that
//   button while it is shown (the CUIT box of the entry screens searches).
#pragma once

class QApplication;
class QEvent;
class QObject;
class QWidget;

namespace quelvara {

// A control that can refuse to lose the focus. admite_salida() is asked before
// the focus moves away by the user; when it answers false the control has
// already told the user why (in place, with a beep).
class control_con_salida {
 public:
  virtual ~control_con_salida() = default;
  virtual bool admite_salida() = 0;
};

// A button that may be pressed while a control refuses to be left (it leaves
// or discards what is typed) carries this property set to true; the "Salir"
// button of every screen does.
inline constexpr const char* propiedad_sin_validar = "qv_sin_validar";

// A box whose Enter presses a button carries that button (a QObject*) in this property.
inline constexpr const char* propiedad_boton_enter = "qv_boton_enter";

// Installs the habits on the application (idempotent).
void instalar_teclado(QApplication& app);

// True when a click must be refused because the control with the focus does
// not admit leaving it. Asked by the application before Qt moves the focus to
// the widget clicked (QApplication::notify), which an event filter would see
// too late.
bool clic_retenido(QObject* receptor, const QEvent* e);

// The width a window needs for its caption to be read whole in its title bar.
int ancho_para_titulo(const QWidget& ventana);

}  // namespace quelvara
