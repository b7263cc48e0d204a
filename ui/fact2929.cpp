#include "ui/fact2929.h"

#include <QGridLayout>

#include "core/app/pramel.h"

namespace quelvara {

namespace {

std::vector<modelo_tabla::Columna> columnas_2929(const tabla::Tabla& t) {
  // Every field as stored, in the table's order.
  static const char* const kTitulos[][2] = {
      {"formula", "Formula"},     {"refer", "Nro.Ref."},        {"moneda", "Moneda"},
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

}  // namespace

fact2929::fact2929(pramel& o, QWidget* parent) : fact(o, "2929", *o.f2929, true, columnas_2929(*o.f2929), parent) {
  lbl_documentos = new QLabel(QStringLiteral(" DOCUMENTOS "), zona);
  QFont negrita = lbl_documentos->font();
  negrita.setBold(true);
  lbl_documentos->setFont(negrita);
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

  orden_tab({opg_moneda_->opt_pesos,
             opg_moneda_->opcion2,
             txt_nroiden,
             txt_nombre,
             txt_dlcalle,
             txt_dlnro,
             txt_dlcp,
             txt_dllocal,
             cbo_prov,
             cbo_instrumento,
             txt_refer_,
             txt_vencto,
             txt_importe_,
             txt_ptasa,
             txt_tipotasa,
             txt_totcuotas,
             txt_cuotacanc,
             txt_obs_,
             btn_agregar,
             btn_eliminar,
             btn_modificar,
             btn_grabar,
             btn_cancelar,
             btn_buscar,
             btn_salir_});

  connect(cbo_instrumento, &QComboBox::activated, this, &fact2929::al_elegir_instrumento);

  mostrar_cuotas(' ');  // shown at opening
  habilitar(false);
}

void fact2929::abrir(pramel& oapp, QWidget* parent) {
  fact2929 f(oapp, parent);
  fact::ejecutar(f);
}

void fact2929::mostrar_cuotas(char instrumen) {
  mostrar({txt_ptasa, txt_tipotasa, txt_totcuotas, txt_cuotacanc, txt_obs_}, entrada::con_cuotas_2929(instrumen));
}

void fact2929::habilitar(bool edicion) {
  for (QLineEdit* t : std::initializer_list<QLineEdit*>{txt_nombre, txt_dlcalle, txt_dlnro, txt_dlcp, txt_dllocal,
                                                        txt_refer_, txt_vencto, txt_importe_, txt_ptasa, txt_tipotasa,
                                                        txt_totcuotas, txt_cuotacanc, txt_obs_})
    solo_lectura(t, !edicion);
  cbo_prov->setEnabled(edicion);
  cbo_instrumento->setEnabled(edicion);
  txt_nroiden->setEnabled(true);
  opg_moneda_->setEnabled(true);
  botones(!edicion, false, edicion);
  ctn_aforado_->show();
  opg_moneda_->opt_pesos->setFocus();
}

void fact2929::limpiar_pantalla() {
  limpiar_comunes();
  txt_dlnro->setText(QStringLiteral(" "));
}

entrada::Datos2929 fact2929::datos() const {
  entrada::Datos2929 d;
  leer_comunes(d);
  return d;
}

std::optional<entrada::Rechazo> fact2929::verificar() {
  return entrada::verificar_2929(oapp, datos(), ctipograbacion == 'A');
}

std::vector<std::string> fact2929::registro() { return entrada::registro_2929(datos()); }

void fact2929::mostrar_registro(uint32_t recno) {
  const entrada::Datos2929 d = entrada::leer_2929(unidad.tabla(), recno);
  fijar_comunes(d);
  mostrar_cuotas(d.instrumen);
}

void fact2929::al_elegir_instrumento() { mostrar_cuotas(instrumento_elegido()); }

}  // namespace quelvara
