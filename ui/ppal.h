// The start-up program: working folder, the application object, the single
// instance, the splash, the table check, the access screen, the main menu and
// the event loop; the clean-up, the exit routine and the error handler.
#pragma once

#include <QMainWindow>
#include <QPointer>
#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "ui/aplicacion_qt.h"
#include "ui/environment.h"
#include "ui/menuppal.h"

namespace quelvara {

class pramel;
namespace plataforma {
class Cerrojo;
}

// The installation folder for the running program: the folder that holds it;
// for a program inside a build folder of the source tree (a folder with a
// CMakeCache.txt, the program maybe in a subfolder of it), the folder above
// that build folder.
std::filesystem::path carpeta_trabajo(const std::filesystem::path& programa);

class ppal;

// The main window: no close button of its own; closing it from outside runs
// the exit routine.
class ventana_principal : public QMainWindow {
  Q_OBJECT
 public:
  explicit ventana_principal(ppal& p);

 protected:
  void closeEvent(QCloseEvent* e) override;

 private:
  ppal& p_;
};

class ppal {
 public:
  struct opciones {
    std::filesystem::path carpeta;  // working folder
    int ms_mostrar = 2500;          // the splash shows the main window
    int ms_cerrar = 5000;           // the splash closes
    // Steps of the start-up as they happen ("arranque", "principal",
    // "fin arranque", "controlar", "fclave", "menu"), for tests.
    std::function<void(const std::string&)> traza;
    // Ends the process after the error handler (tests replace it).
    std::function<void(int)> terminar;
  };

  explicit ppal(opciones o);
  ~ppal();

  // Runs the application; returns the exit status.
  int ejecutar();

  // Closes every screen and table, ends the event loop, takes the menu off and
  // puts the caption back. False when a screen refused to close.
  bool cleanup();
  // The exit routine (closing the main window from outside, the end of the
  // session): clean-up, then the application ends at once.
  void SALIR();
  // The run-time error handler: the row in errores, the message, clean-up, end.
  void ERRO_RES(std::exception_ptr e, const std::string& programa);

  pramel* oapp() const { return oapp_.get(); }
  ventana_principal* principal() const { return principal_; }
  interaccion_qt& ui() { return ui_; }
  menuppal* menu() const { return menu_; }
  static ppal* actual();

 private:
  void traza(const std::string& s) const {
    if (o_.traza) o_.traza(s);
  }
  void liberar();
  void domenu();

  opciones o_;
  interaccion_qt ui_;
  environment oEnvironment;
  QPointer<ventana_principal> principal_;
  std::unique_ptr<pramel> oapp_;
  std::unique_ptr<plataforma::Cerrojo> cerrojo_;
  QPointer<menuppal> menu_;
  QString cOldWindCaption_;
  bool en_bucle_ = false;
  bool atendiendo_error_ = false;
};

}  // namespace quelvara
