#include "ui/fact.h"
#include "ui/ventana_fija.h"

#include <QApplication>
#include <QAbstractItemView>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QScrollBar>
#include <QKeyEvent>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

#include "core/app/pramel.h"
#include "core/comun/texto.h"
#include "ui/aplicacion_qt.h"

namespace quelvara {

namespace {

QString q(std::string_view latin1) {
  return QString::fromLatin1(latin1.data(), static_cast<qsizetype>(latin1.size()));
}

QPushButton* boton(const QString& texto, const char* nombre, QWidget* padre) {
  auto* b = new QPushButton(texto, padre);
  b->setObjectName(QString::fromLatin1(nombre));
  b->setAutoDefault(false);
  b->setDefault(false);
  return b;
}

txt_texto* caja(int largo, const char* nombre, QWidget* padre) {
  auto* t = new txt_texto(largo, true, padre);
  t->setObjectName(QString::fromLatin1(nombre));
  return t;
}

// Typed search in a closed list goes on over blanks ("santa fe"): a blank
// typed while a search is under way is part of it, instead of opening the list.
class busqueda_con_blancos : public QObject {
 public:
  using QObject::QObject;

  bool eventFilter(QObject* o, QEvent* e) override {
    auto* c = qobject_cast<QComboBox*>(o);
    if (!c || e->type() != QEvent::KeyPress) return false;
    const auto* k = static_cast<QKeyEvent*>(e);
    if (k->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier) || k->text().isEmpty()) return false;
    const bool en_curso = reloj_.isValid() && reloj_.elapsed() < QApplication::keyboardInputInterval();
    if (k->key() != Qt::Key_Space) {
      if (k->text().at(0).isPrint()) reloj_.start();
      return false;
    }
    if (!en_curso) return false;
    reloj_.start();
    // What the list does with any other letter typed, with the blank.
    QAbstractItemView* v = c->view();
    v->setCurrentIndex(c->model()->index(c->currentIndex(), c->modelColumn()));
    const int antes = v->currentIndex().row();
    v->keyboardSearch(QStringLiteral(" "));
    if (v->currentIndex().isValid() && v->currentIndex().row() != antes) {
      c->setCurrentIndex(v->currentIndex().row());
      emit c->activated(c->currentIndex());
    }
    return true;
  }

 private:
  QElapsedTimer reloj_;
};

}  // namespace

void llenar_combo(QComboBox* c, const std::vector<std::pair<QString, QString>>& filas) {
  c->setEditable(false);
  for (const auto& [texto, valor] : filas) c->addItem(texto, valor);
  c->setCurrentIndex(-1);
  c->setSizeAdjustPolicy(QComboBox::AdjustToContents);
  c->installEventFilter(new busqueda_con_blancos(c));
}

// ---- fbuscar

fbuscar::fbuscar(const tabla::Tabla& t, std::vector<modelo_tabla::Columna> columnas, QWidget* parent)
    : QDialog(parent, kVentanaFija) {
  fijar_ventana(*this);
  setObjectName(QStringLiteral("fbuscar"));
  setWindowModality(Qt::ApplicationModal);
  setAttribute(Qt::WA_AlwaysShowToolTips);
  grid = new QTableView(this);
  grid->setObjectName(QStringLiteral("grid"));
  modelo = new modelo_tabla(t, std::move(columnas), modelo_tabla::vacio, this);
  grid->setModel(modelo);
  grid->setSelectionBehavior(QAbstractItemView::SelectRows);
  grid->setSelectionMode(QAbstractItemView::SingleSelection);
  grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  grid->verticalHeader()->hide();
  grid->setWordWrap(false);
  grid->setMinimumSize(900, 300);
  btn_cancelar = boton(QStringLiteral("Cancelar"), "btn_cancelar", this);
  auto* abajo = new QHBoxLayout;
  abajo->addStretch();
  abajo->addWidget(btn_cancelar);
  auto* l = new QVBoxLayout(this);
  l->addWidget(grid);
  l->addLayout(abajo);
  connect(grid, &QTableView::doubleClicked, this, [this](const QModelIndex& i) {
    if (uint32_t r = modelo->recno(i.row())) emit elegido(r);
  });
  connect(btn_cancelar, &QPushButton::clicked, this, &fbuscar::cancelado);
  grid->installEventFilter(this);
}

void fbuscar::reject() { emit cancelado(); }

