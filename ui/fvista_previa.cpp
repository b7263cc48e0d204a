#include "ui/fvista_previa.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressDialog>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QSpinBox>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

#include "core/planilla/planilla.h"
#include "ui/aplicacion_qt.h"
#include "ui/reporte.h"
#include "ui/rutas_qt.h"

namespace quelvara {

namespace {

constexpr double kPasoZoom = 1.25;
constexpr double kZoomMin = 0.25, kZoomMax = 4.0;

QPushButton* boton(const QString& texto, const QString& nombre, const QString& ayuda, QWidget* padre) {
  auto* b = new QPushButton(texto, padre);
  b->setObjectName(nombre);
  b->setToolTip(ayuda);
  b->setAutoDefault(false);
  b->setDefault(false);
  return b;
}

}  // namespace

fvista_previa::fvista_previa(const listados::Plan& plan, const QString& titulo, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMaximizeButtonHint),
      plan_(plan) {
  setObjectName(QStringLiteral("fvista_previa"));
  setWindowTitle(titulo);
  setModal(true);
  const int paginas = static_cast<int>(std::max<size_t>(1, plan.cantidad_paginas()));

  btn_primera_ = boton(QStringLiteral("|<"), QStringLiteral("btn_primera"),
                       QString::fromUtf8("Primera página (Ctrl+Inicio)"), this);
  btn_anterior_ = boton(QStringLiteral("<"), QStringLiteral("btn_anterior"),
                        QString::fromUtf8("Página anterior (Re Pág)"), this);
  numero_ = new QSpinBox(this);
  numero_->setObjectName(QStringLiteral("numero"));
  numero_->setRange(1, paginas);
  numero_->setKeyboardTracking(false);
  numero_->setToolTip(QString::fromUtf8("Número de página"));
  auto* de = new QLabel(QStringLiteral("de %1").arg(paginas), this);
  btn_siguiente_ = boton(QStringLiteral(">"), QStringLiteral("btn_siguiente"),
                         QString::fromUtf8("Página siguiente (Av Pág)"), this);
  btn_ultima_ = boton(QStringLiteral(">|"), QStringLiteral("btn_ultima"),
                      QString::fromUtf8("Última página (Ctrl+Fin)"), this);
  auto* alejar_b = boton(QStringLiteral("-"), QStringLiteral("btn_alejar"), QStringLiteral("Alejar (-)"), this);
  lbl_zoom_ = new QLabel(this);
  lbl_zoom_->setObjectName(QStringLiteral("lbl_zoom"));
  lbl_zoom_->setAlignment(Qt::AlignCenter);
  lbl_zoom_->setMinimumWidth(fontMetrics().horizontalAdvance(QStringLiteral("9999 %")) + 8);
  auto* acercar_b = boton(QStringLiteral("+"), QStringLiteral("btn_acercar"), QStringLiteral("Acercar (+)"), this);
  auto* ancho_b = boton(QString::fromUtf8("Ancho de página"), QStringLiteral("btn_ancho"),
                        QString::fromUtf8("La página tan ancha como la ventana"), this);
  auto* entera_b = boton(QString::fromUtf8("Página entera"), QStringLiteral("btn_entera"),
                         QString::fromUtf8("La página entera a la vista"), this);
  auto* imprimir_b = boton(QStringLiteral("Imprimir..."), QStringLiteral("btn_imprimir"),
                           QStringLiteral("Imprime el informe (Ctrl+P)"), this);
  auto* pdf_b = boton(QStringLiteral("Guardar PDF..."), QStringLiteral("btn_pdf"),
                      QStringLiteral("Guarda el informe como documento PDF"), this);
  auto* planilla_b = boton(QString::fromUtf8("Exportar p&lanilla…"), QStringLiteral("btn_planilla"),
                           QString::fromUtf8("Guarda las filas del informe como planilla de cálculo (.xlsx)"), this);
  btn_cerrar = boton(QStringLiteral("Cerrar"), QStringLiteral("btn_cerrar"),
                     QStringLiteral("Cierra la vista previa (Esc)"), this);

  // The buttons that show a sign are as narrow as it.
  for (QPushButton* b : {btn_primera_, btn_anterior_, btn_siguiente_, btn_ultima_, alejar_b, acercar_b})
    b->setFixedWidth(b->fontMetrics().horizontalAdvance(QStringLiteral("M>|M")) + 12);
  auto* barra = new QHBoxLayout;
  for (QWidget* w :
       std::initializer_list<QWidget*>{btn_primera_, btn_anterior_, numero_, de, btn_siguiente_, btn_ultima_})
    barra->addWidget(w);
  barra->addSpacing(16);
  for (QWidget* w : std::initializer_list<QWidget*>{alejar_b, lbl_zoom_, acercar_b, ancho_b, entera_b})
    barra->addWidget(w);
  barra->addStretch();
  auto* documento = new QHBoxLayout;
  for (QWidget* w : std::initializer_list<QWidget*>{imprimir_b, pdf_b, planilla_b, btn_cerrar})
    documento->addWidget(w);

  hoja_ = new QLabel;
  hoja_->setObjectName(QStringLiteral("hoja"));
  hoja_->setAlignment(Qt::AlignCenter);
  area_ = new QScrollArea(this);
  area_->setObjectName(QStringLiteral("area"));
  area_->setWidget(hoja_);
  area_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  area_->setBackgroundRole(QPalette::Dark);
  area_->setWidgetResizable(false);

  area_->viewport()->installEventFilter(this);
  // Most of the screen.
  QSize tam(1000, 800);
  if (QScreen* s = parent ? parent->screen() : QGuiApplication::primaryScreen()) {
    const QRect r = s->availableGeometry();
    tam = QSize(r.width() * 9 / 10, r.height() * 9 / 10);
  }
  // The buttons of the document beside the page's when the window has room
  // for all of them, else on a row of their own, so that every caption shows whole.
  auto* todo = new QVBoxLayout(this);
  const int ancho_barra = barra->sizeHint().width() + documento->sizeHint().width() + 24;
  if (ancho_barra <= tam.width()) {
    barra->addLayout(documento);
    todo->addLayout(barra);
  } else {
    documento->insertStretch(0);
    todo->addLayout(barra);
    todo->addLayout(documento);
  }
  todo->addWidget(area_, 1);

  connect(btn_primera_, &QPushButton::clicked, this, [this] { ir_a(0); });
  connect(btn_anterior_, &QPushButton::clicked, this, [this] { ir_a(actual_ > 0 ? actual_ - 1 : 0); });
  connect(btn_siguiente_, &QPushButton::clicked, this, [this] { ir_a(actual_ + 1); });
  connect(btn_ultima_, &QPushButton::clicked, this, [this] { ir_a(plan_.cantidad_paginas()); });
  connect(numero_, &QSpinBox::valueChanged, this, [this](int v) { ir_a(static_cast<size_t>(v - 1)); });
  connect(alejar_b, &QPushButton::clicked, this, &fvista_previa::alejar);
  connect(acercar_b, &QPushButton::clicked, this, &fvista_previa::acercar);
  connect(ancho_b, &QPushButton::clicked, this, &fvista_previa::ancho_de_pagina);
  connect(entera_b, &QPushButton::clicked, this, &fvista_previa::pagina_entera);
  connect(imprimir_b, &QPushButton::clicked, this, &fvista_previa::imprimir);
  connect(pdf_b, &QPushButton::clicked, this, &fvista_previa::guardar_pdf);
  connect(planilla_b, &QPushButton::clicked, this, &fvista_previa::exportar_planilla);
  connect(btn_cerrar, &QPushButton::clicked, this, &QDialog::reject);

  auto atajo = [this](const QKeySequence& k, auto f) {
    connect(new QShortcut(k, this), &QShortcut::activated, this, f);
  };
  atajo(QKeySequence(Qt::Key_PageDown), [this] { ir_a(actual_ + 1); });
  atajo(QKeySequence(Qt::Key_PageUp), [this] { ir_a(actual_ > 0 ? actual_ - 1 : 0); });
  atajo(QKeySequence(Qt::CTRL | Qt::Key_Home), [this] { ir_a(0); });
  atajo(QKeySequence(Qt::CTRL | Qt::Key_End), [this] { ir_a(plan_.cantidad_paginas()); });
  atajo(QKeySequence(Qt::Key_Plus), [this] { acercar(); });
  atajo(QKeySequence(Qt::Key_Minus), [this] { alejar(); });
  atajo(QKeySequence::Print, [this] { imprimir(); });

  resize(tam);
  setMinimumWidth(std::min(width(), todo->sizeHint().width()));
  mostrar();
}

// The wheel past the foot of a page turns to the next one, past its head to
// the one before, as in a continuous document.
bool fvista_previa::eventFilter(QObject* o, QEvent* e) {
  if (o == area_->viewport() && e->type() == QEvent::Wheel) {
    const int giro = static_cast<QWheelEvent*>(e)->angleDelta().y();
    QScrollBar* v = area_->verticalScrollBar();
    if (giro < 0 && v->value() >= v->maximum() && actual_ + 1 < plan_.cantidad_paginas()) {
      ir_a(actual_ + 1);
      return true;
    }
    if (giro > 0 && v->value() <= v->minimum() && actual_ > 0) {
      ir_a(actual_ - 1);
      v->setValue(v->maximum());
      return true;
    }
  }
  return QDialog::eventFilter(o, e);
}

double fvista_previa::px_por_mm_pantalla() const { return logicalDpiX() / 25.4; }

double fvista_previa::zoom() const { return px_por_mm_ / px_por_mm_pantalla(); }

void fvista_previa::ir_a(size_t n) {
  const size_t m = plan_.cantidad_paginas();
  if (m == 0) return;
  n = std::min(n, m - 1);
  if (n == actual_ && !hoja_->pixmap().isNull()) return;
  actual_ = n;
  mostrar();
  area_->verticalScrollBar()->setValue(0);
}

void fvista_previa::fijar_escala(double px_por_mm, Ajuste a) {
  const double base = px_por_mm_pantalla();
  px_por_mm_ = std::clamp(px_por_mm, base * kZoomMin, base * kZoomMax);
  ajuste_ = a;
  mostrar();
}

void fvista_previa::ancho_de_pagina() {
  const int ancho = area_->viewport()->width() - 2 * area_->frameWidth() - 8;
  const int barra = area_->verticalScrollBar()->sizeHint().width();
  fijar_escala((ancho - barra) / plan_.geometria.ancho_mm, Ajuste::Ancho);
}

void fvista_previa::pagina_entera() {
  const QSize v = area_->maximumViewportSize() - QSize(8, 8);
  fijar_escala(std::min(v.width() / plan_.geometria.ancho_mm, v.height() / plan_.geometria.alto_mm), Ajuste::Entera);
}

void fvista_previa::acercar() { fijar_escala(px_por_mm_ * kPasoZoom, Ajuste::Libre); }
void fvista_previa::alejar() { fijar_escala(px_por_mm_ / kPasoZoom, Ajuste::Libre); }

void fvista_previa::reajustar() {
  if (ajuste_ == Ajuste::Ancho) ancho_de_pagina();
  if (ajuste_ == Ajuste::Entera) pagina_entera();
}

void fvista_previa::resizeEvent(QResizeEvent* e) {
  QDialog::resizeEvent(e);
  reajustar();
}

void fvista_previa::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  // Centred on its screen, at the size it was given (centrar() would fit it
  // to its contents).
  if (QScreen* s = screen()) move(s->availableGeometry().center() - rect().center());
  reajustar();
  // The page has the focus: arrows scroll it, the page keys turn it.
  area_->setFocus();
}

