#include "platform/plataforma.h"
#include "ui/aplicacion_qt.h"
#include "ui/icono.h"
#include "ui/ppal.h"

int main(int argc, char** argv) {
  quelvara::aplicacion_qt app(argc, argv);
  // The application ends through its exit routine, never because a window closed.
  app.setQuitOnLastWindowClosed(false);
  // Task bars match the window to the desktop entry and show its icon. (No
  // display name: the platform would append it to every window's caption.)
  app.setDesktopFileName(QStringLiteral("ar.quelvara.Quelvara"));
  app.setWindowIcon(quelvara::icono_aplicacion());
  quelvara::ppal::opciones o;
  o.carpeta = quelvara::carpeta_trabajo(quelvara::plataforma::ruta_programa());
  quelvara::ppal p(std::move(o));
  return p.ejecutar();
}
