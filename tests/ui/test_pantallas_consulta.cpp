// The consultation screens of the three forms, driven as the user drives
// them: opened from the menu, read in the grid, re-sorted by the red headers,
// a record's sheet on a double click, left through "Salir".
#include <gtest/gtest.h>

#include <QAction>
#include <QHeaderView>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTableView>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QScrollBar>
#include <QTest>
#include <QCloseEvent>
#include <QWindow>

#include "apoyo/carpeta_temporal.h"
#include "apoyo/interaccion_guionada.h"
#include "apoyo/registros.h"
#include "core/app/pramel.h"
#include "core/comun/texto.h"
#include "core/datos/catalogos.h"
#include "core/datos/esquemas.h"
#include "tests/ui/apoyo_qt.h"
#include "ui/fcon2929.h"
#include "ui/fcon3055.h"
#include "ui/fcon9999.h"
#include "ui/menuppal.h"
#include "ui/varios.h"

namespace quelvara {
namespace {

using texto::latin1;

class Consulta : public testing::Test {
 protected:
  Consulta() {
    oapp.estado = tabla::Tabla::en_memoria(datos::esquema_estado());
    oapp.f3055 = tabla::Tabla::en_memoria(datos::esquema_f3055());
    oapp.f2929 = tabla::Tabla::en_memoria(datos::esquema_f2929());
    oapp.f9999 = tabla::Tabla::en_memoria(datos::esquema_f9999());
    oapp.provincias = datos::crear_provincias();
    oapp.codent = "00042";
    oapp.noment = latin1("Banco Núñez   ");
    oapp.c_reddes = "20240101";
    oapp.c_redhas = "20240331";
    principal.show();
    menu = std::make_unique<menuppal>(contexto{oapp, &principal, [] {}, nullptr}, principal.menuBar());
  }
  ~Consulta() override {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (qobject_cast<fcon*>(w)) delete w;
  }

  // A stored record from a valid batch record plus its haircut amount.
  static std::vector<std::string> guardado(prueba::Registro r, const char* impafor = "00000000005") {
    if (r.formula != datos::Formula::F9999) r.campos.push_back(impafor);
    return r.campos;
  }
  template <class Pantalla>
  Pantalla* abierta() {
    Pantalla* p = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* x = qobject_cast<Pantalla*>(w); x && x->isVisible()) p = x;
    return p;
  }
  static QString celda(fcon* p, int fila, const QString& titulo) {
    QAbstractItemModel* m = p->grilla->model();
    for (int c = 0; c < m->columnCount(); ++c)
      if (m->headerData(c, Qt::Horizontal).toString() == titulo) return m->index(fila, c).data().toString();
    return QStringLiteral("(sin la columna ") + titulo + ")";
  }
  static int columna(fcon* p, const QString& titulo) {
    QAbstractItemModel* m = p->grilla->model();
    for (int c = 0; c < m->columnCount(); ++c)
      if (m->headerData(c, Qt::Horizontal).toString() == titulo) return c;
    return -1;
  }
  static QStringList encabezados(fcon* p, QStringList* rojos = nullptr) {
    QStringList r;
    QAbstractItemModel* m = p->grilla->model();
    for (int c = 0; c < m->columnCount(); ++c) {
      r << m->headerData(c, Qt::Horizontal).toString();
      if (rojos && m->headerData(c, Qt::Horizontal, Qt::ForegroundRole).value<QColor>() == QColor(Qt::red))
        *rojos << r.back();
    }
    return r;
  }
  static void clic_en_encabezado(fcon* p, const QString& titulo) {
    QHeaderView* h = p->grilla->horizontalHeader();
    const int c = columna(p, titulo);
    ASSERT_GE(c, 0) << titulo.toStdString();
    p->grilla->scrollTo(p->grilla->model()->index(p->grilla->currentIndex().row(), c));
    QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, QPoint(h->sectionViewportPosition(c) + 5, 5));
  }
  // Chooses a bar as the user does: its pop-up opened (conditions evaluated), then the bar.
  void elegir(const QStringList& camino) {
    QAction* pad = menu->accion_de(camino.mid(0, 1));
    ASSERT_TRUE(pad && pad->menu());
    emit pad->menu()->aboutToShow();
    QAction* a = menu->accion_de(camino);
    ASSERT_TRUE(a);
    ASSERT_TRUE(a->isEnabled()) << camino.join("/").toStdString();
    a->trigger();
  }
  QStringList pads() {
    menu->actualizar();
    QStringList r;
    for (QAction* a : principal.menuBar()->actions()) r << a->text() + (a->isEnabled() ? "" : "(x)");
    return r;
  }
  QString lbl(fcon* p, const char* nombre) {
    auto* l = p->findChild<QLabel*>(nombre);
    return l ? l->text() : QStringLiteral("(sin ") + nombre + ")";
  }

