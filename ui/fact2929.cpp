#include "ui/fact2929.h"

#include <QGridLayout>

#include "core/app/pramel.h"

namespace quelvara {

namespace {

std::vector<modelo_tabla::Columna> columnas_2929(const tabla::Tabla& t) {
  // Every field as stored, in the table's order.
  static const char* const kTitulos[][2] = {
      {"formula", "Formula"},     {"refer", "Nro.Ref."},       {"moneda", "Moneda"},
      {"situacion", "Situacion"}, {"instrumen", "Instrumento"}, {"nroiden", "Cuit/Cuil"},
      {"nombre", "Nombre"},       {"dlcalle", "Calle"},         {"dlnro", "Nro."},
      {"dllocal", "Localidad"},   {"dlprov", "Provincia"},      {"dlcp", "CP"},
      {"vencto", "Vencimiento"},  {"importe", "Importe"},       {"ptasa", "Tasa"},
      {"tipotasa", "Tipo Tasa"},  {"totcuotas", "Tot.Cuotas"},  {"cuotacanc", "Cuota. Cancel."},
      {"obs", "Observaciones"},   {"impafor", "Imp.Aforado"},
  };
  std::vector<modelo_tabla::Columna> r;
  for (const auto& c : kTitulos) r.push_back(modelo_tabla::columna(t, c[0], QString::fromLatin1(c[1])));
  return r;
}

template <class T>
T* nombrado(T* w, const char* nombre) {
  w->setObjectName(QString::fromLatin1(nombre));
  return w;
}

}  // namespace

fact2929::fact2929(pramel& o, QWidget* parent) : fact(o, "2929", *o.f2929, true, columnas_2929(*o.f2929), parent) {
  lbl_documentos = new QLabel(QStringLiteral(" DOCUMENTOS "), zona);
  QFont negrita = lbl_documentos->font();
  negrita.setBold(true);
  lbl_documentos->setFont(negrita);
  txt_refer_ = nombrado(new txt_refer(zona), "txt_refer");
  txt_refer_->ampliar(6);
  txt_vencto = nombrado(new txt_fecha8(zona), "txt_vencto");
  txt_importe_ = nombrado(new txt_importe(zona), "txt_importe");
  txt_ptasa = nombrado(new txt_tasa(zona), "txt_ptasa");
  txt_tipotasa = nombrado(new txt_c10(zona), "txt_tipotasa");
  txt_totcuotas = nombrado(new txt_cuotas(zona), "txt_totcuotas");
  txt_cuotacanc = nombrado(new txt_cuotas(zona), "txt_cuotacanc");
  txt_obs_ = nombrado(new txt_obs(zona), "txt_obs");
  ctn_aforado_ = nombrado(new ctn_aforado(zona), "ctn_aforado");

  grilla->addWidget(lbl_documentos, 5, 0, 1, 6);
  poner(grilla, 6, 0, QStringLiteral("Tipo de Instrumento:"), cbo_instrumento, 5);
  poner(grilla, 7, 0, QString::fromUtf8("N° Referencia:"), txt_refer_);
  poner(grilla, 7, 2, QStringLiteral("Fecha de Vencimiento:"), txt_vencto);
  poner(grilla, 7, 4, QStringLiteral("Importe:"), txt_importe_);
  poner(grilla, 8, 0, QStringLiteral("Tasa:"), txt_ptasa);
  poner(grilla, 8, 2, QStringLiteral("Tipo de Tasa:"), txt_tipotasa);
  poner(grilla, 9, 0, QStringLiteral("Cant. de Cuotas:"), txt_totcuotas);
  poner(grilla, 9, 2, QStringLiteral("Cuotas Canceladas:"), txt_cuotacanc);
  poner(grilla, 10, 0, QStringLiteral("Observaciones:"), txt_obs_, 3);
  grilla->addWidget(ctn_aforado_, 8, 4, 3, 2, Qt::AlignCenter);

  grdF2929 = buscador->grid;
  grdF2929->setObjectName(QStringLiteral("grdF2929"));
  grdF2929->setToolTip(QStringLiteral("Para seleccionar haga dobleclick en alguna columna del registro elegido"));

  orden_tab({opg_moneda_->opt_pesos, opg_moneda_->opcion2, txt_nroiden, txt_nombre, txt_dlcalle, txt_dlnro, txt_dlcp,
             txt_dllocal, cbo_prov, cbo_instrumento, txt_refer_, txt_vencto, txt_importe_, txt_ptasa, txt_tipotasa,
             txt_totcuotas, txt_cuotacanc, txt_obs_, btn_agregar, btn_eliminar, btn_modificar, btn_grabar,
             btn_cancelar, btn_buscar, btn_salir_});

  connect(cbo_instrumento, &QComboBox::activated, this, &fact2929::al_elegir_instrumento);
  connect(txt_importe_, &QLineEdit::textEdited, this, &fact2929::al_teclear_importe);

  mostrar_cuotas(' ');  // shown at opening
  habilitar(false);
}

void fact2929::abrir(pramel& oapp, QWidget* parent) {
  fact2929 f(oapp, parent);
  fact::mostrar(f);
}

void fact2929::mostrar_cuotas(char instrumen) {
  mostrar({txt_ptasa, txt_tipotasa, txt_totcuotas, txt_cuotacanc, txt_obs_}, entrada::con_cuotas_2929(instrumen));
}

void fact2929::habilitar(bool edicion) {
  for (QLineEdit* t : std::initializer_list<QLineEdit*>{txt_nombre, txt_dlcalle, txt_dlnro, txt_dlcp, txt_dllocal,
                                                        txt_refer_, txt_vencto, txt_importe_, txt_ptasa, txt_tipotasa,
                                                        txt_totcuotas, txt_cuotacanc, txt_obs_})
    t->setReadOnly(!edicion);
  cbo_prov->setEnabled(edicion);
  cbo_instrumento->setEnabled(edicion);
  txt_nroiden->setEnabled(true);
  opg_moneda_->setEnabled(true);
  botones(!edicion, false, edicion);
  ctn_aforado_->show();
  opg_moneda_->opt_pesos->setFocus();
}

void fact2929::limpiar_pantalla() {
  txt_refer_->fijar(0);
  txt_importe_->fijar(0);
  ctn_aforado_->txt_impafor->fijar(0);
  txt_ptasa->fijar(0);
  txt_totcuotas->fijar(0);
  txt_cuotacanc->fijar(0);
  txt_vencto->fijar("");
  txt_dlnro->setText(QStringLiteral(" "));
  for (QLineEdit* t : std::initializer_list<QLineEdit*>{txt_nroiden, txt_nombre, txt_dlcalle, txt_dlcp, txt_dllocal,
                                                        txt_tipotasa, txt_obs_})
    t->clear();
  cbo_prov->setCurrentIndex(-1);
  cbo_instrumento->setCurrentIndex(-1);
}

entrada::Datos2929 fact2929::datos() const {
  entrada::Datos2929 d;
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
  d.importe = txt_importe_->centesimos();
  d.ptasa = txt_ptasa->centesimos();
  d.tipotasa = txt_tipotasa->valor();
  d.totcuotas = txt_totcuotas->valor();
  d.cuotacanc = txt_cuotacanc->valor();
  d.obs = txt_obs_->valor();
  d.impafor = ctn_aforado_->txt_impafor->centesimos();
  return d;
}

std::optional<entrada::Rechazo> fact2929::verificar() { return entrada::verificar_2929(oapp, datos(), ctipograbacion == "A"); }

std::vector<std::string> fact2929::registro() { return entrada::registro_2929(datos()); }

void fact2929::mostrar_registro(uint32_t recno) {
  const entrada::Datos2929 d = entrada::leer_2929(unidad.tabla(), recno);
  opg_moneda_->fijar_codigo(d.moneda);
  opg_sit_->fijar(d.situacion == '2' ? 2 : 1);
  txt_nroiden->fijar(d.nroiden);
  txt_nombre->fijar(d.nombre);
  txt_dlcalle->fijar(d.dlcalle);
  txt_dlnro->fijar(d.dlnro);
  txt_dlcp->fijar(d.dlcp);
  txt_dllocal->fijar(d.dllocal);
  txt_obs_->fijar(d.obs);
  txt_tipotasa->fijar(d.tipotasa);
  fijar_combo(cbo_prov, d.dlprov);
  fijar_combo(cbo_instrumento, std::string(1, d.instrumen));
  txt_refer_->fijar(d.refer);
  txt_vencto->fijar(d.vencto);
  txt_importe_->fijar(d.importe);
  txt_ptasa->fijar(d.ptasa);
  txt_totcuotas->fijar(d.totcuotas);
  txt_cuotacanc->fijar(d.cuotacanc);
  ctn_aforado_->txt_impafor->fijar(d.impafor);
  mostrar_cuotas(d.instrumen);
}

QWidget* fact2929::control_de(entrada::Campo c) {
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

void fact2929::al_elegir_instrumento() {
  const char letra = instrumento_elegido();
  // While modifying, the haircut follows the instrument picked; while adding only the amount typed moves it.
  if (ctipograbacion == "M")
    ctn_aforado_->txt_impafor->fijar(entrada::aforado(oapp, instrumento, letra, txt_importe_->centesimos()));
  mostrar_cuotas(letra);
}

void fact2929::al_teclear_importe() {
  ctn_aforado_->txt_impafor->fijar(
      entrada::aforado(oapp, instrumento, instrumento_elegido(), txt_importe_->centesimos()));
}

}  // namespace quelvara
