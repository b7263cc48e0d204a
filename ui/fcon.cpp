/*
 * Runs a modeless window that shows a table's records in a read-only grid, re-sorts it by its
 * headers, opens one record in full and can narrow the grid to the records that a check reports. A
 * subclass constructor calls armar once its table exists, and mostrar then shows the result.
 * Ticking the box leads from al_marcar to revisar; a timer runs vigilar until tomar_revision can
 * move the result into hallazgo_, and mostrar_hallazgo applies it as a filter and an extra column.
 * Closing releases the model before the table beneath it.
 */
#include "ui/fcon.h"
#include "ui/ventana_fija.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

#include "core/app/pramel.h"
#include "core/comun/texto.h"
#include "core/datos/esquemas.h"
#include "ui/aplicacion_qt.h"
#include "ui/encabezado.h"
#include "ui/varios.h"

namespace quelvara {

namespace {

// The size goes along with the pointer because a string_view need not end in a zero byte.
QString q(std::string_view latin1) {
  return QString::fromLatin1(latin1.data(), static_cast<qsizetype>(latin1.size()));
}

bool derecha(consulta::Vista v) { return v == consulta::Vista::Importe || v == consulta::Vista::Entero; }

}  // namespace

// Only the window is set up here. The grid waits for armar, called from the subclass's
// constructor, since a virtual call made from this one would not reach the subclass's calculada.
// Closing deletes the object, so it has to be created with new, as crear_y_mostrar does.
fcon::fcon(pramel& oapp, datos::Formula f, const QString& titulo, QWidget* parent)
    : QWidget(parent, kVentanaFija), oapp_(oapp), formula_(f) {
  fijar_ventana(*this);
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(titulo);
}

// Deletes the model while the members that its filter and message column read through this still
// exist; left to QObject's clean-up of children, it would outlive them. After a normal close the
// model is already gone and the call does nothing.
fcon::~fcon() { soltar_modelo(); }

// The table is borrowed and must live until soltar_modelo has run. calculada is asked about each
// of the form's columns, so whatever an override reads has to be ready before the call, as temp_
// is in fcon9999.
void fcon::armar(tabla::Tabla& t, const QString& nombre_grilla, const QString& ayuda, const QString& tooltip) {
  tabla_ = &t;
  const tabla::Tabla* provincias = oapp_.provincias.get();
  std::vector<modelo_tabla::Columna> cols;
  const QFontMetrics fm = fontMetrics();
  // Stored texts are mostly upper case, wider than digits.
  const double letra = fm.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ")) / 26.0;
  const double digito = fm.horizontalAdvance(QLatin1Char('0'));
  const double ancha = std::max(fm.horizontalAdvance(QLatin1Char('W')), fm.horizontalAdvance(QLatin1Char('M')));
  std::vector<int> anchos;
  for (const consulta::Columna& c : consulta::columnas(formula_)) {
    modelo_tabla::Columna m;
    int caracteres = 80;  // a description
    double por_caracter = letra;
    // A null function means the column is read from the table. A computed one has no field to
    // measure and keeps the 80 average letters set above.
    if (auto calc = calculada(c)) {
      m.calculada = std::move(calc);
    } else {
      m = modelo_tabla::columna(t, c.campo, QString());
      const consulta::Vista vista = c.vista;
      // The formatter keeps the bare provincias pointer, so the catalogue has to outlive the
      // model.
      if (vista != consulta::Vista::Tal_cual)
        m.formato = [vista, provincias](std::string_view v) { return q(consulta::mostrar(vista, v, provincias)); };
      // The width is counted in characters first. An Importe field of 12 counts 16 and is measured
      // in digits; a Tal_cual field of 250 is held to 32 average letters; one of 8 is measured as
      // 8 of the widest letter. With digits 7 pixels wide the amount asks for 16 * 7 + 12 = 124
      // pixels, unless its title plus 24 is wider.
      caracteres = std::min(t.estructura().campos[static_cast<size_t>(m.campo)].ancho, 32);
      if (vista == consulta::Vista::Provincia) caracteres = 31;  // the longest province name
      if (vista == consulta::Vista::Cuit || vista == consulta::Vista::Fecha) caracteres += 2;
      if (vista == consulta::Vista::Importe) caracteres += 4;
      if (vista != consulta::Vista::Tal_cual && vista != consulta::Vista::Provincia) por_caracter = digito;
      // A short code (a postal code, a house number) may be all wide letters.
      if (vista == consulta::Vista::Tal_cual && caracteres <= 10) por_caracter = ancha;
    }
    m.titulo = QString::fromUtf8(c.titulo);
    // A null orden becomes an empty tag, which ordenar_por reads as a column that does not sort.
    m.orden = c.orden ? c.orden : "";
    if (derecha(c.vista)) m.alineacion = Qt::AlignRight;
    // Widths from the field's size and the header, never from the rows; long
    // texts (names, streets) are cut in the grid and shown whole in the sheet.
    anchos.push_back(std::max(fm.horizontalAdvance(m.titulo) + 24, static_cast<int>(por_caracter * caracteres) + 12));
    cols.push_back(std::move(m));
  }
  modelo_ = new modelo_tabla(t, std::move(cols), nullptr, this);
  modelo_->fijar_ayuda(tooltip);

  grilla = new QTableView(this);
  grilla->setObjectName(nombre_grilla);
  grilla->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grilla->setSelectionBehavior(QAbstractItemView::SelectRows);
  grilla->setSelectionMode(QAbstractItemView::SingleSelection);
  grilla->setWordWrap(false);
  grilla->setToolTip(tooltip);
  QHeaderView* filas = grilla->verticalHeader();
  filas->hide();  // no deletion mark
  // Row heights set before the rows are there: set after, the header would
  // walk each of a million sections.
  filas->setSectionResizeMode(QHeaderView::Fixed);
  filas->setDefaultSectionSize(fm.height() + 6);
  grilla->setModel(modelo_);
  QHeaderView* cab = grilla->horizontalHeader();
  cab->setSectionsMovable(false);
  cab->setSectionsClickable(true);
  cab->setHighlightSections(false);
  // The header has sections only once the model is set, so the widths are applied after setModel.
  for (int c = 0; c < static_cast<int>(anchos.size()); ++c) cab->resizeSection(c, anchos[static_cast<size_t>(c)]);
  connect(cab, &QHeaderView::sectionClicked, this, &fcon::ordenar_por);
  connect(grilla, &QTableView::doubleClicked, this, [this](const QModelIndex& i) { ver_fila(i.row()); });

  btn_salir1 = new btn_salir(QString::fromUtf8("Vuelve al menú"), this);
  btn_salir1->setObjectName(QStringLiteral("btn_salir1"));

  auto* todo = new QVBoxLayout(this);
  todo->addWidget(new encabezado(oapp_, this));
  if (!ayuda.isEmpty()) {
    lbl_ayuda = new QLabel(ayuda, this);
    lbl_ayuda->setObjectName(QStringLiteral("lbl_ayuda"));
    todo->addWidget(lbl_ayuda);
  }
  // Above the grid: the box, the bar of the check while it runs and, on a
  // screen without a hint label, the count; the bar and the count keep their
  // room while hidden, so that nothing moves when they show.
  chk_observaciones = new QCheckBox(QStringLiteral("Solo registros con observaciones"), this);
  chk_observaciones->setObjectName(QStringLiteral("chk_observaciones"));
  barra_revision = new QProgressBar(this);
  barra_revision->setObjectName(QStringLiteral("barra_revision"));
  barra_revision->setRange(0, 0);  // moves without a figure: the check's end is not foreseen
  barra_revision->setTextVisible(false);
  barra_revision->setMaximumWidth(fm.horizontalAdvance(QLatin1Char('0')) * 20);
  auto reservar = [](QWidget* w) {
    QSizePolicy p = w->sizePolicy();
    p.setRetainSizeWhenHidden(true);
    w->setSizePolicy(p);
    w->hide();
  };
  reservar(barra_revision);
  auto* observar = new QHBoxLayout;
  observar->addWidget(chk_observaciones);
  observar->addWidget(barra_revision);
  // Without a hint label the count gets a label of its own. With one, the hint is kept in ayuda_,
  // because the count is written over it and sin_filtro has to put it back.
  if (!lbl_ayuda) {
    lbl_observaciones_ = new QLabel(this);
    lbl_observaciones_->setObjectName(QStringLiteral("lbl_observaciones"));
    reservar(lbl_observaciones_);
    observar->addWidget(lbl_observaciones_, 1);
  } else {
    ayuda_ = lbl_ayuda->text();
    observar->addStretch();
  }
  todo->addLayout(observar);
  connect(chk_observaciones, &QCheckBox::toggled, this, &fcon::al_marcar);
  // The check ends on another thread, so its end is polled from the window's own thread, every 25
  // ms. The timer is idle until the box is ticked.
  vigia_ = new QTimer(this);
  vigia_->setInterval(25);
  connect(vigia_, &QTimer::timeout, this, &fcon::vigilar);

  todo->addWidget(grilla, 1);
  auto* botones = new QHBoxLayout;
  botones->addStretch();
  botones->addWidget(btn_salir1);
  botones->addStretch();
  todo->addLayout(botones);

  // As wide as the columns, within the screen; the texts always fit.
  int ancho = 4;
  for (int a : anchos) ancho += a;
  ancho += style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 8;
  const QRect pantalla = screen() ? screen()->availableGeometry() : QRect(0, 0, 1280, 800);
  // The upper bound is raised to the minimum width because std::clamp needs its lower bound not
  // above its upper one: on a screen 1000 wide with texts needing 950, the limit is 950, not 900.
  // The height is three quarters of the screen up to 640, so 600 on a screen 800 high.
  ancho = std::clamp(ancho, minimumSizeHint().width(), std::max(minimumSizeHint().width(), pantalla.width() * 9 / 10));
  tamanio_ = QSize(ancho, std::min(pantalla.height() * 3 / 4, 640)).expandedTo(minimumSizeHint());
  resize(tamanio_);
}

// Until armar has set it, tamanio_ is an invalid size and the widget's own hint is given.
QSize fcon::sizeHint() const { return tamanio_.isValid() ? tamanio_ : QWidget::sizeHint(); }

void fcon::mostrar() {
  show();
  if (modelo_ && modelo_->rowCount() > 0) grilla->setCurrentIndex(modelo_->index(0, 0));
  grilla->setFocus();
  raise();
  activateWindow();
}

void fcon::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  if (!centrada_) {
    centrada_ = true;
    centrar(*this);
    // The shared centring caps a window at two thirds of the screen; the grid may take more.
    if (size() != tamanio_ && tamanio_.isValid()) {
      // The middle is read before resizing; resize alone keeps the top left corner and would leave
      // the window off centre.
      const QPoint medio = geometry().center();
      resize(tamanio_);
      move(medio - QPoint(width() / 2, height() / 2));
    }
  }
}

