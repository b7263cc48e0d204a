#include "ui/fact3055n.h"

#include <QGridLayout>

#include "core/app/pramel.h"
#include "core/comun/texto.h"
#include "core/datos/catalogos.h"
#include "core/listados/formato.h"

namespace quelvara {

namespace {

QString q(std::string_view latin1) {
  return QString::fromLatin1(latin1.data(), static_cast<qsizetype>(latin1.size()));
}

std::vector<modelo_tabla::Columna> columnas_3055(const pramel& oapp) {
  using listados::Formato;
  const tabla::Tabla& t = *oapp.f3055;
  const tabla::Tabla* provincias = oapp.provincias.get();
  auto como = [](Formato f) { return [f](std::string_view v) { return q(listados::formatear(v, f)); }; };
  auto cuit = [](std::string_view v) {
    const std::string c = texto::ajustar(v, 11);
    return q(c.substr(0, 2) + "-" + c.substr(2, 8) + "-" + c.substr(10, 1));
  };
  auto provincia = [provincias](std::string_view v) {
    return q(texto::recortar_der(datos::nombre_provincia(*provincias, v)));
  };
  struct Col {
    const char* campo;
    const char* titulo;  // UTF-8
    std::function<QString(std::string_view)> formato;
  };
  const Col cols[] = {
      {"refer", "Nro. Ref.", como(Formato::Numero)},
      {"moneda", "Moneda", nullptr},
      {"situacion", "Situación", nullptr},
      {"instrumen", "Instrumento", nullptr},
      {"nroiden", "Cuit/Cuil/CDI", cuit},
      {"nombre", "Nombre", nullptr},
      {"dlcalle", "D.L. Calle", nullptr},
      {"dlnro", "D.L. Nro.", nullptr},
      {"dllocal", "D.L. Localidad", nullptr},
      {"dlprov", "D. L. Provincia", provincia},
      {"dlcp", "D.L. Cod. Pos.", nullptr},
      {"nroinst", "Nro. Escritura", nullptr},
      {"foliopat", "Folio", nullptr},
      {"registro", "Registro", nullptr},
      {"locpcia", "Localidad o Provincia", nullptr},
      {"folioreal", "Folio Real", nullptr},
      {"feconst", "F. Constitución", como(Formato::Fecha)},
      {"peramort", "P. Amortizac.", nullptr},
      {"vencto", "Vencimiento", como(Formato::Fecha)},
      {"importe", "Importe", como(Formato::Importe)},
      {"ptasa", "Tasa", como(Formato::Importe)},
      {"tipotasa", "Tipo de Tasa", nullptr},
      {"totcuotas", "Cant. Cuotas", como(Formato::Numero)},
      {"cuotacanc", "Cuotas Canc.", como(Formato::Numero)},
      {"obs", "Observaciones", nullptr},
      {"impafor", "Importe Aforado", como(Formato::Importe)},
      {"id_ff", "Id_ff", nullptr},
  };
  std::vector<modelo_tabla::Columna> r;
  for (const auto& c : cols) r.push_back(modelo_tabla::columna(t, c.campo, QString::fromUtf8(c.titulo), c.formato));
  return r;
}

template <class T>
T* nombrado(T* w, const char* nombre) {
  w->setObjectName(QString::fromLatin1(nombre));
  return w;
}

}  // namespace

fact3055::fact3055(pramel& o, QWidget* parent) : fact(o, "3055", *o.f3055, false, columnas_3055(o), parent) {
  setAttribute(Qt::WA_AlwaysShowToolTips);
  txt_refer1 = nombrado(txt_refer_, "txt_refer1");
  txt_importe1 = nombrado(txt_importe_, "txt_importe1");
  txt_obs1 = nombrado(txt_obs_, "txt_obs1");
  ctn_aforado1 = nombrado(ctn_aforado_, "ctn_aforado1");
  txt_nroinst = nombrado(new txt_c10(zona), "txt_nroinst");
  txt_foliopat = nombrado(new txt_c10(zona), "txt_foliopat");
  txt_registro = nombrado(new txt_c10(zona), "txt_registro");
  txt_locpcia1 = nombrado(new txt_locpcia(zona), "txt_locpcia1");
  txt_folioreal = nombrado(new txt_c10(zona), "txt_folioreal");
  txt_feconst = nombrado(new txt_fecha8(zona), "txt_feconst");
  txt_peramort = nombrado(new txt_c10(zona), "txt_peramort");

  poner(grilla, 5, 0, QStringLiteral("Tipo de Instrumento:"), cbo_instrumento, 5);
  poner(grilla, 6, 0, QString::fromUtf8("N° Referencia:"), txt_refer1);
  poner(grilla, 7, 0, QString::fromUtf8("N° Escritura:"), txt_nroinst);
  poner(grilla, 7, 2, QStringLiteral("Folio:"), txt_foliopat);
  poner(grilla, 7, 4, QStringLiteral("Registro:"), txt_registro);
  poner(grilla, 8, 0, QStringLiteral("Localidad o Prov.:"), txt_locpcia1);
  poner(grilla, 8, 2, QString::fromUtf8("Folio Real o Matrícula:"), txt_folioreal);
  poner(grilla, 9, 0, QString::fromUtf8("Fecha de Constitución:"), txt_feconst);
  poner(grilla, 9, 2, QString::fromUtf8("Amortización:"), txt_peramort);
  poner(grilla, 9, 4, QStringLiteral("Fecha de Vencimiento:"), txt_vencto);
  poner(grilla, 10, 0, QStringLiteral("Importe:"), txt_importe1);
  poner(grilla, 10, 2, QStringLiteral("Tasa:"), txt_ptasa);
  poner(grilla, 10, 4, QStringLiteral("Tipo de Tasa:"), txt_tipotasa);
  poner(grilla, 11, 0, QStringLiteral("Cant. de Cuotas:"), txt_totcuotas);
  poner(grilla, 11, 2, QStringLiteral("Cuotas Canceladas:"), txt_cuotacanc);
  poner(grilla, 11, 4, QStringLiteral("Observaciones:"), txt_obs1);
  grilla->addWidget(ctn_aforado1, 12, 4, 1, 2, Qt::AlignLeft);

  Gridf3055 = buscador->grid;
  Gridf3055->setObjectName(QStringLiteral("Gridf3055"));
  Gridf3055->setToolTip(QStringLiteral("Para seleccionar haga dobleclick en el registro"));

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
             txt_refer1,
             txt_nroinst,
             txt_foliopat,
             txt_registro,
             txt_locpcia1,
             txt_folioreal,
             txt_feconst,
             txt_peramort,
             txt_vencto,
             txt_importe1,
             txt_ptasa,
             txt_tipotasa,
             txt_totcuotas,
             txt_cuotacanc,
             txt_obs1,
             btn_agregar,
             btn_eliminar,
             btn_modificar,
             btn_grabar,
             btn_cancelar,
             btn_buscar,
             btn_salir_});

  connect(cbo_instrumento, &QComboBox::activated, this, [this] { habilitar_campos(instrumento_elegido()); });

  habilitar(false);
}

