#include "platform/plataforma.h"
#include "ui/aplicacion_qt.h"
#include "ui/ppal.h"

int main(int argc, char** argv) {
  quelvara::aplicacion_qt app(argc, argv);
  // The application ends through its exit routine, never because a window closed.
  app.setQuitOnLastWindowClosed(false);
  quelvara::ppal::opciones o;
  o.carpeta = quelvara::carpeta_trabajo(quelvara::plataforma::ruta_programa());
  quelvara::ppal p(std::move(o));
  return p.ejecutar();
}
