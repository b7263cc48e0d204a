// The pictures of the guide, taken from the real screens offscreen: a
// throwaway installation goes through a first day (registration, log-in,
// period, a batch with errors, the correct batches, the entry and
// consultation screens, the start of a new presentation), and every dialog
// that the application opens is photographed as it comes up.
#include <QApplication>
#include <QEventLoop>
#include <QFileDialog>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimer>
#include <string>
#include <stdexcept>

#include "core/app/pramel.h"
#include "guia/documento.h"
#include "ui/aplicacion_qt.h"
#include "ui/fact.h"
#include "ui/fact2929.h"
#include "ui/fact3055n.h"
#include "ui/fact9999.h"
#include "ui/fclave.h"
#include "ui/fcon.h"
#include "ui/fcon2929.h"
#include "ui/fcon3055.h"
#include "ui/fcon9999.h"
#include "ui/ferrores.h"
#include "ui/ffechas.h"
#include "ui/menuppal.h"
#include "ui/fvista_previa.h"
#include "ui/rutas_qt.h"

namespace quelvara::guia {

namespace {

namespace fs = std::filesystem;

void esperar(int ms) {
  QEventLoop bucle;
  QTimer::singleShot(ms, &bucle, &QEventLoop::quit);
  bucle.exec();
}

// A window as the desktop shows it: its contents under a title bar with its caption.
QImage con_titulo(QWidget& w) {
  const QImage cuerpo = w.grab().toImage();
  const int alto = 26;
  QImage r(cuerpo.width() + 2, cuerpo.height() + alto + 1, QImage::Format_RGB32);
  r.fill(QColor(0x5a, 0x6e, 0x8c));
  QPainter p(&r);
  p.drawImage(1, alto, cuerpo);
  p.setPen(Qt::white);
  QFont f = w.font();
  f.setBold(true);
  p.setFont(f);
  p.drawText(QRect(10, 0, r.width() - 20, alto), Qt::AlignVCenter | Qt::AlignLeft, w.windowTitle());
  return r;
}

QImage foto(QWidget& w) {
  if (!w.isVisible()) w.show();
  w.raise();
  w.activateWindow();
  esperar(60);
  return con_titulo(w);
}

// Restores the normal running of dialogs when done.
struct guion {
  ~guion() { respondedor = nullptr; }
};

// Debtors of the sample batches, looked up on the entry screens.
const char* const cuit_3055 = "20123459580";
const char* const cuit_2929 = "20123477929";

std::string frase_al_azar() {
  std::string s;
  for (int i = 0; i < 8; ++i) s += static_cast<char>('a' + QRandomGenerator::system()->bounded(26));
  return s;
}

}  // namespace

std::map<std::string, QImage> capturar(const fs::path& ejemplos, const fs::path& informes) {
  QTemporaryDir tmp;
  if (!tmp.isValid()) throw std::runtime_error("No se pudo crear una carpeta temporal");
  const fs::path dir = ruta_qt(tmp.path());
  fs::create_directories(dir / "datos");
  fs::copy(informes, dir / "reports", fs::copy_options::recursive);

  interaccion_qt ui;
  pramel oapp(dir, ui);
  oapp.clavecifrado = frase_al_azar();
  ui.fijar_app(&oapp);
  QMainWindow principal;
  principal.setWindowTitle(QString::fromLatin1(oapp.titulo_ventana()));
  principal.setCentralWidget(new QWidget(&principal));
  principal.resize(980, 520);
  ui.fijar_ventana(&principal);
  principal.show();
  if (!oapp.controlar_archivos()) throw std::runtime_error("No se pudieron crear las tablas");

  std::map<std::string, QImage> fotos;
  std::vector<std::string> mensajes;
  std::vector<fs::path> archivos;  // what the next open-file dialogs choose
  std::string vista;               // the picture the next report preview gives
  guion fin;

  respondedor = [&](QDialog& d) -> int {
    if (auto* m = qobject_cast<QMessageBox*>(&d)) {
      mensajes.push_back(m->text().toStdString());
      QAbstractButton* def = m->defaultButton();
      return def ? m->standardButton(def) : QMessageBox::Ok;
    }
    if (auto* f = qobject_cast<fclave*>(&d)) {
      const bool alta = f->lprimeravez();
      if (alta) {
        f->txt_codent->setText(QStringLiteral("123"));
        f->txt_noment->setText(QStringLiteral("BANCO DE EJEMPLO"));
        f->txt_rclave->setText(QStringLiteral("clave1"));
      }
      f->txt_clave->setText(QStringLiteral("clave1"));
      fotos[alta ? "fclave_alta" : "fclave"] = foto(*f);
      f->cb_aceptar->click();
      return f->result();
    }
    if (auto* f = qobject_cast<ffechas*>(&d)) {
      f->txt_reddes->fijar("20260101");
      f->txt_redhas->fijar("20261231");
      fotos["ffechas"] = foto(*f);
      f->btn_aceptar->click();
      return f->result();
    }
    if (auto* f = qobject_cast<QFileDialog*>(&d)) {
      if (f->objectName() == QLatin1String("guardar_archivo")) {
        fotos["guardar_copia"] = foto(*f);
        return QDialog::Rejected;
      }
      if (archivos.empty()) return QDialog::Rejected;
      f->setDirectory(texto_ruta(archivos.front().parent_path()));
      f->selectFile(texto_ruta(archivos.front().filename()));
      if (!fotos.count("abrir_lote")) fotos["abrir_lote"] = foto(*f);
      f->selectFile(texto_ruta(archivos.front()));
      archivos.erase(archivos.begin());
      return QDialog::Accepted;
    }
    if (auto* f = qobject_cast<ferrores*>(&d)) {
      fotos["ferrores"] = foto(*f);
      vista = "ferrores_impresion";
      f->btn_imprimir->click();
      return QDialog::Rejected;
    }
    if (auto* v = qobject_cast<fvista_previa*>(&d)) {
      // The first preview of each kind; the listings that follow it are closed unseen.
      if (!vista.empty() && !fotos.count(vista)) {
        v->resize(900, 640);
        fotos[vista] = foto(*v);
      }
      return QDialog::Rejected;
    }
    if (auto* f = qobject_cast<fact*>(&d)) {
      // A stored record found by its debtor's CUIT and shown.
      const bool f2929 = qobject_cast<fact2929*>(f) != nullptr;
      if (!f->isVisible()) f->show();
      f->txt_nroiden->setText(QString::fromLatin1(f2929 ? cuit_2929 : cuit_3055));
      f->btn_buscar->click();
      esperar(30);
      if (f->buscador->isVisible() && f->buscador->modelo->rowCount() > 0) {
        if (!f2929) fotos["buscar3055"] = foto(*f->buscador);
        emit f->buscador->elegido(f->buscador->modelo->recno(0));
        esperar(30);
      }
      fotos[f2929 ? "fact2929" : "fact3055"] = foto(*f);
      f->btn_salir_->click();
      return f->result();
    }
    if (auto* f = qobject_cast<fact9999*>(&d)) {
      fotos["fact9999"] = foto(*f);
      return QDialog::Rejected;
    }
    if (auto* f = qobject_cast<ficha_registro*>(&d)) {
      fotos["ficha3055"] = foto(*f);
      return QDialog::Rejected;
    }
    return QDialog::Rejected;
  };

  fclave::mostrar(oapp, &principal);  // registration
  fclave::mostrar(oapp, &principal);  // log-in
  if (oapp.lsalir || oapp.codent.empty()) throw std::runtime_error("No se pudo registrar la entidad de ejemplo");
  ui.periodo(false);

  auto cargar = [&](void (pramel::*valida)(), const char* archivo) {
    archivos.push_back(ejemplos / archivo);
    mensajes.clear();
    (oapp.*valida)();
  };
  cargar(&pramel::valida_lote3055, "lote3055_con_errores.txt");
  if (!fotos.count("ferrores")) throw std::runtime_error("El lote con errores de ejemplo no dio errores");
  cargar(&pramel::valida_lote3055, "lote3055.txt");
  cargar(&pramel::valida_lote2929, "lote2929.txt");
  cargar(&pramel::valida_lote9999, "lote9999.txt");
  if (oapp.f3055->vacia() || oapp.f2929->vacia() || oapp.f9999->vacia())
    throw std::runtime_error("Un lote de ejemplo no se cargó: " + (mensajes.empty() ? "" : mensajes.back()));

  {
    // The menu bar with a pop-up and its sub-menu open, composed into one picture.
    contexto c{oapp, &principal, [] {}, nullptr};
    auto* menu = new menuppal(c, principal.menuBar());
    principal.resize(760, 260);  // the menus, without much empty window below
    principal.show();
    esperar(60);
    QMenuBar* barra = principal.menuBar();
    QAction* pad = barra->actions().value(0);
    QMenu* m = pad ? pad->menu() : nullptr;
    if (!m) throw std::runtime_error("El menú no tiene la fórmula 3055");
    barra->setActiveAction(pad);
    esperar(60);
    if (!m->isVisible()) m->popup(barra->mapToGlobal(barra->actionGeometry(pad).bottomLeft()));
    esperar(60);
    QAction* carga = m->actions().value(0);
    m->setActiveAction(carga);
    QMenu* sub = carga ? carga->menu() : nullptr;
    if (sub && !sub->isVisible()) sub->popup(m->mapToGlobal(m->actionGeometry(carga).topRight()));
    esperar(60);
    QImage img = con_titulo(principal);
    QPainter p(&img);
    const QPoint origen = principal.mapToGlobal(QPoint(0, 0)) - QPoint(1, 26);
    for (QMenu* x : {m, sub})
      if (x && x->isVisible()) p.drawImage(x->pos() - origen, x->grab().toImage());
    p.end();
    fotos["menu"] = img;
    if (sub) sub->hide();
    m->hide();
    menu->desinstalar();
    delete menu;
  }

  fact9999::mostrar(oapp, &principal);
  fact3055n::abrir(oapp, &principal);
  fact2929::abrir(oapp, &principal);

  auto consulta = [&](auto* pantalla, const char* id, bool ficha) {
    QPointer<QWidget> w(pantalla);
    pantalla->resize(std::min(pantalla->width(), 1100), std::min(pantalla->height(), 480));
    fotos[id] = foto(*pantalla);
    if (ficha) pantalla->ver_fila(0);
    if (w) w->close();
    esperar(20);
    delete w.data();
  };
  consulta(fcon3055::abrir(oapp, &principal), "fcon3055", true);
  consulta(fcon2929::abrir(oapp, &principal), "fcon2929", false);
  consulta(fcon9999::abrir(oapp, &principal), "fcon9999", false);

  vista = "listado3055";
  oapp.listados_3055("H");
  vista.clear();

  oapp.nueva_presentacion();  // the first backup dialog is photographed and cancelled: nothing is emptied

  for (const pantalla& p : pantallas())
    if (!fotos.count(p.id)) throw std::runtime_error(std::string("No se pudo fotografiar la pantalla ") + p.id);
  principal.hide();
  ui.fijar_app(nullptr);
  return fotos;
}

}  // namespace quelvara::guia
