#include "ui/aplicacion_qt.h"

#include <QCoreApplication>
#include <algorithm>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLabel>
#include <QSettings>
#include <QTreeView>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include "core/app/pramel.h"
#include "core/comun/texto.h"
#include "ui/ffechas.h"
#include "ui/teclado.h"

#include "ui/ferrores.h"
#include "ui/reporte.h"
#include "ui/rutas_qt.h"
#include "ui/ventana_fija.h"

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

// Where an empty title is given, a blank one: an empty title would make the
// window system show the program's name instead.
QString titulo_qt(std::string_view titulo) { return titulo.empty() ? QStringLiteral(" ") : q(titulo); }

// The file list of the dialogs in the application's language and formats:
// Qt writes the kinds and dates of the files in the system's locale.
class modelo_archivos : public QIdentityProxyModel {
 public:
  using QIdentityProxyModel::QIdentityProxyModel;

  QVariant data(const QModelIndex& i, int rol) const override {
    auto* fs = qobject_cast<QFileSystemModel*>(sourceModel());
    if (rol != Qt::DisplayRole || !fs || !i.isValid()) return QIdentityProxyModel::data(i, rol);
    const QModelIndex s = mapToSource(i);
    const QLocale l;
    switch (i.column()) {
      case 1:
        return fs->isDir(s) ? QString() : l.formattedDataSize(fs->size(s), 1, QLocale::DataSizeTraditionalFormat);
      case 2: {
        if (fs->isDir(s)) return QStringLiteral("Carpeta");
        const QString ext = QFileInfo(fs->fileName(s.siblingAtColumn(0))).suffix().toUpper();
        return ext.isEmpty() ? QStringLiteral("Archivo") : QStringLiteral("Archivo %1").arg(ext);
      }
      case 3: return l.toString(fs->lastModified(s), QStringLiteral("dd/MM/yyyy HH:mm"));
      default: return QIdentityProxyModel::data(i, rol);
    }
  }

  QVariant headerData(int seccion, Qt::Orientation o, int rol) const override {
    if (o == Qt::Horizontal && rol == Qt::DisplayRole) {
      static const char* const titulos[] = {"Nombre", "Tamaño", "Tipo", "Fecha de modificación"};
      if (seccion >= 0 && seccion < 4) return QString::fromUtf8(titulos[seccion]);
    }
    return QIdentityProxyModel::headerData(seccion, o, rol);
  }
};


// The folder remembered for a kind of file: each open dialog by its title
// (one per form's batch files), the save dialogs (the backups) together.
QString clave_carpeta(const QFileDialog& d, const QString& ext) {
  return d.acceptMode() == QFileDialog::AcceptOpen ? QStringLiteral("carpetas/abrir/") + d.windowTitle()
                                                   : QStringLiteral("carpetas/guardar/") + ext;
}

// What both file dialogs share: the toolkit's dialog (the native one would
// not show the labels), the texts in Spanish, the file list in the
// application's formats, and the folder last used for that kind of file
// (the home folder the first time).
void preparar_dialogo(QFileDialog& d, const QString& ext, const QString& etiqueta) {
  d.setOption(QFileDialog::DontUseNativeDialog);
  d.setNameFilter(QStringLiteral("%1 (*.%2 *.%3)").arg(ext, ext.toLower(), ext.toUpper()));
  d.setLabelText(QFileDialog::LookIn, QStringLiteral("Buscar en:"));
  d.setLabelText(QFileDialog::FileName, etiqueta);
  d.setLabelText(QFileDialog::FileType, QStringLiteral("Tipo de archivo:"));
  d.setLabelText(QFileDialog::Accept,
                 d.acceptMode() == QFileDialog::AcceptOpen ? QStringLiteral("Abrir") : QStringLiteral("Guardar"));
  d.setLabelText(QFileDialog::Reject, QStringLiteral("Cancelar"));
  d.setProxyModel(new modelo_archivos(&d));
  // Room for the size, kind and date of each file, whatever widths the
  // toolkit remembered.
  d.resize(860, 500);
  if (auto* lista = d.findChild<QTreeView*>())
    for (int c = 1; c < 4; ++c) lista->header()->setSectionResizeMode(c, QHeaderView::ResizeToContents);
  const QString guardada = ajustes_usuario().value(clave_carpeta(d, ext)).toString();
  d.setDirectory(!guardada.isEmpty() && QDir(guardada).exists() ? guardada : QDir::homePath());
}

std::optional<std::filesystem::path> elegido(QFileDialog& d, const QString& ext) {
  if (ejecutar_dialogo(d) != QDialog::Accepted || d.selectedFiles().isEmpty()) return std::nullopt;
  const QString archivo = d.selectedFiles().constFirst();
  ajustes_usuario().setValue(clave_carpeta(d, ext), QFileInfo(archivo).absolutePath());
  return ruta_qt(archivo);
}

}  // namespace