// The tag is asked of the model, not of the form's list, because the message column shifts the
// positions while it is in place. The order is set on the table itself, so the model has to be
// reloaded to follow it.
void fcon::ordenar_por(int columna) {
  if (!modelo_ || !tabla_ || columna < 0 || columna >= modelo_->columnCount()) return;
  const std::string& etiqueta = modelo_->columna(columna).orden;
  if (etiqueta.empty()) return;
  tabla_->fijar_orden(etiqueta);
  modelo_->recargar();
  grilla->scrollToTop();
  if (modelo_->rowCount() > 0) grilla->setCurrentIndex(modelo_->index(0, columna));
}

// A record number of 0 means that the row has no record. The messages are added only while the
// message column is in place, that is, while a finding is on show.
void fcon::ver_fila(int fila) {
  if (!modelo_) return;
  const uint32_t r = modelo_->recno(fila);
  if (!r) return;
  std::vector<consulta::Dato> datos = ficha(r);
  if (columna_observacion_ >= 0) {
    // The record's rows of the presentation check, one a line.
    std::string lineas;
    for (const auto& x : observaciones_de(r)) {
      if (!lineas.empty()) lineas += '\n';
      lineas += consulta::observacion(formula_, guardada(), x);
    }
    // The true marks the value as long, so ficha_registro gives it the multi-line box that its
    // line breaks need.
    if (!lineas.empty()) datos.push_back({texto::latin1("Observaciones de la presentación"), std::move(lineas), true});
  }
  ficha_registro f(titulo_ficha(), datos, this);
  ejecutar_dialogo(f);
  grilla->setFocus();
}