void fact3055n::abrir(pramel& oapp, QWidget* parent) {
  fact3055 f(oapp, parent);
  fact::ejecutar(f);
}

std::vector<QWidget*> fact3055::conjunto_completo() const {
  return {cbo_instrumento, txt_refer1,    txt_nroinst,   txt_foliopat, txt_registro, txt_locpcia1,
          txt_folioreal,   txt_feconst,   txt_peramort,  txt_vencto,   txt_importe1, txt_ptasa,
          txt_tipotasa,    txt_totcuotas, txt_cuotacanc, txt_obs1,     ctn_aforado1, txt_nombre,
          txt_dlcalle,     txt_dlnro,     txt_dlcp,      txt_dllocal,  cbo_prov,     lbl_domicilio};
}

std::vector<QWidget*> fact3055::conjunto_e() const {
  return {cbo_instrumento, txt_refer1, txt_nombre, txt_dlcalle,  txt_dlnro,   txt_dlcp,
          txt_dllocal,     cbo_prov,   txt_vencto, txt_importe1, ctn_aforado1};
}

void fact3055::mostrar_lista(const std::vector<QWidget*>& v, bool visible) {
  for (QWidget* c : v) mostrar({c}, visible);
}

void fact3055::habilitar(bool edicion) {
  if (!edicion) mostrar_lista(conjunto_completo(), false);
  opg_sit_->hide();
  mostrar({txt_nroiden}, true);
  txt_nroiden->setEnabled(true);
  opg_moneda_->setEnabled(true);
  if (edicion) {
    mostrar({cbo_instrumento}, true);
    for (QWidget* w : std::initializer_list<QWidget*>{cbo_instrumento, txt_refer1, txt_nombre}) w->setEnabled(true);
  }
  botones(!edicion, false, edicion);
  opg_moneda_->opt_pesos->setFocus();
}