  aplicacion_qt& app = prueba::app_qt();
  prueba::CarpetaTemporal dir;
  prueba::InteraccionGuionada ui;
  pramel oapp{dir.ruta(), ui};
  QMainWindow principal;
  std::unique_ptr<menuppal> menu;
};

TEST_F(Consulta, F2929MuestraLosTextosGuardadosYOrdenaPorLasColumnasEnRojo) {
  oapp.f2929->agregar(guardado(prueba::registro_2929(300).con(14, "00000123456").con(13, "20301231").con(11, "21")));
  oapp.f2929->agregar(guardado(prueba::registro_2929(200).con(13, "20291130")));
  oapp.f2929->agregar(guardado(prueba::registro_2929(100).con(13, "20310101")));
  oapp.f2929->fijar_orden("");

  elegir({"Fórm. 2929", "Consulta"});
  auto* p = abierta<fcon2929>();
  ASSERT_TRUE(p);
  EXPECT_FALSE(p->isModal());
  EXPECT_FALSE(p->windowFlags() &
               (Qt::WindowCloseButtonHint | Qt::WindowMinMaxButtonsHint | Qt::WindowSystemMenuHint));
  EXPECT_EQ(p->windowTitle(), "Consulta Fórmula 2929 - Quelvara");
  EXPECT_EQ(lbl(p, "lbl_titulo1"), "00042 Banco Núñez - Periodo de Asistencia: 01/01/2024 - 31/03/2024");
  EXPECT_EQ(p->lbl_ayuda->text(), "Click en las columnas en rojo ordena por el campo.");
  EXPECT_EQ(p->grilla->objectName(), "grdF2929");
  EXPECT_EQ(p->grilla->model()->index(0, 0).data(Qt::ToolTipRole).toString(),
            "Para seleccionar haga dobleclick en alguna columna del registro elegido");
  EXPECT_EQ(p->btn_salir1->text(), "Salir");
  EXPECT_FALSE(p->btn_salir1->autoDefault());
  QStringList rojos;
  EXPECT_EQ(encabezados(p, &rojos),
            (QStringList{"Formula",   "Nro.Ref.",   "Moneda",         "Situacion",     "Instrumento",
                         "Cuit/Cuil", "Nombre",     "Calle",          "Nro.",          "Localidad",
                         "Provincia", "CP",         "Vencimiento",    "Importe",       "Tasa",
                         "Tipo Tasa", "Tot.Cuotas", "Cuota. Cancel.", "Observaciones", "Imp.Aforado"}));
  EXPECT_EQ(rojos, (QStringList{"Nro.Ref.", "Cuit/Cuil", "Vencimiento"}));
  // A postal code of eight characters shows whole, the widest letters too ("W8118UME").
  {
    const int cp = columna(p, "CP");
    QStyleOptionViewItem o;
    o.initFrom(p->grilla);
    const QFontMetrics fm = p->grilla->fontMetrics();
    const int texto = std::max(fm.horizontalAdvance(QStringLiteral("WWWWWWWW")),
                               fm.horizontalAdvance(QStringLiteral("MMMMMMMM")));
    const int margen = 2 * (p->grilla->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, &o, p->grilla) + 1);
    EXPECT_GE(p->grilla->columnWidth(cp), texto + margen) << p->grilla->columnWidth(cp) << " " << texto;
  }

  // In the order refmonsit, each text as it is stored.
  EXPECT_EQ(oapp.f2929->orden(), "refmonsit");
  EXPECT_EQ(celda(p, 0, "Nro.Ref."), "000100");
  EXPECT_EQ(celda(p, 2, "Importe"), "00000123456");
  EXPECT_EQ(celda(p, 2, "Vencimiento"), "20301231");
  EXPECT_EQ(celda(p, 2, "Provincia"), "21");
  EXPECT_EQ(celda(p, 2, "Cuit/Cuil"), QString::fromStdString(prueba::cuit_valido(300)));
  EXPECT_EQ(celda(p, 2, "Tot.Cuotas"), "012");

  clic_en_encabezado(p, "Vencimiento");
  EXPECT_EQ(celda(p, 0, "Nro.Ref."), "000200");
  EXPECT_EQ(p->grilla->currentIndex().row(), 0);
  clic_en_encabezado(p, "Nombre");  // does nothing
  EXPECT_EQ(celda(p, 0, "Nro.Ref."), "000200");

  // Menu closed while the screen is open.
  EXPECT_EQ(pads(), (QStringList{"Fó&rm. 3055(x)", "Fór&m. 2929(x)", "Fór&m. 9999(x)", "&Fechas(x)",
                                 "&Presentación(x)", "&Guía Operativa", "&Salir(x)"}));
  QPointer<fcon2929> vivo(p);
  QTest::mouseClick(p->btn_salir1, Qt::LeftButton);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(vivo);
  EXPECT_EQ(oapp.f2929->orden(), "refmonsit");
  EXPECT_EQ(pads()[1], "Fór&m. 2929");
}

