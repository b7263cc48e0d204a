#include "ui/fact9999.h"
#include "ui/ventana_fija.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QSizePolicy>
#include <QVBoxLayout>

#include "core/app/pramel.h"
#include "core/comun/texto.h"
#include "core/app/entrada.h"
#include "core/validacion/campos.h"
#include "ui/aplicacion_qt.h"

namespace quelvara {

namespace {

QString q(std::string_view latin1) {
  return QString::fromLatin1(latin1.data(), static_cast<qsizetype>(latin1.size()));
}

// Fields of f9999 (0-based) read by the screen.
constexpr int kInstrumen = 2, kMoneda = 3, kImporte = 4, kNrosec = 5;

QPushButton* boton(const char* nombre, const QString& texto, const char* tooltip, QWidget* padre) {
  auto* b = new QPushButton(texto, padre);
  b->setObjectName(QString::fromLatin1(nombre));
  if (tooltip) b->setToolTip(QString::fromUtf8(tooltip));
  b->setAutoDefault(false);  // Enter moves between boxes; no button takes it
  b->setDefault(false);
  return b;
}

}  // namespace

fact9999::fact9999(pramel& oapp, QWidget* parent) : QDialog(parent, kVentanaFija), oapp_(oapp) {
  fijar_ventana(*this);
  setObjectName(QStringLiteral("fact9999"));
  setWindowTitle(QString::fromUtf8("Fórmula 9999 - Actualización"));
  setModal(true);

  lbl_encabezado = new encabezado(oapp, this);

  txt_refer_ = new txt_refer(this);
  txt_refer_->setObjectName(QStringLiteral("txt_refer"));
  txt_refer_->ampliar(6);
  opg_moneda_ = new opg_moneda(this);
  cbo_instrumento = new QComboBox(this);
  cbo_instrumento->setObjectName(QStringLiteral("cbo_instrumento"));
  cbo_instrumento->setEditable(false);
  cbo_instrumento->setSizeAdjustPolicy(QComboBox::AdjustToContents);
  txt_importe_ = new txt_importe(this);
  txt_importe_->setObjectName(QStringLiteral("txt_importe"));
  edit1 = new edt_descripcion(this);
  edit1->setObjectName(QStringLiteral("edit1"));
  edit1->setMinimumSize(edit1->fontMetrics().horizontalAdvance(QLatin1Char('N')) * 60,
                        edit1->fontMetrics().lineSpacing() * 8);
  ctn_aforado_ = new ctn_aforado(this);
  ctn_aforado_->setObjectName(QStringLiteral("ctn_aforado"));
  // Its place is kept while it is hidden, so that the boxes do not move.
  QSizePolicy sp = ctn_aforado_->sizePolicy();
  sp.setRetainSizeWhenHidden(true);
  ctn_aforado_->setSizePolicy(sp);

  // The instrument list: the catalogue rows of Form 9999, in catalogue order.
  instrumento_ = entrada::instrumentos(*oapp.aforo, "9999");
  for (const entrada::Instrumento& i : instrumento_)
    cbo_instrumento->addItem(q(i.cdescri), QString(QLatin1Char(i.cinstrumen)));
  cbo_instrumento->setCurrentIndex(-1);

  btn_agregar = boton("btn_agregar", QStringLiteral("&Agregar"), nullptr, this);
  btn_modificar = boton("btn_modificar", QStringLiteral("&Modificar"), nullptr, this);
  btn_eliminar = boton("btn_eliminar", QStringLiteral("&Eliminar"), nullptr, this);
  btn_grabar = boton("btn_grabar", QStringLiteral("&Grabar"), nullptr, this);
  btn_cancelar = boton("btn_cancelar", QStringLiteral("&Cancelar"), nullptr, this);
  btn_primero = boton("btn_primero", QStringLiteral("Primero"), "Ir al primer registro", this);
  btn_previo = boton("btn_previo", QStringLiteral("Previo"), "Ir al registro anterior", this);
  btn_sigte = boton("btn_sigte", QStringLiteral("Sigte."), "Ir al siguiente registro", this);
  btn_ultimo = boton("btn_ultimo", QString::fromUtf8("Último"), "Ir al último registro", this);
  cb_salir = new btn_salir(QString::fromUtf8("Vuelve al menú"), this);
  cb_salir->setDefault(false);
  cb_salir->antes = [this] { salir(); };

  auto* campos = new QGridLayout;
  int fila = 0;
  auto etiqueta = [this](const char* t, QWidget* para) {
    auto* l = new QLabel(QString::fromUtf8(t), this);
    l->setBuddy(para);
    return l;
  };
  campos->addWidget(etiqueta("N° Referencia:", txt_refer_), fila, 0);
  auto* ref = new QHBoxLayout;
  ref->addWidget(txt_refer_);
  ref->addSpacing(20);
  ref->addWidget(opg_moneda_);
  ref->addStretch();
  campos->addLayout(ref, fila++, 1);
  campos->addWidget(etiqueta("Tipo de Instrumento:", cbo_instrumento), fila, 0);
  campos->addWidget(cbo_instrumento, fila++, 1, Qt::AlignLeft);
  campos->addWidget(etiqueta("Importe:", txt_importe_), fila, 0);
  auto* imp = new QHBoxLayout;
  imp->addWidget(txt_importe_);
  imp->addStretch();
  imp->addWidget(ctn_aforado_);
  campos->addLayout(imp, fila++, 1);
  campos->addWidget(etiqueta("Descripción:", edit1), fila, 0, Qt::AlignTop);
  campos->addWidget(edit1, fila++, 1);
  campos->setColumnStretch(1, 1);

  auto* acciones = new QHBoxLayout;
  for (QPushButton* b : {btn_agregar, btn_modificar, btn_eliminar, btn_grabar, btn_cancelar}) acciones->addWidget(b);
  acciones->addStretch();
  for (QPushButton* b : {btn_primero, btn_previo, btn_sigte, btn_ultimo}) acciones->addWidget(b);
  acciones->addStretch();
  acciones->addWidget(cb_salir);

  auto* todo = new QVBoxLayout(this);
  todo->addWidget(lbl_encabezado);
  todo->addSpacing(10);
  todo->addLayout(campos);
  todo->addSpacing(10);
  todo->addLayout(acciones);
  observaciones = new lista_observaciones(this);
  todo->addWidget(observaciones);

  setTabOrder(txt_refer_, opg_moneda_->opt_pesos);
  setTabOrder(opg_moneda_->opt_pesos, opg_moneda_->opcion2);
  setTabOrder(opg_moneda_->opcion2, cbo_instrumento);
  setTabOrder(cbo_instrumento, txt_importe_);
  setTabOrder(txt_importe_, edit1);
  setTabOrder(edit1, btn_grabar);

  connect(btn_agregar, &QPushButton::clicked, this, &fact9999::agregar);
  connect(btn_modificar, &QPushButton::clicked, this, &fact9999::modificar);
  connect(btn_eliminar, &QPushButton::clicked, this, &fact9999::eliminar);
  connect(btn_grabar, &QPushButton::clicked, this, &fact9999::grabar);
  connect(btn_cancelar, &QPushButton::clicked, this, &fact9999::cancelar);
  connect(btn_primero, &QPushButton::clicked, this, [this] { ir_a(0); });
  connect(btn_previo, &QPushButton::clicked, this, [this] { ir_a(nregareg && *nregareg > 0 ? *nregareg - 1 : 0); });
  connect(btn_sigte, &QPushButton::clicked, this, [this] { ir_a(nregareg ? *nregareg + 1 : 0); });
  connect(btn_ultimo, &QPushButton::clicked, this, [this] { ir_a(a9999_->filas() - 1); });
  // The haircut follows the amount and the instrument, whichever is typed first.
  connect(txt_importe_, &QLineEdit::textEdited, this, &fact9999::recalcular_aforo);
  connect(cbo_instrumento, &QComboBox::activated, this, &fact9999::recalcular_aforo);

  // Wide enough for every button, whichever are shown later.
  adjustSize();
  setMinimumSize(size());

  // Opening: the table in refsec order and the work list over it.
  a9999_ = std::make_unique<a9999>(*oapp.f9999);
  if (!a9999_->vacia()) nregareg = 0;
  navegar();
  btn_agregar->setFocus();
}

fact9999::~fact9999() = default;

void fact9999::mostrar(pramel& oapp, QWidget* parent) {
  fact9999 f(oapp, parent);
  centrar(f);
  ejecutar_dialogo(f);
}

void fact9999::reject() {}

void fact9999::cargar_pant() {
  if (!nregareg || *nregareg >= a9999_->filas()) return;
  const auto recs = a9999_->registros(*nregareg);
  const tabla::Tabla& t = a9999_->tabla();
  if (recs.empty() || t.valor(recs.front(), kNrosec) != "01") return;
  setUpdatesEnabled(false);
  const uint32_t r = recs.front();
  txt_refer_->fijar(t.numero(r, 1));
  txt_importe_->fijar(t.numero(r, kImporte));
  opg_moneda_->fijar_codigo(t.valor(r, kMoneda)[0] == 'P' ? 'P' : 'D');
  cbo_instrumento->setCurrentIndex(cbo_instrumento->findData(q(texto::recortar(t.valor(r, kInstrumen)))));
  edit1->fijar(a9999_->descripcion(*nregareg));
  observaciones->mostrar(oapp_.observaciones_presentacion(datos::Formula::F9999, recs));
  setUpdatesEnabled(true);
}

void fact9999::habilitadesabilita_navegacion() {
  const navegacion9999 n = quelvara::habilitadesabilita_navegacion(a9999_->filas(), nregareg);
  btn_primero->setEnabled(n.primero);
  btn_previo->setEnabled(n.previo);
  btn_sigte->setEnabled(n.sigte);
  btn_ultimo->setEnabled(n.ultimo);
}

void fact9999::ir_a(size_t fila) {
  if (a9999_->vacia()) return;
  nregareg = std::min(fila, a9999_->filas() - 1);
  cargar_pant();
  habilitadesabilita_navegacion();
}

void fact9999::limpiar() {
  txt_refer_->fijar(0);
  txt_importe_->fijar(0);
  ctn_aforado_->txt_impafor->fijar(0);
  opg_moneda_->fijar_codigo('P');
  cbo_instrumento->setCurrentIndex(-1);
  edit1->clear();
  observaciones->vaciar();
}

void fact9999::editar(char tipo) {
  observaciones->vaciar();
  ctipograbacion = tipo;
  txt_refer_->setReadOnly(tipo != 'A');
  txt_importe_->setReadOnly(false);
  edit1->setReadOnly(false);
  opg_moneda_->setEnabled(true);
  cbo_instrumento->setEnabled(true);
  edit1->setEnabled(true);
  for (QPushButton* b : {btn_primero, btn_previo, btn_sigte, btn_ultimo, btn_modificar, btn_eliminar, btn_agregar})
    b->hide();
  btn_grabar->show();
  btn_cancelar->show();
  ctn_aforado_->show();
}

void fact9999::navegar(bool paginas_vacias) {
  ctipograbacion = ' ';
  txt_refer_->setReadOnly(true);
  txt_importe_->setReadOnly(true);
  edit1->setReadOnly(true);
  opg_moneda_->setEnabled(false);
  cbo_instrumento->setEnabled(false);
  btn_grabar->hide();
  btn_cancelar->hide();
  ctn_aforado_->hide();
  btn_agregar->show();
  const bool hay = !a9999_->vacia();
  if (!hay) nregareg.reset();
  for (QPushButton* b : {btn_modificar, btn_eliminar}) b->setVisible(hay);
  for (QPushButton* b : {btn_primero, btn_previo, btn_sigte, btn_ultimo}) b->setVisible(hay || paginas_vacias);
  if (hay) cargar_pant();
  else limpiar();
  habilitadesabilita_navegacion();
}

void fact9999::agregar() {
  limpiar();
  editar('A');
  txt_refer_->setFocus();
}

void fact9999::modificar() {
  if (!nregareg) return;
  editar('M');
  (opg_moneda_->codigo() == 'P' ? opg_moneda_->opt_pesos : opg_moneda_->opcion2)->setFocus();
}

std::string fact9999::instrumento_elegido() const {
  return cbo_instrumento->currentIndex() < 0 ? std::string() : cbo_instrumento->currentData().toString().toStdString();
}

void fact9999::recalcular_aforo() {
  const std::string letra = instrumento_elegido();
  const entrada::Instrumento* i = letra.empty() ? nullptr : entrada::instrumento_de(instrumento_, letra[0]);
  oapp_.ncoef_aforo = i ? i->naforo : valores::Coeficiente{};
  ctn_aforado_->txt_impafor->fijar(
      valores::Importe(txt_importe_->centesimos()).aforado(oapp_.ncoef_aforo).centesimos());
}

void fact9999::grabar() {
  entrada9999 e;
  e.ctipograbacion = ctipograbacion;
  e.refer = txt_refer_->valor();
  e.moneda = opg_moneda_->codigo();
  e.instrumen = instrumento_elegido();
  e.importe = valores::Importe(txt_importe_->centesimos());
  e.desc = edit1->valor();
  const std::string antes = e.desc;
  const std::optional<falla9999> falla = controlar_grabar(e, *a9999_, nregareg.value_or(0));
  if (e.desc != antes) edit1->fijar(e.desc);  // cleaned in the box itself
  if (falla) {
    oapp_.ui.mensaje(falla->mensaje, "Error", Icono::Error);
    QWidget* foco = txt_refer_;
    switch (falla->foco) {
      case foco9999::referencia: foco = txt_refer_; break;
      case foco9999::moneda: foco = e.moneda == 'P' ? opg_moneda_->opt_pesos : opg_moneda_->opcion2; break;
      case foco9999::instrumento: foco = cbo_instrumento; break;
      case foco9999::importe: foco = txt_importe_; break;
      case foco9999::descripcion: foco = edit1; break;
    }
    foco->setFocus();
    return;
  }
  const bool alta = ctipograbacion == 'A';
  const std::string pregunta = texto::latin1("Confirma ") + texto::latin1(alta ? "el alta?" : "la modificación?");
  if (oapp_.ui.pregunta(pregunta, texto::latin1("Atención"), Botones::SiNo, Respuesta::No) == Respuesta::Si) {
    const auto registros = registros9999(e);
    if (alta) {
      nregareg = a9999_->agregar(registros);
    } else {
      leliminoreg = true;
      nregareg = a9999_->modificar(*nregareg, registros);
    }
  }
  navegar();
  btn_agregar->setFocus();
}

void fact9999::cancelar() {
  navegar();
  btn_agregar->setFocus();
}

void fact9999::eliminar() {
  if (!nregareg) return;
  if (oapp_.ui.pregunta(texto::latin1("Confirma la eliminación del registro?"), texto::latin1("Atención"),
                        Botones::SiNo, Respuesta::No) != Respuesta::Si)
    return;
  nregareg = a9999_->eliminar(*nregareg);
  leliminoreg = true;
  navegar(true);
  btn_agregar->setFocus();
}

void fact9999::salir() {
  if (leliminoreg) oapp_.f9999->depurar();
}

}  // namespace quelvara