std::vector<consulta::Dato> fcon::ficha(uint32_t recno) const {
  return consulta::ficha(formula_, *tabla_, recno, oapp_.provincias.get());
}

QString fcon::titulo_ficha() const {
  const std::string_view codigo = datos::formulario(formula_).codigo;
  return QString::fromUtf8("Registro de la Fórmula ") + q(codigo);
}

// Null until armar has run; after that exactly one of the two labels exists.
QLabel* fcon::lbl_cuenta() const { return lbl_ayuda ? lbl_ayuda : lbl_observaciones_; }

// Turns false when the check has finished, which can be a moment before vigilar takes its result
// and the grid changes.
bool fcon::revisando() const { return revision_ && !revision_->terminada(); }

// Beside the reference, where the clerk reads first.
int fcon::lugar_observacion() const {
  // With refer at index 0 the answer is 1. A form without that column gets 0, the first place.
  const auto& columnas = consulta::columnas(formula_);
  for (size_t i = 0; i < columnas.size(); ++i)
    if (std::string_view(columnas[i].campo) == "refer") return static_cast<int>(i) + 1;
  return 0;
}

// Unticking does not stop a running check: ticking again finds revision_ still set and waits for
// it instead of starting over. A finding made on the table's present count of changes is shown at
// once; with none, or one from another count, a new check starts.
void fcon::al_marcar(bool marcada) {
  if (!modelo_) return;
  if (!marcada) {
    sin_filtro();
    return;
  }
  if (lbl_observaciones_) lbl_observaciones_->show();
  if (revision_) {  // still running: its end is awaited
    barra_revision->show();
    lbl_cuenta()->setText(QString::fromUtf8("Revisando los registros…"));
  } else if (!hallazgo_ || hallazgo_cambios_ != guardada().cambios()) {
    revisar();
  } else {
    mostrar_hallazgo();
  }
  // Needed even when the finding is shown at once, since vigilar also watches for later changes in
  // the table.
  vigia_->start();
}

