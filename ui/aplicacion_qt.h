// The Qt side of the application: the QApplication that hands every exception
// escaping an event handler to the error handler, the Qt implementation of the
// interaction with the user, and the way every modal dialog is run (which
// tests replace so that nothing waits for a user).
#pragma once

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QPointer>
#include <QSettings>
#include <exception>
#include <filesystem>
#include <optional>
#include <functional>
#include <string>

#include "core/app/interaccion.h"

class QLabel;
class QProgressBar;
class QPushButton;

namespace quelvara {

// The user's settings of the application (the folders last used).
QSettings ajustes_usuario();

class pramel;

class aplicacion_qt : public QApplication {
  Q_OBJECT
 public:
  aplicacion_qt(int& argc, char** argv);
  bool notify(QObject* receptor, QEvent* evento) override;

  // The run-time error handler; unset, exceptions are left to Qt.
  std::function<void(std::exception_ptr, const std::string& programa)> manejador_errores;
};

// Runs a modal dialog and returns its result; any status window is removed
// first. When `respondedor` is set (tests)
// it is called instead of waiting for the user: it may inspect and fill the
// dialog and returns the result (a QMessageBox::StandardButton for a message
// box, QDialog::Accepted / Rejected otherwise).
int ejecutar_dialogo(QDialog& d);
extern std::function<int(QDialog&)> respondedor;

// The save-file dialog: title, default file name, extension (without dot);
// with `preguntar_si_existe`, an existing file is replaced only once the
// user agrees.
std::optional<std::filesystem::path> dialogo_guardar(QWidget* padre, const QString& titulo, const QString& nombre,
                                                     const QString& extension, bool preguntar_si_existe = false);

// Centres a window on the screen (or over its parent), wholly on the screen.
void centrar(QWidget& w);
// Moves a window the least that puts it wholly on its screen.
void dentro_de_pantalla(QWidget& w);

// Windows that are not screens: the status window and the like carry this
// property set to true.
inline constexpr const char* propiedad_transitoria = "qv_transitoria";

class interaccion_qt : public Interaccion {
 public:
  interaccion_qt();
  ~interaccion_qt() override;

  void fijar_app(pramel* oapp) { oapp_ = oapp; }
  void fijar_ventana(QWidget* principal) { principal_ = principal; }

  void mensaje(std::string_view texto, std::string_view titulo, Icono icono) override;
  Respuesta pregunta(std::string_view texto, std::string_view titulo, Botones botones, Respuesta por_defecto) override;
  std::optional<std::filesystem::path> abrir_archivo(std::string_view titulo, std::string_view tipo,
                                                     std::string_view etiqueta) override;
  std::optional<std::filesystem::path> guardar_archivo(std::string_view titulo, std::string_view nombre,
                                                       std::string_view extension) override;
  std::optional<std::filesystem::path> elegir_carpeta(std::string_view titulo,
                                                      const std::filesystem::path& inicial) override;
  void aviso(std::string_view texto) override;
  bool progreso(uint64_t hecho, uint64_t total) override;
  void lista_errores(std::string_view formula) override;
  bool periodo(bool blanquear) override;
  void mensaje_con_detalle(std::string_view texto, std::string_view detalle, std::string_view titulo,
                           Icono icono) override;
  void vista_previa(const listados::Plan& plan, std::string_view titulo) override;

  // The status window (nullptr while none was shown).
  QWidget* ventana_aviso() const { return aviso_; }

 private:
  QWidget* padre() const;
  void preparar_aviso();
  // The status window goes away before any message or dialog.
  void quitar_aviso();
  // Shows the status window and paints it before returning.
  void pintar_aviso();

  pramel* oapp_ = nullptr;
  QPointer<QWidget> principal_;
  QPointer<QWidget> aviso_;
  QLabel* aviso_texto_ = nullptr;
  QProgressBar* aviso_barra_ = nullptr;
  QPushButton* aviso_cancelar_ = nullptr;
  QElapsedTimer reloj_;
  bool cancelado_ = false;
};

}  // namespace quelvara