// An INI file on every system (on Windows too, instead of the registry), so
// that a test program's settings can be kept in a folder of its own.
QSettings ajustes_usuario() {
  return QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Quelvara"), QStringLiteral("quelvara"));
}

aplicacion_qt::aplicacion_qt(int& argc, char** argv) : QApplication(argc, argv) {
  instalar_teclado(*this);
  // A disabled box (the entity on a later start) keeps its text readable. Only
  // the text boxes: menus and buttons must still show a disabled command grey.
  QPalette p = palette();
  p.setColor(QPalette::Disabled, QPalette::Text, p.color(QPalette::Active, QPalette::Text));
  setPalette(p, "QLineEdit");
}

bool aplicacion_qt::notify(QObject* receptor, QEvent* evento) {
  if (clic_retenido(receptor, evento)) return true;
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
  // No status window stays over a message or a screen, whatever flow opened it.
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w != &d && w->isVisible() && w->property(propiedad_transitoria).toBool()) w->hide();
  if (respondedor) return respondedor(d);
  return d.exec();
}

void centrar(QWidget& w) {
  w.adjustSize();
  QRect marco;
  if (QWidget* p = w.parentWidget(); p && p->isVisible()) marco = p->window()->frameGeometry();
  else if (QScreen* s = QGuiApplication::primaryScreen()) marco = s->availableGeometry();
  if (!marco.isValid()) return;
  w.move(marco.center() - w.rect().center());
  dentro_de_pantalla(w);
}

void dentro_de_pantalla(QWidget& w) {
  QScreen* s = w.screen();
  if (!s) return;
  const QRect pantalla = s->availableGeometry();
  // The whole window, its frame included, within the screen.
  const QSize tam = w.frameGeometry().size();
  QPoint esquina = w.pos();
  esquina.setX(std::clamp(esquina.x(), pantalla.left(),
                          std::max(pantalla.left(), pantalla.right() + 1 - tam.width())));
  esquina.setY(std::clamp(esquina.y(), pantalla.top(),
                          std::max(pantalla.top(), pantalla.bottom() + 1 - tam.height())));
  if (esquina != w.pos()) w.move(esquina);
}

interaccion_qt::interaccion_qt() = default;

interaccion_qt::~interaccion_qt() { delete aviso_.data(); }

QWidget* interaccion_qt::padre() const {
  if (QWidget* a = QApplication::activeModalWidget()) return a;
  if (QWidget* a = QApplication::activeWindow(); a && a != aviso_) return a;
  return principal_;
}

void interaccion_qt::mensaje(std::string_view texto, std::string_view titulo, Icono icono) {
  mensaje_con_detalle(texto, "", titulo, icono);
}

void interaccion_qt::mensaje_con_detalle(std::string_view texto, std::string_view detalle, std::string_view titulo,
                                         Icono icono) {
  quitar_aviso();
  QMessageBox caja(icono_qt(icono), titulo_qt(titulo), q(texto), QMessageBox::Ok, padre());
  quelvara::fijar_ventana(caja);
  if (!detalle.empty()) caja.setInformativeText(q(detalle));
  caja.setDefaultButton(QMessageBox::Ok);
  ejecutar_dialogo(caja);
}

Respuesta interaccion_qt::pregunta(std::string_view texto, std::string_view titulo, Botones botones,
                                   Respuesta por_defecto) {
  quitar_aviso();
  QMessageBox::StandardButtons b = QMessageBox::Ok;
  if (botones == Botones::SiNo) b = QMessageBox::Yes | QMessageBox::No;
  if (botones == Botones::SiNoCancelar) b = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
  QMessageBox caja(QMessageBox::Question, titulo_qt(titulo), q(texto), b, padre());
  quelvara::fijar_ventana(caja);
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
  quitar_aviso();
  QFileDialog d(padre(), q(titulo));
  d.setObjectName(QStringLiteral("abrir_archivo"));
  d.setAcceptMode(QFileDialog::AcceptOpen);
  d.setFileMode(QFileDialog::ExistingFile);
  preparar_dialogo(d, q(tipo), q(etiqueta));
  return elegido(d, q(tipo));
}