// If the check cannot start, revision_ stays null and the reason is shown where the count would
// be.
void fcon::revisar() {
  revision_.reset();
  try {
    revision_ = std::make_unique<consulta::Revision>(oapp_, formula_);
  } catch (const std::exception& e) {
    lbl_cuenta()->setText(q(e.what()));
    return;
  }
  barra_revision->show();
  lbl_cuenta()->setText(QString::fromUtf8("Revisando los registros…"));
  vigia_->start();
}

// A finished check is taken even if the box was unticked meanwhile, so that its finding is there
// for the next ticking; only then does the timer stop. While the box is ticked the timer goes on,
// comparing the table's count of changes with the finding's.
void fcon::vigilar() {
  if (!modelo_) return;
  if (revision_) {
    if (!revision_->terminada()) return;
    tomar_revision();
  }
  if (!chk_observaciones->isChecked()) {
    vigia_->stop();
    return;
  }
  if (hallazgo_ && hallazgo_cambios_ != guardada().cambios()) {
    // The table changed: its rows are taken again at once (some may be
    // gone) and checked anew.
    modelo_->recargar();
    revisar();
  }
}

// The count and the failure text are read before reset() destroys the check that holds them. The
// count kept is the one the check was made on: if that was 7 and the table has reached 8, 7 is
// stored, and vigilar sees the difference and checks again.
void fcon::tomar_revision() {
  barra_revision->hide();
  std::optional<validacion::Observaciones> o = revision_->tomar();
  const uint64_t cambios = revision_->cambios();
  const std::string falla = revision_->falla();
  revision_.reset();
  if (!o) {
    if (chk_observaciones->isChecked())
      lbl_cuenta()->setText(QString::fromUtf8("No se pudieron revisar los registros: ") + q(falla));
    return;
  }
  hallazgo_ = std::move(o);
  hallazgo_cambios_ = cambios;
  if (chk_observaciones->isChecked()) mostrar_hallazgo();
}