bool fbuscar::eventFilter(QObject* o, QEvent* e) {
  // Enter on a row does what a double click does.
  if (o == grid && e->type() == QEvent::KeyPress) {
    const auto* k = static_cast<QKeyEvent*>(e);
    if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) && grid->currentIndex().isValid()) {
      if (uint32_t r = modelo->recno(grid->currentIndex().row())) emit elegido(r);
      return true;
    }
  }
  return QDialog::eventFilter(o, e);
}

void fbuscar::changeEvent(QEvent* e) {
  QDialog::changeEvent(e);
  // Losing the activation to another window of the application (the main
  // window, say) takes the user back to the entry screen, so that neither
  // window is ever left hidden with no way back.
  if (e->type() == QEvent::ActivationChange && isVisible() && !isActiveWindow()) {
    QWidget* activa = QApplication::activeWindow();
    if (activa && activa != this) emit cancelado();
  }
}

// ---- fact

fact::fact(pramel& o, const char* formula, tabla::Tabla& t, bool depurar_al_modificar,
           std::vector<modelo_tabla::Columna> columnas, QWidget* parent)
    : QDialog(parent, kVentanaFija),
      oapp(o),
      unidad(t, depurar_al_modificar),
      instrumento(entrada::instrumentos(*o.aforo, formula)),
      formula_(formula) {
  fijar_ventana(*this);
  setObjectName(QStringLiteral("fact%1").arg(QString::fromLatin1(formula)));
  setWindowTitle(QString::fromUtf8("Fórmula %1 - Actualización").arg(QString::fromLatin1(formula)));
  setWindowModality(Qt::ApplicationModal);
  // Read-only boxes look so.
  setStyleSheet(QStringLiteral("QLineEdit[readOnly=\"true\"] { background: palette(window); }"));

  cabecera = new encabezado(oapp, this);

  txt_nroiden = new txt_cuit(this);
  txt_nroiden->setObjectName(QStringLiteral("txt_nroiden"));
  txt_nombre = caja(50, "txt_nombre", this);
  lbl_domicilio = new QLabel(QStringLiteral(" Domicilio legal:"), this);
  QFont negrita = lbl_domicilio->font();
  negrita.setBold(true);
  lbl_domicilio->setFont(negrita);
  txt_dlcalle = caja(50, "txt_dlcalle", this);
  txt_dlnro = caja(5, "txt_dlnro", this);
  txt_dlcp = caja(8, "txt_dlcp", this);  // free text: four-digit and eight-character codes alike
  txt_dllocal = new txt_locpcia(this);
  txt_dllocal->setObjectName(QStringLiteral("txt_dllocal"));
  cbo_prov = new QComboBox(this);
  cbo_prov->setObjectName(QStringLiteral("cbo_prov"));
  {
    std::vector<std::pair<QString, QString>> filas;
    const auto& e = oapp.provincias->estructura();
    const int cod = e.posicion("codprov"), desc = e.posicion("descprov");
    for (uint32_t r : oapp.provincias->recorrido())
      filas.push_back({q(texto::recortar_der(oapp.provincias->valor(r, desc))), q(oapp.provincias->valor(r, cod))});
    llenar_combo(cbo_prov, filas);
  }
  cbo_instrumento = new QComboBox(this);
  cbo_instrumento->setObjectName(QStringLiteral("cbo_instrumento"));
  {
    std::vector<std::pair<QString, QString>> filas;
    for (const auto& i : instrumento) filas.push_back({q(i.cdescri), QString(QLatin1Char(i.cinstrumen))});
    llenar_combo(cbo_instrumento, filas);
  }
  opg_moneda_ = new opg_moneda(this);
  opg_sit_ = new opg_sit(this);
  opg_sit_->hide();  // the situation is not chosen on screen

  txt_refer_ = new txt_refer(this);
  txt_refer_->ampliar(6);
  txt_refer_->setObjectName(QStringLiteral("txt_refer"));
  txt_vencto = new txt_fecha8(this);
  txt_vencto->setObjectName(QStringLiteral("txt_vencto"));
  txt_importe_ = new txt_importe(this);
  txt_importe_->setObjectName(QStringLiteral("txt_importe"));
  txt_ptasa = new txt_tasa(this);
  txt_ptasa->setObjectName(QStringLiteral("txt_ptasa"));
  txt_tipotasa = new txt_c10(this);
  txt_tipotasa->setObjectName(QStringLiteral("txt_tipotasa"));
  txt_totcuotas = new txt_cuotas(this);
  txt_totcuotas->setObjectName(QStringLiteral("txt_totcuotas"));
  txt_cuotacanc = new txt_cuotas(this);
  txt_cuotacanc->setObjectName(QStringLiteral("txt_cuotacanc"));
  txt_obs_ = new txt_obs(this);
  txt_obs_->setObjectName(QStringLiteral("txt_obs"));
  ctn_aforado_ = new ctn_aforado(this);
  ctn_aforado_->setObjectName(QStringLiteral("ctn_aforado"));

  // Each with its hot key (Alt and the underlined letter).
  btn_agregar = boton(QStringLiteral("&Agregar"), "btn_agregar", this);
  btn_eliminar = boton(QStringLiteral("&Eliminar"), "btn_eliminar", this);
  btn_modificar = boton(QStringLiteral("&Modificar"), "btn_modificar", this);
  btn_grabar = boton(QStringLiteral("&Grabar"), "btn_grabar", this);
  btn_cancelar = boton(QStringLiteral("&Cancelar"), "btn_cancelar", this);
  btn_buscar = boton(QStringLiteral("&Buscar"), "btn_buscar", this);
  // Enter in the CUIT box searches while "Buscar" is shown.
  txt_nroiden->setProperty(propiedad_boton_enter, QVariant::fromValue<QObject*>(btn_buscar));
  btn_salir_ = new btn_salir(QString::fromUtf8("Vuelve al menú"), this);
  // A half-typed or impossible date never holds these two back: "Cancelar"
  // discards it, "Grabar" says why it cannot save.
  btn_cancelar->setProperty(propiedad_sin_validar, true);
  btn_grabar->setProperty(propiedad_sin_validar, true);

  zona = new QWidget(this);
  grilla = new QGridLayout(zona);
  grilla->setHorizontalSpacing(8);
  poner(grilla, 0, 0, QStringLiteral("Cuit/Cuil/Cdi:"), txt_nroiden);
  grilla->addWidget(opg_moneda_, 0, 2, 1, 2);
  grilla->addWidget(opg_sit_, 0, 4, 1, 2);
  poner(grilla, 1, 0, QStringLiteral("Nombre:"), txt_nombre, 3);
  grilla->addWidget(lbl_domicilio, 2, 0, 1, 6);
  poner(grilla, 3, 0, QStringLiteral("Calle:"), txt_dlcalle, 3);
  poner(grilla, 3, 4, QStringLiteral("Nro.:"), txt_dlnro);
  poner(grilla, 4, 0, QStringLiteral("C.P.:"), txt_dlcp);
  poner(grilla, 4, 2, QStringLiteral("Localidad:"), txt_dllocal);
  poner(grilla, 4, 4, QStringLiteral("Provincia:"), cbo_prov);
  grilla->setColumnStretch(6, 1);

  auto* fila_botones = new QHBoxLayout;
  fila_botones->addStretch();
  for (QPushButton* b : {btn_agregar, btn_eliminar, btn_modificar, btn_grabar, btn_cancelar, btn_buscar,
                         static_cast<QPushButton*>(btn_salir_)})
    fila_botones->addWidget(b);
  fila_botones->addStretch();

  auto* todo = new QVBoxLayout(this);
  todo->addWidget(cabecera);
  todo->addSpacing(6);
  todo->addWidget(zona);
  todo->addStretch();
  todo->addLayout(fila_botones);
  observaciones = new lista_observaciones(this);
  todo->addWidget(observaciones);
  todo->setSizeConstraint(QLayout::SetFixedSize);  // the window follows what is shown

  buscador = new fbuscar(t, std::move(columnas), this);
  buscador->hide();

  connect(txt_nroiden, &QLineEdit::textEdited, this, [this] {
    if (!lerror_cuit) vaciar_identificacion();
  });
  // The haircut follows the amount and the instrument, whichever is typed first.
  connect(txt_importe_, &QLineEdit::textEdited, this, &fact::recalcular_aforado);
  connect(cbo_instrumento, &QComboBox::activated, this, &fact::recalcular_aforado);
  connect(btn_agregar, &QPushButton::clicked, this, &fact::agregar);
  connect(btn_buscar, &QPushButton::clicked, this, &fact::buscar);
  connect(btn_modificar, &QPushButton::clicked, this, &fact::modificar);
  connect(btn_eliminar, &QPushButton::clicked, this, &fact::eliminar);
  connect(btn_grabar, &QPushButton::clicked, this, &fact::grabar);
  connect(btn_cancelar, &QPushButton::clicked, this, &fact::cancelar);
  connect(buscador, &fbuscar::elegido, this, &fact::elegir);
  connect(buscador, &fbuscar::cancelado, this, &fact::volver_de_busqueda);
  btn_salir_->cerrar = [this] { salir(); };

  // The stored table is read in reference order.
  t.fijar_orden("refer");
}