void fact3055::habilitar_campos(char instrumen) {
  // Only the instrument list (which keeps the focus) stays before the set of the letter is shown.
  for (QWidget* w : conjunto_completo())
    if (w != cbo_instrumento) mostrar({w}, false);
  const std::vector<QWidget*> conjunto = instrumen == 'E' ? conjunto_e() : conjunto_completo();
  mostrar_lista(conjunto, true);
  for (QWidget* w : conjunto) w->setEnabled(true);
  solo_lectura(txt_vencto, false);
  opg_moneda_->setEnabled(true);
  txt_nroiden->setEnabled(true);
}

void fact3055::limpiar_pantalla() {
  limpiar_comunes();
  txt_feconst->fijar("");
  for (QLineEdit* t : std::initializer_list<QLineEdit*>{txt_nroinst, txt_foliopat, txt_registro, txt_locpcia1,
                                                        txt_folioreal, txt_peramort})
    t->clear();
  txt_id_ff.clear();
  comboff.clear();
}

entrada::Datos3055 fact3055::datos() const {
  entrada::Datos3055 d;
  leer_comunes(d);
  d.nroinst = txt_nroinst->valor();
  d.foliopat = txt_foliopat->valor();
  d.registro = txt_registro->valor();
  d.locpcia = txt_locpcia1->valor();
  d.folioreal = txt_folioreal->valor();
  d.feconst = txt_feconst->aaaammdd();
  d.peramort = txt_peramort->valor();
  d.id_ff = txt_id_ff;
  d.tipo_ff = comboff;
  return d;
}

std::optional<entrada::Rechazo> fact3055::verificar() {
  return entrada::verificar_3055(oapp, datos(), ctipograbacion == 'A');
}

std::vector<std::string> fact3055::registro() { return entrada::registro_3055(datos()); }

void fact3055::mostrar_registro(uint32_t recno) {
  // mover_a_fact3055
  const entrada::Datos3055 d = entrada::leer_3055(unidad.tabla(), recno);
  fijar_comunes(d);
  txt_nroinst->fijar(d.nroinst);
  txt_foliopat->fijar(d.foliopat);
  txt_registro->fijar(d.registro);
  txt_locpcia1->fijar(d.locpcia);
  txt_folioreal->fijar(d.folioreal);
  txt_peramort->fijar(d.peramort);
  txt_feconst->fijar(d.feconst);
  txt_id_ff = d.id_ff;
  comboff = d.tipo_ff;

  mostrar_lista(conjunto_completo(), false);
  if (d.instrumen == 'E') {
    // hab_busqueda: name and reference stay hidden, the address without its heading.
    const std::vector<QWidget*> e = {cbo_instrumento, txt_dlcalle, txt_dlnro,    txt_dlcp,    txt_dllocal,
                                     cbo_prov,        txt_vencto,  txt_importe1, ctn_aforado1};
    mostrar_lista(e, true);
    for (QWidget* w : e) w->setEnabled(false);
    solo_lectura(txt_vencto, true);
  } else {
    mostrar_lista(conjunto_completo(), true);
    for (QWidget* w : conjunto_completo()) w->setEnabled(false);
  }
  txt_nroiden->setEnabled(false);
  opg_moneda_->setEnabled(true);
}

QWidget* fact3055::control_de(entrada::Campo c) {
  using entrada::Campo;
  switch (c) {
    case Campo::nroinst: return txt_nroinst;
    case Campo::foliopat: return txt_foliopat;
    case Campo::registro: return txt_registro;
    case Campo::locpcia: return txt_locpcia1;
    case Campo::folioreal: return txt_folioreal;
    case Campo::feconst: return txt_feconst;
    case Campo::peramort: return txt_peramort;
    default: return fact::control_de(c);
  }
}

}  // namespace quelvara