TEST_F(Consulta, F3055DaFormatoYCadaReordenamientoEmpiezaEnElPrimerRegistro) {
  // Reference, identification, maturity: each order puts another record first.
  oapp.f3055->agregar(guardado(
      prueba::registro_3055(2).con(6, "30111111118").con(20, "20350101").con(11, "99").con(21, "00000123456")));
  oapp.f3055->agregar(guardado(prueba::registro_3055(3).con(6, "20123456786").con(20, "20400101")));
  oapp.f3055->agregar(
      guardado(prueba::registro_3055(1).con(6, "27999999995").con(20, "20300101").con(18, "        ")));
  for (int i = 4; i <= 60; ++i)  // enough rows to scroll
    oapp.f3055->agregar(guardado(prueba::registro_3055(i).con(6, "33222222220").con(20, "20450101")));

  auto* p = fcon3055::abrir(oapp, &principal);
  EXPECT_EQ(p->windowTitle(), "Consulta Fórmula 3055 -  Quelvara");
  EXPECT_EQ(p->lbl_ayuda->text(), "Click en las columnas en rojo ordena por el campo.");
  QStringList rojos;
  EXPECT_EQ(encabezados(p, &rojos),
            (QStringList{"Nro. Ref.",      "Moneda",          "Situación",        "Instrumento",
                         "Cuit/Cuil/CDI",  "Nombre",          "D.L. Calle",       "D.L. Nro.",
                         "D.L. Localidad", "D.L. Provincia",  "D.L.  Cod. Pos.",  "Nro. Escritura",
                         "Folio",          "Registro",        "Local. o Pcia.",   "Folio Real",
                         "F. Constituc.",  "Per. Amortiz.",   "Vencimiento",      "Importe",
                         "Tasa",           "Tipo Tasa",       "Cant. Cuotas",     "Cuotas Canc.",
                         "Observaciones",  "Importe Aforado", "Fideicomiso padre"}));
  EXPECT_EQ(rojos, (QStringList{"Nro. Ref.", "Cuit/Cuil/CDI", "Vencimiento"}));
  EXPECT_EQ(oapp.f3055->orden(), "refmonsiti");

  // Row 1 is reference 2: unknown province, its amount; row 0 a blank constitution date.
  EXPECT_EQ(celda(p, 1, "Nro. Ref."), "000002");
  EXPECT_EQ(celda(p, 1, "D.L. Provincia"), "");
  EXPECT_EQ(celda(p, 0, "D.L. Provincia"), "SANTA FE");
  EXPECT_EQ(celda(p, 1, "Cuit/Cuil/CDI"), "30-11111111-8");
  EXPECT_EQ(celda(p, 1, "Importe"), "1.234,56");
  EXPECT_EQ(celda(p, 1, "Tasa"), "12,50");
  EXPECT_EQ(celda(p, 1, "Importe Aforado"), "0,05");
  EXPECT_EQ(celda(p, 1, "Vencimiento"), "01/01/2035");
  EXPECT_EQ(celda(p, 0, "F. Constituc."), "  /  /    ");
  EXPECT_EQ(celda(p, 1, "Cant. Cuotas"), "120");
  EXPECT_EQ(celda(p, 1, "Cuotas Canc."), "10");
  EXPECT_EQ(celda(p, 1, "Fideicomiso padre"), "00000000000");

  // Ctrl+End to the last row and back with Ctrl+Home.
  QTest::keyClick(p->grilla, Qt::Key_End, Qt::ControlModifier);
  EXPECT_EQ(p->grilla->currentIndex().row(), 59);
  QTest::keyClick(p->grilla, Qt::Key_Home, Qt::ControlModifier);
  EXPECT_EQ(p->grilla->currentIndex().row(), 0);

  // Each re-sort starts at the first record, wherever the cursor was.
  QTest::keyClick(p->grilla, Qt::Key_End, Qt::ControlModifier);
  clic_en_encabezado(p, "Vencimiento");
  EXPECT_EQ(oapp.f3055->orden(), "VTOREF");
  EXPECT_EQ(celda(p, 0, "Nro. Ref."), "000001");
  EXPECT_EQ(celda(p, 1, "Nro. Ref."), "000002");
  EXPECT_EQ(p->grilla->currentIndex().row(), 0);
  EXPECT_EQ(p->grilla->rowAt(0), 0);
  QTest::keyClick(p->grilla, Qt::Key_End, Qt::ControlModifier);
  clic_en_encabezado(p, "Nro. Ref.");
  EXPECT_EQ(oapp.f3055->orden(), "refer");
  EXPECT_EQ(celda(p, 0, "Nro. Ref."), "000001");
  EXPECT_EQ(celda(p, 2, "Nro. Ref."), "000003");
  EXPECT_EQ(p->grilla->currentIndex().row(), 0);
  EXPECT_EQ(p->grilla->rowAt(0), 0);
  clic_en_encabezado(p, "Cuit/Cuil/CDI");
  EXPECT_EQ(celda(p, 0, "Nro. Ref."), "000003");

  // "Salir": the grid, its model and the province lookup go with the screen;
  // f3055 shows all its records again to everyone, in the order last chosen.
  QPointer<QAbstractItemModel> modelo(p->grilla->model());
  QPointer<fcon3055> vivo(p);
  QTest::mouseClick(p->btn_salir1, Qt::LeftButton);
  EXPECT_FALSE(modelo);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(vivo);
  EXPECT_EQ(oapp.f3055->orden(), "idenref");
  EXPECT_EQ(oapp.f3055->recorrido().size(), 60u);
}