// Goes from the grid's record to the stored ones: a row standing for stored records 12 and 13
// gives the rows of 12, then those of 13. Without a finding the list is empty.
std::vector<validacion::Observaciones::Fila> fcon::observaciones_de(uint32_t recno) const {
  std::vector<validacion::Observaciones::Fila> r;
  if (!hallazgo_) return r;
  for (uint32_t g : guardados(recno))
    for (auto& x : hallazgo_->de(g)) r.push_back(std::move(x));
  return r;
}

// The current record is remembered by its number, since filtering moves the rows. The column is
// put in once per ticking and reads hallazgo_ at each call, so a newer finding needs no second
// column.
void fcon::mostrar_hallazgo() {
  if (!hallazgo_) return;
  const uint32_t actual = modelo_->recno(grilla->currentIndex().row());
  if (columna_observacion_ < 0) {
    columna_observacion_ = std::clamp(lugar_observacion(), 0, modelo_->columnCount());
    modelo_->insertar_columna(columna_observacion_,
                              modelo_tabla::calculada(QString::fromUtf8("Primera observación"), [this](uint32_t r) {
                                const auto filas = observaciones_de(r);
                                return filas.empty() ? QString() : q(filas.front()[3]);
                              }));
    const QFontMetrics fm = fontMetrics();
    grilla->horizontalHeader()->resizeSection(columna_observacion_, fm.horizontalAdvance(QLatin1Char('n')) * 60);
    columnas_cambiadas();
  }
  // A row passes when at least one of the stored records behind it is in the finding. hallazgo_
  // needs no test here, because once set it is replaced but never emptied.
  modelo_->fijar_filtro([this](const tabla::Tabla&, uint32_t r) {
    for (uint32_t g : guardados(r))
      if (hallazgo_->tiene(g)) return true;
    return false;
  });
  lbl_cuenta()->setText(q(consulta::rechazados(hallazgo_->registros().size())));
  // A record that the filter has taken out has no row, and the cursor then goes to the first one.
  const int fila = std::max(0, modelo_->fila_de(actual));
  if (modelo_->rowCount() > 0) grilla->setCurrentIndex(modelo_->index(fila, 0));
}

// The finding itself is kept, so ticking the box again with the table unchanged needs no new
// check.
void fcon::sin_filtro() {
  barra_revision->hide();
  const uint32_t actual = modelo_->recno(grilla->currentIndex().row());
  if (columna_observacion_ >= 0) {
    modelo_->quitar_columna(columna_observacion_);
    columna_observacion_ = -1;
    columnas_cambiadas();
  }
  modelo_->fijar_filtro(nullptr);
  if (lbl_ayuda) lbl_ayuda->setText(ayuda_);
  if (lbl_observaciones_) {
    lbl_observaciones_->hide();
    lbl_observaciones_->clear();
  }
  const int fila = std::max(0, modelo_->fila_de(actual));
  if (modelo_->rowCount() > 0) grilla->setCurrentIndex(modelo_->index(fila, 0));
}