void fvista_previa::mostrar() {
  const size_t m = plan_.cantidad_paginas();
  if (m == 0) return;
  const double dpr = devicePixelRatioF();
  QImage img = reporte::imagen_pagina(plan_, actual_, px_por_mm_ * dpr);
  img.setDevicePixelRatio(dpr);
  hoja_->setPixmap(QPixmap::fromImage(img));
  hoja_->resize(img.size() / dpr);
  {
    const QSignalBlocker b(numero_);
    numero_->setValue(static_cast<int>(actual_ + 1));
  }
  lbl_zoom_->setText(QStringLiteral("%1 %").arg(std::lround(zoom() * 100)));
  btn_primera_->setEnabled(actual_ > 0);
  btn_anterior_->setEnabled(actual_ > 0);
  btn_siguiente_->setEnabled(actual_ + 1 < m);
  btn_ultima_->setEnabled(actual_ + 1 < m);
}

bool fvista_previa::volcar(const std::function<bool(const std::function<bool(size_t)>&)>& trabajo, size_t paginas,
                           const QString& texto) {
  QProgressDialog progreso(texto, QStringLiteral("Cancelar"), 0, static_cast<int>(paginas), this);
  progreso.setWindowTitle(windowTitle());
  progreso.setWindowModality(Qt::WindowModal);
  progreso.setMinimumDuration(500);
  progreso.setAutoClose(false);
  progreso.setAutoReset(false);
  if (auto* b = progreso.findChild<QPushButton*>()) b->setAutoDefault(false);
  const bool ok = trabajo([&](size_t hechas) {
    if (hechas % 8 == 0 || hechas == paginas) progreso.setValue(static_cast<int>(hechas));
    return !progreso.wasCanceled();
  });
  return ok || progreso.wasCanceled();
}

