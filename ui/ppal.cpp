#include "ui/ppal.h"
#include "platform/rutas.h"

#include <QCloseEvent>
#include <QMenu>
#include <QMenuBar>
#include <cstdio>
#include <cstdlib>

#include "core/app/configuracion.h"
#include "core/app/erro_res.h"
#include "core/app/pramel.h"
#include "core/app/sesion.h"
#include "core/comun/texto.h"
#include "platform/plataforma.h"
#include "ui/arranque.h"
#include "ui/fclave.h"
#include "ui/menuppal.h"
#include "ui/varios.h"


#if QT_CONFIG(sessionmanager)
#include <QSessionManager>
#include "ui/rutas_qt.h"
#endif

namespace quelvara {

namespace {
ppal* instancia = nullptr;
using texto::latin1;
}  // namespace

std::filesystem::path carpeta_trabajo(const std::filesystem::path& programa) {
  const std::filesystem::path carpeta = programa.parent_path();
  std::error_code ec;
  // The program of a development build lies in the build folder or one of its
  // subfolders (build/ui/quelvara); only those two levels are looked at.
  for (const auto& d : {carpeta, carpeta.parent_path()})
    if (!d.empty() && std::filesystem::exists(d / "CMakeCache.txt", ec)) return d.parent_path();
  return carpeta;
}

ventana_principal::ventana_principal(ppal& p)
    : QMainWindow(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowMinimizeButtonHint |
                               Qt::WindowMaximizeButtonHint),
      p_(p) {
  setObjectName(QStringLiteral("principal"));
  auto* fondo = new QWidget(this);
  fondo->setAutoFillBackground(true);
  setCentralWidget(fondo);
}

void ventana_principal::closeEvent(QCloseEvent* e) {
  if (p_.oapp() && !p_.oapp()->lIsClean) {
    // Closed from outside (window manager, end of the session): the exit routine.
    e->ignore();
    p_.SALIR();
    return;
  }
  QMainWindow::closeEvent(e);
}

ppal::ppal(opciones o) : o_(std::move(o)) {
  if (!o_.terminar)
    o_.terminar = [](int codigo) {
      std::fflush(nullptr);
      std::_Exit(codigo);
    };
  instancia = this;
}

ppal::~ppal() {
  liberar();
  delete principal_.data();
  if (instancia == this) instancia = nullptr;
}

ppal* ppal::actual() { return instancia; }

int ppal::ejecutar() {
  try {
    // The application object and the settings of the run.
    principal_ = new ventana_principal(*this);
    cOldWindCaption_ = principal_->windowTitle();
    oEnvironment.set(o_.carpeta);
    oapp_ = std::make_unique<pramel>(o_.carpeta, ui_);
    oapp_->cOldWindCaption = cOldWindCaption_.toLatin1().toStdString();
    ui_.fijar_app(oapp_.get());
    ui_.fijar_ventana(principal_);
    if (auto* app = qobject_cast<aplicacion_qt*>(qApp))
      app->manejador_errores = [this](std::exception_ptr e, const std::string& p) { ERRO_RES(e, p); };
#if QT_CONFIG(sessionmanager)
    QObject::connect(qApp, &QGuiApplication::commitDataRequest, principal_, [this](QSessionManager&) { SALIR(); });
#endif
    // Missing or malformed, it stays empty and the access screen ends the run.
    if (auto frase = leer_clavecifrado(o_.carpeta, &oapp_->problema_clavecifrado)) oapp_->clavecifrado = *frase;
    principal_->setWindowState(Qt::WindowMaximized);

    // One running copy per installation: an operating-system lock, released
    // by the system also when a copy ends by a crash (a little late, at
    // times: a copy that has just ended is waited for).
    cerrojo_ = plataforma::Cerrojo::tomar(o_.carpeta / "quelvara.lck", std::chrono::milliseconds(1500));
    if (!cerrojo_) {
      traza("otra instancia");
      ui_.mensaje(latin1("Solo se puede ejecutar 'UNA' instancia de esta aplicación"), latin1("Atención"),
                  Icono::Error);
      cleanup();
      liberar();
      return 1;
    }

    principal_->setWindowTitle(QString::fromLatin1(oapp_->titulo_ventana()));

    {
      const auto logo = o_.carpeta / "graphics" / "logo_tolmira.bmp";
      arranque a(texto_ruta(logo), principal_, o_.ms_mostrar, o_.ms_cerrar);
      a.al_mostrar = [this] { traza("principal"); };
      traza("arranque");
      a.exec();
    }
    traza("fin arranque");
    if (!oapp_ || oapp_->lIsClean) {
      liberar();
      return 0;
    }

    if (!std::filesystem::is_directory(oapp_->datos())) {
      ui_.mensaje(latin1("No se encuentra la carpeta de datos: ") + latin1(plataforma::texto_utf8(oapp_->datos())) +
                      latin1(". La aplicación no puede continuar."),
                  "Error", Icono::Error);
      cleanup();
      liberar();
      return 1;
    }
    traza("controlar");
    if (!oapp_->controlar_archivos()) {
      ui_.mensaje_con_detalle(latin1("Los archivos del sistema están dañados."), oapp_->detalle_danio,
                              latin1("Atención"), Icono::Advertencia);
      cleanup();
      liberar();
      return 1;
    }

    traza("fclave");
    fclave::mostrar(*oapp_, principal_);
    if (!oapp_ || oapp_->lIsClean) {
      liberar();
      return 0;
    }
    if (oapp_->lsalir) {
      cleanup();
      liberar();
      return 0;
    }
    domenu();
    liberar();
    return 0;
  } catch (...) {
    ERRO_RES(std::current_exception(), "ppal");
    liberar();
    return 1;
  }
}

void ppal::domenu() {
  // The menu's exit: clean-up ends the event loop, and the start-up then
  // releases the application object and ends.
  contexto c{*oapp_, principal_, [this] { cleanup(); },
             [this](const std::function<void()>& f, const QString& programa) {
               try {
                 f();
               } catch (...) {
                 ERRO_RES(std::current_exception(), "menuppal." + programa.toLatin1().toStdString());
               }
             }};
  menu_ = new menuppal(std::move(c), principal_->menuBar());
  menu_->setParent(principal_);
  if (!principal_->isVisible()) principal_->showMaximized();
  traza("menu");
  en_bucle_ = true;
  QCoreApplication::exec();
  en_bucle_ = false;
}

bool ppal::cleanup() {
  if (!oapp_ || oapp_->lIsClean) return true;
  // Every open screen is closed (none of them refuses).
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (w == principal_ || !w->isVisible() || w->property(propiedad_transitoria).toBool()) continue;
    if (qobject_cast<QMenu*>(w)) {
      w->close();
      continue;
    }
    if (!cerrar_pantalla(w)) return false;
  }
  ui_.aviso("");
  if (principal_) principal_->setWindowTitle(cOldWindCaption_);
  cerrar_tablas(*oapp_);
  if (en_bucle_) QCoreApplication::exit(0);
  if (menu_) {
    menu_->desinstalar();
    menu_->deleteLater();
  }
  if (auto* app = qobject_cast<aplicacion_qt*>(qApp)) app->manejador_errores = nullptr;
  oapp_->lIsClean = true;
  return true;
}

void ppal::SALIR() {
  // Clean-up and the release of the application object, then the end at once,
  // whatever clean-up returned: a command still under way below a screen that
  // clean-up closed (the session ending during a dialog) must not go on over
  // the closed tables.
  if (oapp_ && cleanup()) liberar();
  o_.terminar(0);
}

void ppal::ERRO_RES(std::exception_ptr e, const std::string& programa) {
  if (atendiendo_error_) return;  // an error while handling one: the first one ends the run
  atendiendo_error_ = true;
  const datos_error d = describir_error(e, programa);
  if (oapp_) quelvara::ERRO_RES(*oapp_, d);
  else ui_.mensaje(mensaje_error(d.numero), "Error", Icono::Error);
  cleanup();
  oEnvironment.reset();
  o_.terminar(1);
}

void ppal::liberar() {
  if (oapp_) {
    cleanup();
    ui_.fijar_app(nullptr);
    oapp_.reset();
  }
  if (principal_) principal_->hide();
  cerrojo_.reset();
  oEnvironment.reset();
}

}  // namespace quelvara