fact::~fact() = default;

void fact::ejecutar(fact& p) {
  centrar(p);
  if (respondedor) {
    respondedor(p);
    return;
  }
  // Not QDialog::exec(): hiding the screen while its pop-up is shown would end it.
  QEventLoop espera;
  connect(&p, &QDialog::finished, &espera, &QEventLoop::quit);
  p.show();
  espera.exec();
}

void fact::reject() {}

void fact::resizeEvent(QResizeEvent* e) {
  QDialog::resizeEvent(e);
  // The top-left corner stays, so that the buttons do not jump under the
  // mouse; only a window that would leave the screen is brought back on it.
  if (isVisible()) QTimer::singleShot(0, this, [this] { dentro_de_pantalla(*this); });
}

void fact::poner(QGridLayout* g, int fila, int columna, const QString& texto, QWidget* control, int ancho) {
  auto* l = new QLabel(texto, zona);
  l->setBuddy(control);
  g->addWidget(l, fila, columna, Qt::AlignRight | Qt::AlignVCenter);
  g->addWidget(control, fila, columna + 1, 1, ancho, Qt::AlignLeft | Qt::AlignVCenter);
  etiquetas_.push_back({control, l});
}

QLabel* fact::etiqueta(QWidget* control) const {
  for (const auto& [c, l] : etiquetas_)
    if (c == control) return l;
  return nullptr;
}