void fvista_previa::falla(const QString& texto) {
  QMessageBox caja(QMessageBox::Critical, QStringLiteral("Error"), texto, QMessageBox::Ok, this);
  ejecutar_dialogo(caja);
}

void fvista_previa::imprimir() {
  const size_t m = plan_.cantidad_paginas();
  QPrinter impresora(QPrinter::HighResolution);
  impresora.setFullPage(true);
  impresora.setDocName(windowTitle());
  impresora.setPageLayout(reporte::disposicion(plan_));
  QPrintDialog d(&impresora, this);
  d.setMinMax(1, static_cast<int>(std::max<size_t>(1, m)));
  d.setOption(QAbstractPrintDialog::PrintPageRange);
  d.setOption(QAbstractPrintDialog::PrintCurrentPage);
  if (ejecutar_dialogo(d) != QDialog::Accepted) return;
  size_t desde = 0, hasta = m;
  if (impresora.printRange() == QPrinter::PageRange) {
    desde = static_cast<size_t>(std::max(1, impresora.fromPage()) - 1);
    hasta = std::min(m, static_cast<size_t>(std::max(impresora.fromPage(), impresora.toPage())));
  } else if (impresora.printRange() == QPrinter::CurrentPage) {
    desde = actual_;
    hasta = actual_ + 1;
  }
  if (!volcar([&](const reporte::Seguir& s) { return reporte::dibujar(plan_, impresora, desde, hasta, s); },
              hasta - desde, QStringLiteral("Imprimiendo...")))
    falla(QString::fromUtf8("No se puede imprimir en «%1».").arg(impresora.printerName()));
}