// The view lets go of the model before it is deleted. The null left in modelo_ makes a second call
// do nothing and turns the guards of the other methods into plain returns.
void fcon::soltar_modelo() {
  if (!modelo_) return;
  if (grilla) grilla->setModel(nullptr);
  delete modelo_;
  modelo_ = nullptr;
}

void fcon::closeEvent(QCloseEvent* e) {
  // The window manager's close is refused: the screen is left through "Salir"
  // (or closed by the application's clean-up).
  if (e->spontaneous()) {
    e->ignore();
    return;
  }
  // The timer stops first so that vigilar cannot run on a screen being taken down. The model goes
  // before al_cerrar because a subclass may drop the table it reads there, as fcon9999 does with
  // temp_.
  if (vigia_) vigia_->stop();
  soltar_modelo();
  revision_.reset();  // the check stopped and its thread awaited
  al_cerrar();
  QWidget::closeEvent(e);
}

// Each value's widget takes the field's label as its object name, which is how valor() finds it.
ficha_registro::ficha_registro(const QString& titulo, const std::vector<consulta::Dato>& datos, QWidget* parent)
    : QDialog(parent, kVentanaFija) {
  fijar_ventana(*this);
  setObjectName(QStringLiteral("ficha_registro"));
  setWindowTitle(titulo);
  setModal(true);
  auto* form = new QFormLayout;
  form->setLabelAlignment(Qt::AlignRight);
  for (const consulta::Dato& d : datos) {
    const QString etiqueta = q(d.etiqueta), valor = q(d.valor);
    QWidget* campo;
    if (d.largo) {
      auto* e = new QPlainTextEdit(valor, this);
      e->setReadOnly(true);
      e->setLineWrapMode(QPlainTextEdit::WidgetWidth);
      // Breaks inside words too, so a long run without spaces still wraps within the box.
      e->setWordWrapMode(QTextOption::WrapAnywhere);
      const QFontMetrics fm = e->fontMetrics();
      e->setMinimumWidth(fm.horizontalAdvance(QLatin1Char('n')) * 80 + 30);
      e->setMinimumHeight(fm.lineSpacing() * 8 + 12);
      campo = e;
    } else {
      auto* l = new QLabel(valor, this);
      l->setTextInteractionFlags(Qt::TextSelectableByMouse);
      // Left to detect the format, a QLabel could take a value with angle brackets for markup.
      l->setTextFormat(Qt::PlainText);
      campo = l;
    }
    campo->setObjectName(etiqueta);
    form->addRow(etiqueta + QLatin1Char(':'), campo);
  }
  auto* cerrar = new QPushButton(QStringLiteral("Cerrar"), this);
  cerrar->setObjectName(QStringLiteral("btn_cerrar"));
  // Keeps Enter from pressing the button; Escape closes the sheet through QDialog's own handling.
  cerrar->setAutoDefault(false);
  cerrar->setDefault(false);
  connect(cerrar, &QPushButton::clicked, this, &QDialog::reject);
  auto* botones = new QHBoxLayout;
  botones->addStretch();
  botones->addWidget(cerrar);
  botones->addStretch();
  auto* todo = new QVBoxLayout(this);
  todo->addLayout(form);
  todo->addLayout(botones);
  // Never narrower than its caption (with room for the frame's icon and buttons).
  setMinimumWidth(std::max(todo->minimumSize().width(), fontMetrics().horizontalAdvance(titulo) + 160));
}

// The captions that addRow makes have no object name, so only the value widgets match. If two
// fields share a label the first one found is given; an unknown label gives an empty string.
QString ficha_registro::valor(const QString& etiqueta) const {
  for (QObject* o : children()) {
    if (o->objectName() != etiqueta) continue;
    if (auto* l = qobject_cast<QLabel*>(o)) return l->text();
    if (auto* e = qobject_cast<QPlainTextEdit*>(o)) return e->toPlainText();
  }
  return {};
}

}  // namespace quelvara