void fact::mostrar(std::initializer_list<QWidget*> controles, bool visible) {
  for (QWidget* c : controles) {
    c->setVisible(visible);
    if (QLabel* l = etiqueta(c)) l->setVisible(visible);
  }
}

void fact::botones(bool agregar_buscar, bool eliminar_modificar, bool grabar_cancelar) {
  btn_agregar->setVisible(agregar_buscar);
  btn_buscar->setVisible(agregar_buscar);
  btn_eliminar->setVisible(eliminar_modificar);
  btn_modificar->setVisible(eliminar_modificar);
  btn_grabar->setVisible(grabar_cancelar);
  btn_cancelar->setVisible(grabar_cancelar);
}

void fact::solo_lectura(QLineEdit* t, bool si) {
  if (t->isReadOnly() == si) return;
  t->setReadOnly(si);
  // Tab passes over a read-only box; a click still reaches it.
  t->setFocusPolicy(si ? Qt::ClickFocus : Qt::StrongFocus);
  // The shading of the style sheet follows the property only when the box is polished again.
  t->style()->unpolish(t);
  t->style()->polish(t);
}

void fact::fijar_combo(QComboBox* c, std::string_view valor) {
  c->setCurrentIndex(c->findData(q(texto::recortar_der(valor))));
}

std::string fact::valor_combo(const QComboBox* c) {
  return c->currentIndex() < 0 ? std::string() : c->currentData().toString().toLatin1().toStdString();
}

char fact::instrumento_elegido() const {
  const std::string v = valor_combo(cbo_instrumento);
  return v.empty() ? ' ' : v[0];
}

void fact::orden_tab(std::initializer_list<QWidget*> controles) {
  QWidget* antes = nullptr;
  for (QWidget* c : controles) {
    if (antes) setTabOrder(antes, c);
    antes = c;
  }
}

void fact::leer_comunes(entrada::Comunes& d) const {
  d.nroiden = txt_nroiden->valor();
  d.nombre = txt_nombre->valor();
  d.dlcalle = txt_dlcalle->valor();
  d.dlnro = txt_dlnro->valor();
  d.dlcp = txt_dlcp->valor();
  d.dllocal = txt_dllocal->valor();
  d.dlprov = valor_combo(cbo_prov);
  d.moneda = opg_moneda_->codigo();
  d.situacion = opg_sit_->codigo();
  d.instrumen = instrumento_elegido();
  d.refer = txt_refer_->valor();
  d.vencto = txt_vencto->aaaammdd();
  d.importe = valores::Importe(txt_importe_->centesimos());
  d.ptasa = txt_ptasa->centesimos();
  d.tipotasa = txt_tipotasa->valor();
  d.totcuotas = txt_totcuotas->valor();
  d.cuotacanc = txt_cuotacanc->valor();
  d.obs = txt_obs_->valor();
  d.impafor = valores::Importe(ctn_aforado_->txt_impafor->centesimos());
}