std::optional<std::filesystem::path> dialogo_guardar(QWidget* padre, const QString& titulo, const QString& nombre,
                                                     const QString& ext, bool preguntar_si_existe) {
  QFileDialog d(padre, titulo);
  d.setObjectName(QStringLiteral("guardar_archivo"));
  // The application's own files are overwritten without asking; a document
  // the user names (a saved report) is replaced only when the user says so,
  // and a "No" goes back to the dialog.
  d.setOption(QFileDialog::DontConfirmOverwrite);
  d.setAcceptMode(QFileDialog::AcceptSave);
  d.setFileMode(QFileDialog::AnyFile);
  preparar_dialogo(d, ext, QStringLiteral("Nombre del archivo"));
  d.setDefaultSuffix(ext);
  // A name that brings its extension keeps it as written (a report's ".pdf").
  const QString punto_ext = QLatin1Char('.') + ext;
  d.selectFile(nombre.endsWith(punto_ext, Qt::CaseInsensitive) ? nombre : nombre + punto_ext);
  for (;;) {
    auto ruta = elegido(d, ext);
    if (!ruta || !preguntar_si_existe) return ruta;
    const QFileInfo archivo(texto_ruta(*ruta));
    if (!archivo.exists()) return ruta;
    QMessageBox caja(QMessageBox::Question, titulo,
                     QString::fromUtf8("El archivo «%1» ya existe.\n¿Desea reemplazarlo?").arg(archivo.fileName()),
                     QMessageBox::Yes | QMessageBox::No, padre);
    quelvara::fijar_ventana(caja);
    caja.setDefaultButton(QMessageBox::No);
    caja.setEscapeButton(QMessageBox::No);
    if (ejecutar_dialogo(caja) == QMessageBox::Yes) return ruta;
    d.selectFile(archivo.fileName());
  }
}

std::optional<std::filesystem::path> interaccion_qt::guardar_archivo(std::string_view titulo, std::string_view nombre,
                                                                     std::string_view extension) {
  quitar_aviso();
  return dialogo_guardar(padre(), q(titulo), q(nombre), q(extension));
}

std::optional<std::filesystem::path> interaccion_qt::elegir_carpeta(std::string_view titulo,
                                                                    const std::filesystem::path& inicial) {
  quitar_aviso();
  QFileDialog d(padre(), q(titulo));
  d.setObjectName(QStringLiteral("elegir_carpeta"));
  d.setOption(QFileDialog::DontUseNativeDialog);
  d.setOption(QFileDialog::ShowDirsOnly);
  d.setAcceptMode(QFileDialog::AcceptOpen);
  d.setFileMode(QFileDialog::Directory);
  d.setLabelText(QFileDialog::LookIn, QStringLiteral("Buscar en:"));
  d.setLabelText(QFileDialog::FileName, QStringLiteral("Carpeta:"));
  d.setLabelText(QFileDialog::FileType, QStringLiteral("Tipo de archivo:"));
  d.setLabelText(QFileDialog::Accept, QStringLiteral("Elegir"));
  d.setLabelText(QFileDialog::Reject, QStringLiteral("Cancelar"));
  d.resize(860, 500);
  std::error_code ec;
  d.setDirectory(std::filesystem::is_directory(inicial, ec) ? texto_ruta(inicial) : QDir::homePath());
  if (ejecutar_dialogo(d) != QDialog::Accepted || d.selectedFiles().isEmpty()) return std::nullopt;
  // With the system's separators, as the messages that name it show it.
  return ruta_qt(QDir::toNativeSeparators(d.selectedFiles().constFirst()));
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

void interaccion_qt::quitar_aviso() {
  if (!aviso_) return;
  aviso_->hide();
  aviso_->setWindowModality(Qt::NonModal);
  aviso_barra_->hide();
  aviso_cancelar_->hide();
}

void interaccion_qt::aviso(std::string_view texto) {
  cancelado_ = false;
  reloj_.invalidate();
  if (texto.empty()) {
    quitar_aviso();
    return;
  }
  preparar_aviso();
  aviso_texto_->setText(q(texto));
  aviso_->adjustSize();
  aviso_->setMinimumWidth(360);
  centrar(*aviso_);
  pintar_aviso();
}

void interaccion_qt::pintar_aviso() {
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
  quitar_aviso();
  if (oapp_) ferrores::mostrar(*oapp_, formula, padre());
}

bool interaccion_qt::periodo(bool blanquear) {
  quitar_aviso();
  if (!oapp_) return false;
  return ffechas::mostrar(*oapp_, blanquear, padre());
}

void interaccion_qt::vista_previa(const listados::Plan& plan, std::string_view titulo) {
  // The status text of the run would cover the page: it steps aside while
  // the preview (and any dialog opened from it) is up, and comes back,
  // painted, when it closes, to be seen while the next listing is formed.
  const bool habia_aviso = aviso_ && aviso_->isVisible();
  if (habia_aviso) aviso_->hide();
  struct Volver {
    interaccion_qt& ui;
    bool volver;
    ~Volver() {
      if (volver && ui.aviso_) ui.pintar_aviso();
    }
  } volver{*this, habia_aviso};
  reporte::presentar(plan, padre(), q(titulo));
}

}  // namespace quelvara