TEST_F(Consulta, F9999UnaFilaPorItemConLaDescripcionEntera) {
  const std::string a(250, 'a'), b = latin1("segunda línea"), c = "fin";
  oapp.f9999->agregar(prueba::registro_9999(123456, 2, b).campos);
  oapp.f9999->agregar(prueba::registro_9999(123456, 1, a).campos);
  oapp.f9999->agregar(prueba::registro_9999(123456, 3, c).campos);
  oapp.f9999->agregar(prueba::registro_9999(7, 1, "otro").con(4, "D").campos);

  elegir({"Fórm. 9999", "Consulta"});
  auto* p = abierta<fcon9999>();
  ASSERT_TRUE(p);
  EXPECT_EQ(p->windowTitle(), "Consulta Fórmula 9999 - Quelvara");
  EXPECT_EQ(lbl(p, "lbl_titulo1"), "00042 Banco Núñez - Periodo de Asistencia: 01/01/2024 - 31/03/2024");
  EXPECT_EQ(p->lbl_ayuda, nullptr);
  EXPECT_EQ(p->grilla->objectName(), "Grid1");
  EXPECT_EQ(encabezados(p), (QStringList{"Nro. Ref.", "Moneda", "Instrumento", "Importe", "Descripción"}));
  EXPECT_EQ(p->grilla->horizontalHeader()->sectionResizeMode(0), QHeaderView::Fixed);
  ASSERT_EQ(p->grilla->model()->rowCount(), 2);
  EXPECT_EQ(celda(p, 0, "Nro. Ref."), "000007");
  // Ctrl+End or a click in the description never scrolls the reference out of view.
  p->grilla->setFocus();
  QTest::keyClick(p->grilla, Qt::Key_End, Qt::ControlModifier);
  p->grilla->setCurrentIndex(p->grilla->model()->index(1, columna(p, "Descripción")));
  p->grilla->scrollTo(p->grilla->currentIndex());
  EXPECT_EQ(p->grilla->horizontalScrollBar()->value(), 0);
  EXPECT_GE(p->grilla->visualRect(p->grilla->model()->index(1, 0)).left(), 0);
  p->grilla->setCurrentIndex(p->grilla->model()->index(0, 0));
  EXPECT_EQ(celda(p, 1, "Nro. Ref."), "123456");
  EXPECT_EQ(celda(p, 1, "Importe"), "1.500,00");
  const QString entera = QString::fromLatin1(a + texto::ajustar(b, 250) + texto::ajustar(c, 250));
  EXPECT_EQ(celda(p, 1, "Descripción").toStdString(), entera.toStdString());

  // The sheet of the item: the whole description, wrapped; nothing changes.
  QString vista_desc;
  bool envuelta = false;
  prueba::registro_cajas cajas;
  cajas.otro = [&](QDialog& d) {
    if (auto* f = qobject_cast<ficha_registro*>(&d)) {
      vista_desc = f->valor("Descripción");
      auto* e = f->findChild<QPlainTextEdit*>();
      envuelta = e && e->isReadOnly() && e->lineWrapMode() != QPlainTextEdit::NoWrap;
    }
    return int(QDialog::Rejected);
  };
  const QModelIndex i = p->grilla->model()->index(1, 0);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(p));
  int dobles = 0;
  QObject::connect(p->grilla, &QTableView::doubleClicked, [&] { ++dobles; });
  const QPoint punto = p->grilla->visualRect(i).center();
  QTest::mouseClick(p->grilla->viewport(), Qt::LeftButton, {}, punto);
  QTest::mouseDClick(p->grilla->viewport(), Qt::LeftButton, {}, punto);
  EXPECT_EQ(dobles, 1);
  EXPECT_EQ(vista_desc.toStdString(), entera.toStdString());
  EXPECT_TRUE(envuelta);
  EXPECT_EQ(oapp.f9999->cantidad(), 4u);

  QTest::mouseClick(p->btn_salir1, Qt::LeftButton);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(oapp.f9999->cantidad(), 4u);
}