void fact::fijar_comunes(const entrada::Comunes& d) {
  opg_moneda_->fijar_codigo(d.moneda);
  opg_sit_->fijar(d.situacion == '2' ? 2 : 1);
  txt_nroiden->fijar(d.nroiden);
  txt_nombre->fijar(d.nombre);
  txt_dlcalle->fijar(d.dlcalle);
  txt_dlnro->fijar(d.dlnro);
  txt_dlcp->fijar(d.dlcp);
  txt_dllocal->fijar(d.dllocal);
  fijar_combo(cbo_prov, d.dlprov);
  fijar_combo(cbo_instrumento, std::string(1, d.instrumen));
  txt_refer_->fijar(d.refer);
  txt_vencto->fijar(d.vencto);
  txt_importe_->fijar(d.importe.centesimos());
  txt_ptasa->fijar(d.ptasa);
  txt_tipotasa->fijar(d.tipotasa);
  txt_totcuotas->fijar(d.totcuotas);
  txt_cuotacanc->fijar(d.cuotacanc);
  txt_obs_->fijar(d.obs);
  ctn_aforado_->txt_impafor->fijar(d.impafor.centesimos());
}

void fact::limpiar_comunes() {
  for (txt_entero* t : {static_cast<txt_entero*>(txt_refer_), static_cast<txt_entero*>(txt_totcuotas),
                        static_cast<txt_entero*>(txt_cuotacanc)})
    t->fijar(0);
  for (txt_decimal* t : {static_cast<txt_decimal*>(txt_importe_), static_cast<txt_decimal*>(txt_ptasa),
                         static_cast<txt_decimal*>(ctn_aforado_->txt_impafor)})
    t->fijar(0);
  txt_vencto->fijar("");
  for (QLineEdit* t : std::initializer_list<QLineEdit*>{txt_nroiden, txt_nombre, txt_dlcalle, txt_dlnro, txt_dlcp,
                                                        txt_dllocal, txt_tipotasa, txt_obs_})
    t->clear();
  cbo_prov->setCurrentIndex(-1);
  cbo_instrumento->setCurrentIndex(-1);
}

QWidget* fact::control_de(entrada::Campo c) {
  using entrada::Campo;
  switch (c) {
    case Campo::nroiden: return txt_nroiden;
    case Campo::nombre: return txt_nombre;
    case Campo::dlcalle: return txt_dlcalle;
    case Campo::dlnro: return txt_dlnro;
    case Campo::dlcp: return txt_dlcp;
    case Campo::dllocal: return txt_dllocal;
    case Campo::dlprov: return cbo_prov;
    case Campo::instrumen: return cbo_instrumento;
    case Campo::refer: return txt_refer_;
    case Campo::vencto: return txt_vencto;
    case Campo::importe: return txt_importe_;
    case Campo::ptasa: return txt_ptasa;
    case Campo::tipotasa: return txt_tipotasa;
    case Campo::totcuotas: return txt_totcuotas;
    case Campo::cuotacanc: return txt_cuotacanc;
    case Campo::obs: return txt_obs_;
    default: return nullptr;
  }
}

void fact::recalcular_aforado() {
  // Without an instrument it is 0.
  ctn_aforado_->txt_impafor->fijar(entrada::aforado(oapp, instrumento, instrumento_elegido(),
                                                    valores::Importe(txt_importe_->centesimos()))
                                       .centesimos());
}

void fact::vaciar_identificacion() {
  for (txt_texto* t : {txt_nombre, txt_dlcalle, txt_dlcp, static_cast<txt_texto*>(txt_dllocal), txt_dlnro}) t->clear();
  cbo_prov->setCurrentIndex(-1);
}

void fact::observar(uint32_t recno) {
  if (recno == 0) {
    observaciones->vaciar();
    return;
  }
  const datos::Formula f = formula_[0] == '2' ? datos::Formula::F2929 : datos::Formula::F3055;
  observaciones->mostrar(oapp.observaciones_presentacion(f, std::span<const uint32_t>(&recno, 1)));
}

