/*
 * Lists the rows of the application's error table in a modal dialog, with columns that explain
 * each row, and lets the user print the list, save it as CSV or as a spreadsheet, or see the batch
 * line behind a row. The rows come from oapp_.berror; the explanations, the warnings and the batch
 * line come from its companion berror_detalle, used only while detalle_de finds that it describes
 * the rows there now. Each action that needs the companion looks it up afresh. Without it the rows
 * are still listed, and the summary is worked out from them alone.
 */
#include "ui/ferrores.h"
#include "ui/ventana_fija.h"
#include "ui/rutas_qt.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>
#include <system_error>

#include "core/app/pramel.h"
#include "core/carga/detalle.h"
#include "core/comun/texto.h"
#include "core/datos/esquemas.h"
#include "core/planilla/planilla.h"
#include "platform/rutas.h"
#include "ui/aplicacion_qt.h"
#include "ui/flinea_lote.h"
#include "ui/modelo_tabla.h"
#include "ui/reporte.h"
#include "ui/varios.h"

namespace quelvara {

namespace {

using texto::latin1;

// Stored texts are Latin-1, and the length is passed because the view need not end in a zero byte.
QString q(std::string_view latin1) {
  return QString::fromLatin1(latin1.data(), static_cast<qsizetype>(latin1.size()));
}

// Breaks go only between lines, so an empty list gives an empty text and a single line has no
// break after it.
QString unidas(const std::vector<std::string>& lineas) {
  QStringList l;
  for (const std::string& s : lineas) l << q(s);
  return l.join(QLatin1Char('\n'));
}

// The companion of berror when it describes the rows there now.
const carga::Diagnostico* detalle_de(const pramel& oapp) {
  return oapp.berror && oapp.berror_detalle && oapp.berror_detalle->describe(*oapp.berror) ? oapp.berror_detalle.get()
                                                                                           : nullptr;
}

}  // namespace

// The application object is kept by reference and the grid reads its table while the dialog is
// open, so both have to outlast it. The widgets are made first, then filled if there is a table,
// and the window is sized last, from the column widths that the filling has set.
ferrores::ferrores(pramel& oapp, const QString& formula, QWidget* parent)
    : QDialog(parent, kVentanaFija), oapp_(oapp) {
  fijar_ventana(*this);
  setObjectName(QStringLiteral("ferrores"));
  cformula = formula;
  setWindowTitle(QString::fromUtf8("Errores de la fórmula ") + cformula);
  setModal(true);

  lbl_aviso = new QLabel(this);
  lbl_aviso->setObjectName(QStringLiteral("lbl_aviso"));
  lbl_aviso->setWordWrap(true);
  lbl_aviso->setStyleSheet(QStringLiteral("QLabel { color: #a00000; font-weight: bold; }"));
  lbl_aviso->hide();
  lbl_resumen = new QLabel(this);
  lbl_resumen->setObjectName(QStringLiteral("lbl_resumen"));
  lbl_resumen->setWordWrap(true);
  lbl_resumen->setTextInteractionFlags(Qt::TextSelectableByMouse);

  grdBerror = new QTableView(this);
  grdBerror->setObjectName(QStringLiteral("grdBerror"));
  grdBerror->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grdBerror->setSelectionBehavior(QAbstractItemView::SelectRows);
  grdBerror->setSelectionMode(QAbstractItemView::SingleSelection);
  grdBerror->verticalHeader()->hide();  // no record selector or deletion mark
  grdBerror->verticalHeader()->setDefaultSectionSize(grdBerror->fontMetrics().height() + 6);
  grdBerror->horizontalHeader()->setStretchLastSection(true);
  grdBerror->setWordWrap(false);
  grdBerror->setToolTip(QString::fromUtf8("Doble clic en una fila: muestra la línea entera del lote"));

  btn_imprimir = new QPushButton(QStringLiteral("Imprimir"), this);
  btn_imprimir->setObjectName(QStringLiteral("btn_imprimir"));
  // Push buttons in a QDialog are auto-default, so Enter could otherwise set one of them off; the
  // same goes for the other two.
  btn_imprimir->setAutoDefault(false);
  btn_exportar = new QPushButton(QStringLiteral("Exportar"), this);
  btn_exportar->setObjectName(QStringLiteral("btn_exportar"));
  btn_exportar->setAutoDefault(false);
  btn_exportar->setToolTip(QString::fromUtf8("Guarda la lista en un archivo para planilla de cálculo (CSV)"));
  // The ampersand makes Alt+L press this button.
  btn_planilla = new QPushButton(QString::fromUtf8("Exportar p&lanilla…"), this);
  btn_planilla->setObjectName(QStringLiteral("btn_planilla"));
  btn_planilla->setAutoDefault(false);
  btn_planilla->setToolTip(QString::fromUtf8("Guarda la lista como planilla de cálculo (.xlsx)"));
  cb_salir = new btn_salir(QString::fromUtf8("Vuelve al menú"), this);

  const carga::Diagnostico* detalle = detalle_de(oapp_);
  // With no table there is no model: the grid stays empty, the three output buttons are disabled
  // and the loop that adds up the column widths is skipped.
  if (oapp_.berror) {
    tabla::Tabla& b = *oapp_.berror;
    // The order is set on the application's own table, not on a copy, and before the model is made
    // over it.
    b.fijar_orden("arc");
    // The list's own columns, then the explanation of each row.
    std::vector<modelo_tabla::Columna> columnas = {
        modelo_tabla::columna(b, "archivo", QString::fromUtf8("Fórmula")),
        modelo_tabla::columna(b, "nroreg", QStringLiteral("Registro")),
        modelo_tabla::columna(b, "nrocampo", QStringLiteral("Campo")),
        modelo_tabla::columna(b, "mensaje", QStringLiteral("Mensaje de error"))};
    // Looks the companion up at each call instead of keeping the pointer in detalle. If it is
    // replaced or stops describing the rows while the dialog is open, the cells follow what is
    // there now, and without one they get an empty Detalle.
    auto explicada = [this, &b](uint32_t n) {
      const carga::Diagnostico* d = detalle_de(oapp_);
      return d ? d->detalle(b, n) : carga::Detalle{};
    };
    columnas.push_back(modelo_tabla::calculada(QStringLiteral("Nombre del campo"),
                                               [explicada](uint32_t n) { return q(explicada(n).nombre); }));
    // Shows 5 for a field that starts and ends in column 5, 5-12 for one from 5 to 12, and nothing
    // when desde is 0 or less.
    columnas.push_back(modelo_tabla::calculada(
        QStringLiteral("Columnas"),
        [explicada](uint32_t n) {
          const carga::Detalle d = explicada(n);
          if (d.desde <= 0) return QString();
          return d.desde == d.hasta ? QString::number(d.desde) : QStringLiteral("%1-%2").arg(d.desde).arg(d.hasta);
        },
        true));
    columnas.push_back(modelo_tabla::calculada(QStringLiteral("Texto encontrado"),
                                               [explicada](uint32_t n) { return q(explicada(n).hallado); }));
    columnas.push_back(modelo_tabla::calculada(QStringLiteral("Forma esperada"),
                                               [explicada](uint32_t n) { return q(explicada(n).esperado); }));
    modelo_ = new modelo_tabla(b, std::move(columnas), nullptr, this);
    grdBerror->setModel(modelo_);
    grdBerror->resizeColumnsToContents();
    // Long texts (the message, a 250-character description) are not allowed
    // to push the other columns out of sight: the tooltip holds them whole.
    const int tope = grdBerror->fontMetrics().averageCharWidth() * 60;
    // With an average character of 7 pixels the limit is 420: a column that asks for 1750 gets
    // 420, and one of 90 keeps its 90.
    for (int c = 0; c < modelo_->columnCount(); ++c)
      grdBerror->setColumnWidth(c, std::min(grdBerror->columnWidth(c), tope));
    if (modelo_->rowCount() > 0) {
      grdBerror->setCurrentIndex(modelo_->index(0, 0));
      grdBerror->selectRow(0);
    }
    // Without the run's companion the records read are unknown: only the rows are counted.
    lbl_resumen->setText(unidas(carga::lineas_resumen(detalle ? detalle->resumen : carga::resumir(b, std::nullopt))));
    // The warning label was hidden when it was made and appears only if the companion carries
    // warnings.
    if (detalle && !detalle->advertencias.empty()) {
      lbl_aviso->setText(unidas(detalle->advertencias));
      lbl_aviso->show();
    }
  } else {
    btn_imprimir->setEnabled(false);
    btn_exportar->setEnabled(false);
    btn_planilla->setEnabled(false);
  }

  auto* botones = new QHBoxLayout;
  botones->addStretch();
  botones->addWidget(btn_imprimir);
  botones->addWidget(btn_exportar);
  botones->addWidget(btn_planilla);
  botones->addWidget(cb_salir);
  botones->addStretch();
  auto* todo = new QVBoxLayout(this);
  todo->addWidget(lbl_aviso);
  todo->addWidget(lbl_resumen);
  todo->addWidget(grdBerror);
  todo->addLayout(botones);

  // As wide as the columns want, within the screen.
  int ancho = 40;
  for (int c = 0; modelo_ && c < modelo_->columnCount(); ++c) ancho += grdBerror->columnWidth(c);
  // The screen's limit is applied last and so wins over the minimum of 900. Columns adding up to
  // 1300 ask for 1340, which a screen 1280 wide cuts to 1152, nine tenths of it.
  QSize tam(std::max(900, ancho), 480);
  if (QScreen* s = screen()) tam = tam.boundedTo(s->availableGeometry().size() * 0.9);
  resize(tam);

  connect(btn_imprimir, &QPushButton::clicked, this, &ferrores::imprimir);
  connect(btn_exportar, &QPushButton::clicked, this, &ferrores::exportar);
  connect(btn_planilla, &QPushButton::clicked, this, &ferrores::exportar_planilla);
  connect(grdBerror, &QTableView::doubleClicked, this, [this](const QModelIndex& i) { ver_linea(i.row()); });
}

ferrores::~ferrores() = default;

// Builds a report of two parts, the rows themselves and a table of counts made here, each with a
// function that adjusts its layout. The companion is looked up once and its pointer is shared by
// the functions below, so it must not be replaced while the report runs.
void ferrores::imprimir() {
  if (!oapp_.berror) return;
  const carga::Diagnostico* detalle = detalle_de(oapp_);
  // The heading of the run under each page's title: where the rows come
  // from, when the report was made, and the application's version.
  std::string encabezado = latin1("Verificación para la presentación");
  // The batch file takes the place of the general wording only when the companion knows it. The
  // heading is put together in Latin-1, so the UTF-8 path and time are converted before they are
  // joined.
  if (detalle && !detalle->archivo.empty()) encabezado = "Lote: " + latin1(plataforma::texto_utf8(detalle->archivo));
  encabezado += " - Emitido: " +
                latin1(QDateTime::currentDateTime().toString(QStringLiteral("dd/MM/yyyy HH:mm")).toStdString()) +
                latin1(" - Versión ") + oapp_.version_app;
  // The text is captured by value, so each copy of the function carries its own. It replaces the
  // subtitle's parts instead of adding to them.
  auto con_encabezado = [encabezado](listados::Diseno& d) {
    d.subtitulo.partes = {listados::Plantilla::Parte{encabezado, false, false, listados::Formato::Texto}};
  };

  // The rows with the field's name and columns after the layout's own columns.
  listados::Opciones filas;
  auto explicada = [detalle](const tabla::Tabla& t, uint32_t n) {
    return detalle ? detalle->detalle(t, n) : carga::Detalle{};
  };
  // The keys nombre_campo and columnas_lote are the names that con_columnas gives to the columns
  // it adds; changing one without the other would part the column from its value.
  filas.calculados["nombre_campo"] = [explicada](const tabla::Tabla& t, uint32_t n) {
    return std::string(explicada(t, n).nombre);
  };
  filas.calculados["columnas_lote"] = [explicada](const tabla::Tabla& t, uint32_t n) {
    const carga::Detalle d = explicada(t, n);
    if (d.desde <= 0) return std::string();
    return d.desde == d.hasta ? std::to_string(d.desde) : std::to_string(d.desde) + "-" + std::to_string(d.hasta);
  };
  // Columns that do not fit are dropped from the end. If six are too wide, Columnas goes; if the
  // five left still are, Nombre goes too. At four the loop stops whatever the width.
  auto con_columnas = [con_encabezado](listados::Diseno& d) {
    con_encabezado(d);
    for (listados::Columna& c : d.columnas)
      if (texto::iguales(texto::mayusculas(c.campo), "ARCHIVO")) c.ancho = 4;  // a form code: 4 characters
    d.columnas.push_back({"nombre_campo", "Nombre", listados::Formato::Texto, 10});
    d.columnas.push_back({"columnas_lote", "Columnas", listados::Formato::Texto, 8});
    // Only while they fit across the page.
    while (d.columnas.size() > 4 && listados::ancho_columnas(d) > listados::geometria(d).columnas)
      d.columnas.pop_back();
  };

  // The last page: the count per message, the most frequent first.
  auto cuentas = tabla::Tabla::en_memoria({{tabla::C("mensaje", 100), tabla::N("cantidad", 10)}, {}});
  {
    // Without a companion the counts are worked out from the rows, and nullopt stands for the
    // unknown number of records read.
    const carga::Resumen r = detalle ? detalle->resumen : carga::resumir(*oapp_.berror, std::nullopt);
    // The block ends the batch before the report reads cuentas. Values are given in the order of
    // the table's fields, mensaje and then cantidad, with the number written as text.
    tabla::Tabla::Lote lote(*cuentas);
    for (const auto& [m, c] : r.por_mensaje) lote.agregar({m, std::to_string(c)});
    lote.confirmar();
  }
  // The tables are passed as bare pointers. cuentas is owned by this method and freed when it
  // returns, so the report has to be done with it by the time ejecutar comes back.
  reporte::ejecutar(oapp_,
                    {{"lerrores", oapp_.berror.get(), filas, con_columnas},
                     {"lerrores_resumen", cuentas.get(), {}, con_encabezado}},
                    this);
  grdBerror->setFocus();
}

// For formula 2929 the suggested name is errores2929. If no path comes back, the method ends
// without a message and nothing is written.
void ferrores::exportar() {
  if (!oapp_.berror) return;
  const auto ruta = oapp_.ui.guardar_archivo(latin1("Guardar la lista de errores"), "errores" + cformula.toStdString(),
                                             "CSV");
  if (!ruta) return;
  try {
    {
      // The inner block ends the notice before the result is announced. An exception leaves the
      // block too, so the notice is also gone before the handler shows its message.
      AvisoTemporal aviso(oapp_.ui);
      aviso.mostrar(latin1("Guardando la lista de errores."));
      // The companion goes along with the rows, or null when it does not describe them.
      carga::exportar_csv(*oapp_.berror, detalle_de(oapp_), *ruta);
    }
    oapp_.ui.mensaje(latin1("La lista de errores se guardó en ") + latin1(ruta->string()) + ".", latin1("Atención"),
                     Icono::Informacion);
  } catch (const std::system_error&) {
    oapp_.ui.mensaje(latin1("No se pudo guardar el archivo ") + latin1(ruta->string()) +
                         latin1(". Elija otra carpeta o libere espacio en el disco."),
                     "Error", Icono::Error);
  }
  grdBerror->setFocus();
}

// Availability is tested before a path is asked for, so the user does not choose a file for
// nothing. Unlike the CSV, the spreadsheet is made from the table alone, without the companion.
void ferrores::exportar_planilla() {
  if (!oapp_.berror) return;
  if (!planilla::disponible()) {
    oapp_.ui.mensaje(latin1("Esta versión del programa no exporta planillas."), "Error", Icono::Error);
    return;
  }
  // A document the user names, as a saved report: replaced only when the user agrees.
  const auto ruta = dialogo_guardar(this, QStringLiteral("Exportar planilla"), QStringLiteral("errores") + cformula,
                                    QStringLiteral("xlsx"), true);
  if (!ruta) return;
  try {
    {
      AvisoTemporal aviso(oapp_.ui);
      aviso.mostrar(latin1("Guardando la lista de errores."));
      planilla::exportar_errores(*oapp_.berror, *ruta);
    }
    // The path as the system writes it (the dialog gives "/" on Windows too).
    oapp_.ui.mensaje(latin1("La lista de errores se guardó en ") +
                         latin1(plataforma::texto_utf8(std::filesystem::path(*ruta).make_preferred())) + ".",
                     latin1("Atención"), Icono::Informacion);
  } catch (const planilla::ErrorPlanilla& e) {
    // The exception's text is shown just as it is, so it has to be worded for the user where it is
    // thrown.
    oapp_.ui.mensaje(e.what(), "Error", Icono::Error);
  }
  grdBerror->setFocus();
}

// Three numbers are in play and must not be mixed: the grid's row, the table's record behind it
// and the batch record that the error speaks of. Row 0 may be table record 7, which refers to
// batch record 42; the explanation is looked up with 7 and the line with 42.
void ferrores::ver_linea(int fila) {
  if (!modelo_ || fila < 0 || fila >= modelo_->rowCount()) return;
  const carga::Diagnostico* detalle = detalle_de(oapp_);
  const uint32_t recno = modelo_->recno(fila);
  // A negative number is raised to 0 before the cast, which would otherwise turn -1 into
  // 4294967295.
  const uint32_t nroreg = static_cast<uint32_t>(std::max(0LL, oapp_.berror->numero(recno, 1)));
  std::optional<std::string> linea;
  if (detalle) linea = detalle->linea(nroreg);
  if (!linea) {
    // The message tells two cases apart: the companion names a batch file but gives no line for
    // this record, or there is no companion or no file behind the errors.
    oapp_.ui.mensaje(detalle && !detalle->archivo.empty()
                         ? latin1("No se puede mostrar la línea: el archivo del lote ya no es el que se validó.")
                         : latin1("Estos errores no vienen de un archivo de lote: no hay línea que mostrar."),
                     latin1("Atención"), Icono::Informacion);
    return;
  }
  // detalle cannot be null here: linea is filled only through it, and an empty linea has already
  // returned.
  flinea_lote v(nroreg, *linea, detalle->detalle(*oapp_.berror, recno), datos::formulario(detalle->formula).ancho_lote,
                this);
  v.exec();
  grdBerror->setFocus();
}

// QDialog sends both Escape and the window's close request here, so with an empty body neither
// closes the dialog. A button connected to reject() would not close it either; the way out has to
// go through accept() or done().
void ferrores::reject() {}

// Taking the dialog's own middle from the target's gives the top left corner: for a target centred
// at 640,400 and a dialog of 900 by 480, whose middle is 449,239, that is 191,161. A hidden parent
// counts as none, and with no screen either the window is not moved.
void ferrores::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  // Centred on the main window, or on the screen when there is none.
  QRect marco;
  if (QWidget* p = parentWidget(); p && p->isVisible()) marco = p->window()->frameGeometry();
  else if (QScreen* s = screen()) marco = s->availableGeometry();
  if (marco.isValid()) move(marco.center() - rect().center());
}

// The dialog lives on the stack and is destroyed on return, so ejecutar_dialogo has to hold until
// the user has left it. The formula is copied into a QString, so the caller's text is not needed
// afterwards.
void ferrores::mostrar(pramel& oapp, std::string_view formula, QWidget* parent) {
  ferrores f(oapp, QString::fromLatin1(formula.data(), static_cast<qsizetype>(formula.size())), parent);
  ejecutar_dialogo(f);
}

}  // namespace quelvara