QString fvista_previa::nombre_propuesto(const QString& extension) const {
  const std::string& nombre = plan_.archivo.empty() ? plan_.nombre : plan_.archivo;
  return QString::fromLatin1(nombre.data(), static_cast<qsizetype>(nombre.size())) + extension;
}

void fvista_previa::guardar_pdf() {
  auto ruta = dialogo_guardar(this, QStringLiteral("Guardar como PDF"), nombre_propuesto(QStringLiteral(".pdf")),
                              QStringLiteral("PDF"), true);
  if (!ruta) return;
  const QString archivo = texto_ruta(*ruta);
  if (!volcar([&](const reporte::Seguir& s) { return reporte::guardar_pdf(plan_, archivo, s, windowTitle()); },
              plan_.cantidad_paginas(), QStringLiteral("Guardando el PDF...")))
    falla(QString::fromUtf8("No se puede escribir el archivo «%1».").arg(archivo));
}

void fvista_previa::exportar_planilla() {
  if (!planilla::disponible()) {
    falla(QString::fromUtf8("Esta versión del programa no exporta planillas."));
    return;
  }
  auto ruta = dialogo_guardar(this, QStringLiteral("Exportar planilla"), nombre_propuesto(QStringLiteral(".xlsx")),
                              QStringLiteral("xlsx"), true);
  if (!ruta) return;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  try {
    planilla::exportar(plan_, *ruta);
    QApplication::restoreOverrideCursor();
  } catch (const planilla::ErrorPlanilla& e) {
    QApplication::restoreOverrideCursor();
    falla(QString::fromLatin1(e.what()));
  }
}

}  // namespace quelvara