void fact::agregar() {
  observaciones->vaciar();
  ctipograbacion = 'A';
  recno_ = 0;
  limpiar_pantalla();
  habilitar(true);
  al_editar();
}

void fact::buscar() {
  if (txt_nroiden->vacio()) {
    oapp.ui.mensaje("Debe ingresar la cuit/Cuil/Cdi", texto::latin1("Atención"), Icono::Error);
    txt_nroiden->setFocus();
    return;
  }
  const std::string cuit = txt_nroiden->valor();
  const char sit = situacion_de_busqueda();
  buscador->setWindowTitle(q(entrada::titulo_busqueda(formula_, cuit, opg_moneda_->codigo(), sit)));
  buscador->modelo->fijar_recnos(entrada::registros_de(unidad.tabla(), cuit, opg_moneda_->codigo(), sit));
  buscador->grid->resizeColumnsToContents();  // the few rows of one debtor
  // The first row chosen and the first column in view, whatever the last search left.
  buscador->grid->setCurrentIndex(buscador->modelo->index(0, 0));
  buscador->grid->horizontalScrollBar()->setValue(0);
  // The pop-up first, then the screen hidden: the activation passes straight
  // from one to the other, never through the main window.
  centrar(*buscador);
  buscador->show();
  buscador->activateWindow();
  buscador->grid->setFocus();
  hide();
}

void fact::volver_de_busqueda() {
  buscador->hide();
  show();
  activateWindow();
}

void fact::elegir(uint32_t recno) {
  recno_ = recno;
  mostrar_registro(recno);
  observar(recno);
  botones(false, true, false);
  buscador->hide();
  show();
  activateWindow();
  // The focus on the first button of the viewing state, where the next action is.
  btn_eliminar->setFocus(Qt::TabFocusReason);
}

void fact::modificar() {
  observaciones->vaciar();
  ctipograbacion = 'M';
  habilitar(true);
  al_editar();
}

void fact::eliminar() {
  if (oapp.ui.pregunta(texto::latin1("¿Confirma la eliminación?"), texto::latin1("Atención"), Botones::SiNo,
                       Respuesta::No) == Respuesta::Si &&
      recno_) {
    unidad.eliminar(recno_);
    recno_ = 0;
  }
  observaciones->vaciar();  // back to browsing, whatever the answer
  limpiar_pantalla();
  habilitar(false);
}

void fact::grabar() {
  for (txt_fecha8* f : findChildren<txt_fecha8*>()) {
    if (!f->isVisible() || f->isReadOnly() || !f->isEnabled() || f->admite_salida()) continue;
    oapp.ui.mensaje(f->motivo().toLatin1().toStdString(), "Error", Icono::Error);
    f->setFocus();
    f->selectAll();
    return;
  }
  if (limpia_error_cuit_al_grabar()) lerror_cuit = false;
  if (auto r = verificar()) {
    if (r->de_cuit) lerror_cuit = true;
    oapp.ui.mensaje(r->mensaje, "Error", Icono::Error);
    if (QWidget* c = control_de(r->foco)) {
      c->setFocus();
      if (auto* t = qobject_cast<QLineEdit*>(c)) t->selectAll();
    }
    return;
  }
  const bool alta = ctipograbacion == 'A';
  const std::string pregunta = texto::latin1("¿Confirma ") + (alta ? "el alta?" : texto::latin1("la modificación?"));
  uint32_t grabado = 0;
  if (oapp.ui.pregunta(pregunta, "", Botones::SiNo, Respuesta::No) == Respuesta::Si) {
    const std::vector<std::string> r = registro();
    if (alta) grabado = unidad.agregar(r);
    else if (recno_) grabado = unidad.modificar(recno_, r);
  }
  ctipograbacion = ' ';
  recno_ = 0;
  limpiar_pantalla();
  habilitar(false);
  // The record stays written; what the presentation would say of it stays
  // in view until another record is worked on.
  observar(grabado);
}

void fact::cancelar() {
  observaciones->vaciar();
  ctipograbacion = ' ';
  recno_ = 0;
  limpiar_pantalla();
  habilitar(false);
}

void fact::salir() {
  buscador->hide();
  unidad.cerrar();
  done(QDialog::Rejected);
}

}  // namespace quelvara