TEST_F(Consulta, LaFichaMuestraCadaCampoYSeCierraConEscape) {
  oapp.f3055->agregar(guardado(prueba::registro_3055(5).con(7, std::string(50, 'X'))));
  auto* p = fcon3055::abrir(oapp, &principal);
  std::map<QString, QString> vistos;
  prueba::registro_cajas cajas;
  cajas.otro = [&](QDialog& d) {
    if (auto* f = qobject_cast<ficha_registro*>(&d))
      for (const char* e : {"Fórmula", "Nro. Ref.", "Nombre", "D.L. Provincia", "Tipo de fideicomiso", "Importe"})
        vistos[QString::fromUtf8(e)] = f->valor(QString::fromUtf8(e));
    return int(QDialog::Rejected);
  };
  p->ver_fila(0);
  EXPECT_EQ(vistos["Fórmula"], "3055");
  EXPECT_EQ(vistos["Nro. Ref."], "000005");
  EXPECT_EQ(vistos["Nombre"], QString(50, 'X'));
  EXPECT_EQ(vistos["D.L. Provincia"], "21 SANTA FE");
  EXPECT_EQ(vistos["Importe"], "0,07");

  // Shown for real: Escape closes it, and so does its button.
  for (bool con_boton : {false, true}) {
    ficha_registro f(QStringLiteral("x"), consulta::ficha(datos::Formula::F3055, *oapp.f3055, 1, nullptr), p);
    f.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
    if (con_boton) QTest::mouseClick(f.findChild<QPushButton*>("btn_cerrar"), Qt::LeftButton);
    else QTest::keyClick(&f, Qt::Key_Escape);
    EXPECT_FALSE(f.isVisible()) << con_boton;
  }
}

TEST_F(Consulta, SinRegistrosLaConsultaNoSeOfrece) {
  const std::pair<QString, std::unique_ptr<tabla::Tabla>*> formas[] = {
      {"Fórm. 3055", &oapp.f3055}, {"Fórm. 2929", &oapp.f2929}, {"Fórm. 9999", &oapp.f9999}};
  for (const auto& [pad, tabla] : formas) {
    QMenu* m = menu->accion_de({pad})->menu();
    emit m->aboutToShow();
    EXPECT_FALSE(menu->accion_de({pad, "Consulta"})->isEnabled()) << pad.toStdString();
    (*tabla)->agregar({"x"});
    emit m->aboutToShow();
    EXPECT_TRUE(menu->accion_de({pad, "Consulta"})->isEnabled()) << pad.toStdString();
  }
}

TEST_F(Consulta, ElMarcoNoLaCierraPeroElCierreDeLaAplicacionSi) {
  oapp.f2929->agregar(guardado(prueba::registro_2929(1)));
  auto* p = fcon2929::abrir(oapp, &principal);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(p));
  QCloseEvent desde_el_marco;  // reaches the screen as the window manager's close does
  QCoreApplication::sendEvent(p->windowHandle(), &desde_el_marco);
  EXPECT_TRUE(p->isVisible());
  QTest::keyClick(p->grilla, Qt::Key_Escape);  // Escape does not leave it either
  EXPECT_TRUE(p->isVisible());
  QPointer<fcon2929> vivo(p);
  EXPECT_TRUE(cerrar_pantalla(p));  // as the application's clean-up closes every screen
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(vivo);
}

}  // namespace
}  // namespace quelvara
