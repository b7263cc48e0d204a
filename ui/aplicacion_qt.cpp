#include "ui/aplicacion_qt.h"

#include <QCoreApplication>
#include <algorithm>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include "core/app/pramel.h"
#include "core/comun/texto.h"
#include "ui/ffechas.h"

#include "ui/ferrores.h"
#include "ui/reporte.h"

namespace quelvara {

std::function<int(QDialog&)> respondedor;

namespace {

QString q(std::string_view latin1) {
  return QString::fromLatin1(latin1.data(), static_cast<qsizetype>(latin1.size()));
}

QMessageBox::Icon icono_qt(Icono i) {
  switch (i) {
    case Icono::Error: return QMessageBox::Critical;
    case Icono::Advertencia: return QMessageBox::Warning;
    case Icono::Informacion: return QMessageBox::Information;
    case Icono::Pregunta: return QMessageBox::Question;
    default: return QMessageBox::NoIcon;
  }
}

QMessageBox::StandardButton boton_qt(Respuesta r) {
  switch (r) {
    case Respuesta::Si: return QMessageBox::Yes;
    case Respuesta::No: return QMessageBox::No;
    case Respuesta::Cancelar: return QMessageBox::Cancel;
    default: return QMessageBox::Ok;
  }
}

std::filesystem::path ruta_de(const QString& s) { return std::filesystem::path(s.toStdWString()); }

}  // namespace

aplicacion_qt::aplicacion_qt(int& argc, char** argv) : QApplication(argc, argv) {}

bool aplicacion_qt::notify(QObject* receptor, QEvent* evento) {
  if (!manejador_errores) return QApplication::notify(receptor, evento);
  try {
    return QApplication::notify(receptor, evento);
  } catch (...) {
    std::string programa = receptor ? receptor->metaObject()->className() : "";
    if (receptor && !receptor->objectName().isEmpty())
      programa += "." + receptor->objectName().toLatin1().toStdString();
    auto manejador = manejador_errores;
    manejador(std::current_exception(), programa);
    return false;
  }
}

int ejecutar_dialogo(QDialog& d) {
  if (respondedor) return respondedor(d);
  return d.exec();
}

void centrar(QWidget& w) {
  w.adjustSize();
  QRect marco;
  if (QWidget* p = w.parentWidget(); p && p->isVisible())
    marco = p->window()->frameGeometry();
  else if (QScreen* s = QGuiApplication::primaryScreen())
    marco = s->availableGeometry();
  if (!marco.isValid()) return;
  QPoint esquina = marco.center() - w.rect().center();
  // Never partly off the screen.
  if (QScreen* s = w.screen()) {
    const QRect pantalla = s->availableGeometry();
    esquina.setX(std::clamp(esquina.x(), pantalla.left(), std::max(pantalla.left(), pantalla.right() - w.width())));
    esquina.setY(std::clamp(esquina.y(), pantalla.top(), std::max(pantalla.top(), pantalla.bottom() - w.height())));
  }
  w.move(esquina);
}

interaccion_qt::interaccion_qt() = default;

interaccion_qt::~interaccion_qt() { delete aviso_.data(); }

QWidget* interaccion_qt::padre() const {
  if (QWidget* a = QApplication::activeModalWidget()) return a;
  if (QWidget* a = QApplication::activeWindow(); a && a != aviso_) return a;
  return principal_;
}

void interaccion_qt::mensaje(std::string_view texto, std::string_view titulo, Icono icono) {
  QMessageBox caja(icono_qt(icono), q(titulo), q(texto), QMessageBox::Ok, padre());
  caja.setDefaultButton(QMessageBox::Ok);
  ejecutar_dialogo(caja);
}

Respuesta interaccion_qt::pregunta(std::string_view texto, std::string_view titulo, Botones botones,
                                   Respuesta por_defecto) {
  QMessageBox::StandardButtons b = QMessageBox::Ok;
  if (botones == Botones::SiNo) b = QMessageBox::Yes | QMessageBox::No;
  if (botones == Botones::SiNoCancelar) b = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
  QMessageBox caja(QMessageBox::Question, q(titulo), q(texto), b, padre());
  caja.setDefaultButton(boton_qt(por_defecto));
  if (botones == Botones::SiNo) caja.setEscapeButton(QMessageBox::No);
  switch (ejecutar_dialogo(caja)) {
    case QMessageBox::Yes: return Respuesta::Si;
    case QMessageBox::No: return Respuesta::No;
    case QMessageBox::Ok: return Respuesta::Aceptar;
    default: return Respuesta::Cancelar;
  }
}

std::optional<std::filesystem::path> interaccion_qt::abrir_archivo(std::string_view titulo, std::string_view tipo,
                                                                   std::string_view etiqueta) {
  QFileDialog d(padre(), q(titulo));
  d.setObjectName(QStringLiteral("abrir_archivo"));
  d.setOption(QFileDialog::DontUseNativeDialog);  // the native dialog would not show the label
  d.setAcceptMode(QFileDialog::AcceptOpen);
  d.setFileMode(QFileDialog::ExistingFile);
  const QString ext = q(tipo);
  d.setNameFilter(QStringLiteral("%1 (*.%2 *.%3)").arg(ext, ext.toLower(), ext.toUpper()));
  d.setLabelText(QFileDialog::FileName, q(etiqueta));
  if (ejecutar_dialogo(d) != QDialog::Accepted || d.selectedFiles().isEmpty()) return std::nullopt;
  return ruta_de(d.selectedFiles().constFirst());
}

std::optional<std::filesystem::path> dialogo_guardar(QWidget* padre, const QString& titulo, const QString& nombre,
                                                     const QString& ext) {
  QFileDialog d(padre, titulo);
  d.setObjectName(QStringLiteral("guardar_archivo"));
  d.setOption(QFileDialog::DontUseNativeDialog);
  // Files are overwritten without asking, as everywhere in the application.
  d.setOption(QFileDialog::DontConfirmOverwrite);
  d.setAcceptMode(QFileDialog::AcceptSave);
  d.setFileMode(QFileDialog::AnyFile);
  d.setNameFilter(QStringLiteral("%1 (*.%2 *.%3)").arg(ext, ext.toLower(), ext.toUpper()));
  d.setDefaultSuffix(ext);
  d.selectFile(nombre + QLatin1Char('.') + ext);
  if (ejecutar_dialogo(d) != QDialog::Accepted || d.selectedFiles().isEmpty()) return std::nullopt;
  return ruta_de(d.selectedFiles().constFirst());
}

std::optional<std::filesystem::path> interaccion_qt::guardar_archivo(std::string_view titulo, std::string_view nombre,
                                                                     std::string_view extension) {
  return dialogo_guardar(padre(), q(titulo), q(nombre), q(extension));
}

void interaccion_qt::preparar_aviso() {
  if (aviso_) return;
  auto* w = new QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
  w->setObjectName(QStringLiteral("aviso"));
  w->setProperty(propiedad_transitoria, true);
  w->setAttribute(Qt::WA_ShowWithoutActivating);
  auto* caja = new QVBoxLayout(w);
  aviso_texto_ = new QLabel(w);
  aviso_texto_->setObjectName(QStringLiteral("aviso_texto"));
  aviso_texto_->setAlignment(Qt::AlignCenter);
  aviso_texto_->setMargin(12);
  aviso_barra_ = new QProgressBar(w);
  aviso_barra_->setObjectName(QStringLiteral("aviso_barra"));
  aviso_barra_->hide();
  aviso_cancelar_ = new QPushButton(QStringLiteral("Cancelar"), w);
  aviso_cancelar_->setObjectName(QStringLiteral("aviso_cancelar"));
  aviso_cancelar_->hide();
  QObject::connect(aviso_cancelar_, &QPushButton::clicked, w, [this] { cancelado_ = true; });
  caja->addWidget(aviso_texto_);
  caja->addWidget(aviso_barra_);
  caja->addWidget(aviso_cancelar_, 0, Qt::AlignHCenter);
  w->setStyleSheet(QStringLiteral("QWidget#aviso { border: 1px solid palette(dark); }"));
  aviso_ = w;
}

void interaccion_qt::aviso(std::string_view texto) {
  cancelado_ = false;
  reloj_.invalidate();
  if (texto.empty()) {
    if (aviso_) {
      aviso_->hide();
      aviso_->setWindowModality(Qt::NonModal);
      aviso_barra_->hide();
      aviso_cancelar_->hide();
    }
    return;
  }
  preparar_aviso();
  aviso_texto_->setText(q(texto));
  aviso_->adjustSize();
  aviso_->setMinimumWidth(360);
  centrar(*aviso_);
  aviso_->show();
  aviso_->raise();
  aviso_->repaint();  // shown at once: the operation that follows does not return to the event loop
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

bool interaccion_qt::progreso(uint64_t hecho, uint64_t total) {
  if (hecho == 0) cancelado_ = false;
  // The window is updated a few times a second at most, so that progress
  // costs nothing next to the work.
  if (reloj_.isValid() && reloj_.elapsed() < 100 && hecho < total) return !cancelado_;
  reloj_.start();
  preparar_aviso();
  if (!aviso_barra_->isVisible()) {
    // While the bar is up the rest of the application waits: only "Cancelar" answers.
    aviso_->hide();
    aviso_->setWindowModality(Qt::ApplicationModal);
    aviso_barra_->show();
    aviso_cancelar_->show();
    aviso_->adjustSize();
    centrar(*aviso_);
    aviso_->show();
  }
  const int tope = 1000;
  aviso_barra_->setRange(0, tope);
  aviso_barra_->setValue(total == 0 ? tope : static_cast<int>(std::min<uint64_t>(hecho, total) * tope / total));
  QCoreApplication::processEvents();
  return !cancelado_;
}

void interaccion_qt::lista_errores(std::string_view formula) {
  if (oapp_) ferrores::mostrar(*oapp_, formula, padre());
}

bool interaccion_qt::periodo(bool blanquear) {
  if (!oapp_) return false;
  return ffechas::mostrar(*oapp_, blanquear, padre());
}

void interaccion_qt::vista_previa(const listados::Plan& plan, std::string_view titulo) {
  // The status text of the run would cover the page: it steps aside while
  // the preview is open and comes back when it closes.
  QPointer<QWidget> aviso = aviso_ && aviso_->isVisible() ? aviso_ : nullptr;
  if (aviso) aviso->hide();
  struct Volver {
    QPointer<QWidget>& a;
    ~Volver() {
      if (a) {
        a->show();
        a->raise();
      }
    }
  } volver{aviso};
  reporte::presentar(plan, padre(), q(titulo));
}

}  // namespace quelvara
