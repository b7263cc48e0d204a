// The validation error list screen, driven offscreen.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <fstream>
#include <sstream>

#include "apoyo/instalacion.h"
#include "apoyo/planilla.h"
#include "core/comun/texto.h"
#include "core/carga/detalle.h"
#include "core/planilla/libro.h"
#include "ui/ferrores.h"
#include "ui/flinea_lote.h"
#include "ui/modelo_tabla.h"
#include "ui/reporte.h"
#include "ui/varios.h"
#include "tests/ui/apoyo_qt.h"

using namespace quelvara;
using texto::latin1;

namespace {

// Created once and never destroyed: tearing a QApplication down among the
// program's static destructors crashes in Qt's own clean-up.
QApplication& aplicacion_qt() {
  static int argc = 1;
  static char nombre[] = "test_ferrores";
  static char* argv[] = {nombre, nullptr};
  static QApplication* app = new QApplication(argc, argv);
  return *app;
}

struct Pantalla : ::testing::Test {
  prueba::Instalacion inst;
  pramel& oapp = *inst.oapp;

  Pantalla() {
    aplicacion_qt();
    std::filesystem::copy(std::filesystem::path(QV_DIR_FUENTES) / "reports", inst.dir / "reports");
    oapp.codent = "00042";
    oapp.noment = "Banco Prueba";
    // As an existing berror is opened: without an order; the screen sets its own.
    oapp.berror->fijar_orden("");
  }
  ~Pantalla() override { reporte::fijar_presentador(nullptr); }

  // Appends error rows (record, field, message) of one form, in this order.
  void errores(const std::vector<std::tuple<int, int, std::string>>& filas, const std::string& formula = "9999") {
    for (auto& [reg, campo, msj] : filas)
      oapp.berror->agregar({formula, std::to_string(reg), std::to_string(campo), msj});
  }

  static std::vector<std::string> fila(const QAbstractItemModel& m, int r) {
    std::vector<std::string> v;
    for (int c = 0; c < m.columnCount(); ++c) v.push_back(m.index(r, c).data().toString().toStdString());
    return v;
  }
};

}  // namespace

TEST_F(Pantalla, TituloColumnasYOrdenDeLasFilas) {
  errores({{10, 5, "diez"},
           {9, 0, "nueve"},
           {1, 12, "uno-doce"},
           {1, 5, "uno-cinco-a"},
           {11, 2, "once"},
           {1, 5, "uno-cinco-b"},
           {1, 2, "uno-dos"}});
  ferrores f(oapp, "9999");
  EXPECT_EQ(f.windowTitle(), QString::fromUtf8("Errores de la fórmula 9999"));
  EXPECT_EQ(f.cformula, "9999");
  Qt::WindowFlags fl = f.windowFlags();
  for (Qt::WindowType w : {Qt::WindowSystemMenuHint, Qt::WindowCloseButtonHint, Qt::WindowMinimizeButtonHint,
                           Qt::WindowMaximizeButtonHint})
    EXPECT_FALSE(fl.testFlag(w)) << w;
  EXPECT_TRUE(f.isModal());

  auto* grid = f.findChild<QTableView*>("grdBerror");
  ASSERT_TRUE(grid);
  auto* m = grid->model();
  // The list's own four columns, then the explanation of each row.
  ASSERT_EQ(m->columnCount(), 8);
  QStringList cab;
  for (int c = 0; c < 8; ++c) cab << m->headerData(c, Qt::Horizontal).toString();
  EXPECT_EQ(cab, (QStringList{QString::fromUtf8("Fórmula"), "Registro", "Campo", "Mensaje de error",
                              "Nombre del campo", "Columnas", "Texto encontrado", "Forma esperada"}));
  EXPECT_FALSE(grid->verticalHeader()->isVisible());

  std::vector<std::vector<std::string>> filas;
  for (int r = 0; r < m->rowCount(); ++r) filas.push_back(fila(*m, r));
  for (auto& una : filas) una.resize(4);  // rows written by hand: nothing beside berror explains them
  std::vector<std::vector<std::string>> esperadas = {
      {"9999", "1", "2", "uno-dos"},   {"9999", "1", "5", "uno-cinco-a"}, {"9999", "1", "5", "uno-cinco-b"},
      {"9999", "1", "12", "uno-doce"}, {"9999", "9", "0", "nueve"},       {"9999", "10", "5", "diez"},
      {"9999", "11", "2", "once"}};
  EXPECT_EQ(filas, esperadas);
  EXPECT_EQ(grid->currentIndex().row(), 0);
}

// One row: selected and current; nothing can edit or delete it.
TEST_F(Pantalla, UnaFilaSeleccionadaYSoloLectura) {
  errores({{3, 7, latin1("Provincia inválida.   Nro. Ref. 000123")}}, "3055");
  ferrores f(oapp, "3055");
  f.show();
  auto* grid = f.grdBerror;
  auto* m = grid->model();
  ASSERT_EQ(m->rowCount(), 1);
  EXPECT_EQ(m->index(0, 3).data().toString(), QString::fromUtf8("Provincia inválida.   Nro. Ref. 000123"));
  EXPECT_TRUE(grid->selectionModel()->isRowSelected(0, QModelIndex()));
  EXPECT_EQ(grid->currentIndex().row(), 0);

  EXPECT_EQ(grid->editTriggers(), QAbstractItemView::NoEditTriggers);
  for (int c = 0; c < 4; ++c) {
    QModelIndex i = m->index(0, c);
    EXPECT_FALSE(m->flags(i).testFlag(Qt::ItemIsEditable)) << c;
    EXPECT_FALSE(m->setData(i, "x"));
    grid->edit(i);
    EXPECT_TRUE(grid->findChildren<QLineEdit*>().isEmpty()) << "se abrió un editor en la columna " << c;
  }
  grid->setFocus();
  QTest::keyClick(grid, Qt::Key_Delete);
  QTest::keyClick(grid, Qt::Key_F2);
  QTest::keyClicks(grid, "zz");
  EXPECT_TRUE(grid->findChildren<QLineEdit*>().isEmpty());
  EXPECT_FALSE(m->removeRows(0, 1));
  EXPECT_EQ(m->rowCount(), 1);
  EXPECT_EQ(oapp.berror->cantidad(), 1u);
  EXPECT_FALSE(oapp.berror->borrado(1));
  EXPECT_EQ(std::string(texto::recortar(oapp.berror->valor(1, 3))), latin1("Provincia inválida.   Nro. Ref. 000123"));
}

// Escape and the window's close are refused; "Salir" closes the modal screen.
TEST_F(Pantalla, SoloSalirCierra) {
  errores({{1, 2, "uno"}});
  bool probado = false;
  QTimer::singleShot(0, [&] {
    auto* f = qobject_cast<ferrores*>(QApplication::activeModalWidget());
    ASSERT_TRUE(f);
    QTest::keyClick(f, Qt::Key_Escape);
    f->close();
    EXPECT_TRUE(f->isVisible());
    auto* salir = f->findChild<btn_salir*>();
    ASSERT_TRUE(salir);
    EXPECT_EQ(salir->text(), "Salir");
    EXPECT_EQ(salir->toolTip(), QString::fromUtf8("Vuelve al menú"));
    probado = true;
    salir->click();
  });
  QTimer guardia;  // never hang the suite if the screen does not close
  guardia.setSingleShot(true);
  QObject::connect(&guardia, &QTimer::timeout, [] {
    if (auto* w = QApplication::activeModalWidget()) qobject_cast<QDialog*>(w)->done(0);
  });
  guardia.start(5000);
  ferrores::mostrar(oapp, "9999", nullptr);
  EXPECT_TRUE(guardia.isActive()) << "la pantalla no se cerró con Salir";
  EXPECT_TRUE(probado);
}

// "Imprimir" runs the error list report over berror in the grid's order; the
// screen stays open afterwards.
TEST_F(Pantalla, ImprimirListaLasFilasEnElOrdenDeLaGrilla) {
  errores({{10, 1, "diez"}, {9, 1, "nueve"}, {1, 12, "uno-doce"}, {1, 2, "uno-dos"}, {11, 2, "once"}}, "3055");
  auto pdf = inst.dir / "vista.pdf";
  int vistas = 0;
  reporte::fijar_presentador([&](const listados::Plan& p, QWidget*) {
    ++vistas;
    reporte::guardar_pdf(p, QString::fromStdString(pdf.string()));
  });
  ferrores f(oapp, "3055");
  f.show();
  QTest::mouseClick(f.btn_imprimir, Qt::LeftButton);
  EXPECT_EQ(vistas, 1);
  EXPECT_TRUE(f.isVisible());
  const std::string s = prueba::texto_de_pdf(pdf, true);
  std::vector<size_t> pos;
  for (const char* t : {"uno-dos", "uno-doce", "nueve", "diez", "once"}) pos.push_back(s.find(t));
  EXPECT_TRUE(std::is_sorted(pos.begin(), pos.end()) && pos.back() != std::string::npos) << s;
  // The installation's period is 01/01/2026 to 31/12/2026.
  EXPECT_NE(s.find("00042 Banco Prueba - Periodo de Asistencia: 01/01/2026 - 31/12/2026"), std::string::npos) << s;
}

// A missing layout is reported to the user, and the screen goes on.
TEST_F(Pantalla, SinDisenoAvisaYSigue) {
  errores({{1, 2, "uno"}});
  std::filesystem::remove_all(inst.dir / "reports");
  int vistas = 0;
  reporte::fijar_presentador([&](const listados::Plan&, QWidget*) { ++vistas; });
  ferrores f(oapp, "9999");
  f.imprimir();
  EXPECT_EQ(vistas, 0);
  auto msj = inst.ui.de_tipo("mensaje");
  ASSERT_EQ(msj.size(), 1u);
  EXPECT_NE(msj[0].texto.find("No se encuentra el diseño de informe"), std::string::npos) << msj[0].texto;
  EXPECT_EQ(msj[0].titulo, "Error");
  EXPECT_EQ(msj[0].icono, Icono::Error);
}

namespace {

// A batch imported through the form's command, its error list left behind.
struct PantallaDeLote : Pantalla {
  std::filesystem::path archivo;
  void importar(const std::vector<std::string>& lineas) {
    archivo = inst.lote("lote.txt", lineas);
    inst.ui.al_lista_errores = [](std::string_view) {};
    inst.importar(&pramel::valida_lote3055, archivo);
    ASSERT_TRUE(oapp.berror_detalle);
  }
  static int fila_de(const QAbstractItemModel& m, const std::string& registro, const std::string& campo) {
    for (int r = 0; r < m.rowCount(); ++r)
      if (fila(m, r)[1] == registro && fila(m, r)[2] == campo) return r;
    return -1;
  }
};

// Closes the modal window that opens next, after looking at it.
void al_abrirse(std::function<void(QWidget*)> mirar) {
  QTimer::singleShot(0, [mirar] {
    QWidget* w = QApplication::activeModalWidget();
    mirar(w);
    if (w) cerrar_pantalla(w);
  });
}

}  // namespace

TEST_F(PantallaDeLote, ColumnasExplicadasYResumen) {
  importar({prueba::registro_3055(1).linea(), prueba::registro_3055(2).con(7, "").con(20, "20261301").linea(),
            prueba::registro_3055(3).con(20, "2026").linea()});
  ferrores f(oapp, "3055");
  auto* m = f.grdBerror->model();
  ASSERT_EQ(m->rowCount(), 3);
  const int r = fila_de(*m, "2", "20");
  ASSERT_GE(r, 0);
  const auto v = fila(*m, r);
  EXPECT_EQ(std::vector<std::string>(v.begin() + 4, v.end()),
            (std::vector<std::string>{"vencto", "248-255", "20261301", "8 dígitos AAAAMMDD"}));
  const auto n = fila(*m, fila_de(*m, "2", "7"));
  EXPECT_EQ(n[5], "25-74");
  EXPECT_EQ(QString::fromStdString(n[6]), QString(50, QChar(0xB7)));
  EXPECT_EQ(f.lbl_resumen->text(),
            QString::fromUtf8("Registros leídos: 3 - Registros con errores: 2 - Filas de error: 3\n"
                              "Mensajes más frecuentes: Fecha de Vencimiento errónea. (2); Nombre no informado. (1)"));
  EXPECT_TRUE(f.lbl_aviso->isHidden());
  // The window fits the screen and shows the buttons.
  f.show();
  EXPECT_LE(f.frameGeometry().width(), f.screen()->availableGeometry().width());
  EXPECT_TRUE(f.btn_exportar->isVisible());
}

TEST_F(PantallaDeLote, AvisoDeUnArchivoDe2929) {
  std::vector<std::string> l;
  for (int i = 1; i <= 4; ++i) l.push_back(prueba::registro_2929(i).linea());
  importar(l);
  ferrores f(oapp, "3055");
  f.show();
  EXPECT_TRUE(f.lbl_aviso->isVisible());
  EXPECT_TRUE(f.lbl_aviso->text().startsWith(QString::fromUtf8("El archivo parece ser de la fórmula 2929:")))
      << f.lbl_aviso->text().toStdString();
  EXPECT_TRUE(f.lbl_aviso->text().contains(
      QString::fromUtf8("Las líneas tienen 224 caracteres; la fórmula 3055 espera 319.")));
}

TEST_F(PantallaDeLote, DobleClicMuestraLaLineaConElCampoResaltado) {
  const std::string malo = prueba::registro_3055(2).con(12, "12").linea();
  importar({prueba::registro_3055(1).linea(), malo});
  ferrores f(oapp, "3055");
  f.show();
  auto* m = f.grdBerror->model();
  const int r = fila_de(*m, "2", "12");
  ASSERT_GE(r, 0);
  bool visto = false;
  al_abrirse([&](QWidget* w) {
    auto* v = qobject_cast<flinea_lote*>(w);
    ASSERT_TRUE(v);
    visto = true;
    EXPECT_TRUE(v->txt_linea->isReadOnly());
    const QStringList lineas = v->txt_linea->toPlainText().split(QLatin1Char('\n'));
    ASSERT_EQ(lineas.size(), 3);
    EXPECT_EQ(lineas[2], QString::fromLatin1(malo.c_str()));
    EXPECT_EQ(lineas[1].mid(156, 8), "78901234");  // columns 157 to 164
    EXPECT_EQ(lineas[0].mid(157, 3), "160");
    // The field's columns, highlighted on the ruler and on the line.
    std::vector<std::pair<int, int>> marcas;
    for (const auto& s : v->txt_linea->extraSelections())
      if (s.cursor.block().blockNumber() == 2)
        marcas.emplace_back(s.cursor.selectionStart() - s.cursor.block().position(),
                            s.cursor.selectionEnd() - s.cursor.block().position());
    EXPECT_EQ(marcas, (std::vector<std::pair<int, int>>{{156, 164}}));
    EXPECT_TRUE(v->lbl_campo->text().contains(QString::fromUtf8("«dlcp», columnas 157 a 164")));
  });
  const QRect celda = f.grdBerror->visualRect(m->index(r, 3));
  // The view takes a double click on the cell it saw pressed.
  QTest::mousePress(f.grdBerror->viewport(), Qt::LeftButton, {}, celda.center());
  QTest::mouseDClick(f.grdBerror->viewport(), Qt::LeftButton, {}, celda.center());
  EXPECT_TRUE(visto);
  EXPECT_TRUE(f.isVisible());
}

TEST_F(PantallaDeLote, ExportarGuardaLaListaEnCsv) {
  importar({prueba::registro_3055(1).con(7, "").linea()});
  const auto csv = inst.dir / "salida.csv";
  inst.ui.rutas.push_back(csv);
  ferrores f(oapp, "3055");
  f.show();
  QTest::mouseClick(f.btn_exportar, Qt::LeftButton);
  const std::string s = prueba::leer_archivo(csv);
  ASSERT_EQ(s.substr(0, 3), "\xEF\xBB\xBF");
  EXPECT_NE(s.find("\r\n3055;1;7;Nombre no informado.   Nro. Ref. 000001;nombre;25;74;"), std::string::npos) << s;
  ASSERT_EQ(inst.ui.de_tipo("mensaje").size(), 1u);
  EXPECT_EQ(inst.ui.de_tipo("mensaje")[0].texto, "La lista de errores se guardó en " + csv.string() + ".");
  // Cancelled: nothing written, nothing said.
  std::filesystem::remove(csv);
  inst.ui.rutas.push_back(std::nullopt);
  QTest::mouseClick(f.btn_exportar, Qt::LeftButton);
  EXPECT_FALSE(std::filesystem::exists(csv));
  EXPECT_EQ(inst.ui.de_tipo("mensaje").size(), 1u);
}

// "Exportar planilla…" (Alt+L): the rows as validar prints them, through the
// save dialog, which proposes the list's name and asks before replacing a file.
TEST_F(PantallaDeLote, ExportarPlanillaGuardaLasFilas) {
  if (!planilla::disponible()) GTEST_SKIP() << "programa sin exportación a planillas";
  importar({prueba::registro_3055(1).con(7, "").linea()});
  const auto xlsx = inst.dir / "errores.xlsx";
  std::filesystem::path elegida = xlsx;
  QString propuesto;
  int preguntas = 0;
  struct Sin {
    ~Sin() { respondedor = nullptr; }
  } sin_respondedor;  // also when an assertion leaves the test
  respondedor = [&](QDialog& d) -> int {
    if (auto* g = qobject_cast<QFileDialog*>(&d)) {
      if (elegida.empty()) return QDialog::Rejected;
      propuesto = QFileInfo(g->selectedFiles().value(0)).fileName();
      g->selectFile(QString::fromStdString(elegida.string()));
      return QDialog::Accepted;
    }
    if (qobject_cast<QMessageBox*>(&d)) {
      ++preguntas;
      elegida.clear();  // "No", and then the dialog is left
      return QMessageBox::No;
    }
    return QDialog::Rejected;
  };
  ferrores f(oapp, "3055");
  f.show();
  EXPECT_EQ(f.btn_planilla->text(), QString::fromUtf8("Exportar p&lanilla…"));
  // A hot key presses its button as a click seen on screen, a moment later.
  QTest::keyClick(f.windowHandle(), Qt::Key_L, Qt::AltModifier);
  for (int i = 0; i < 500 && inst.ui.de_tipo("mensaje").empty(); ++i) QTest::qWait(10);
  EXPECT_EQ(propuesto, QStringLiteral("errores3055.xlsx"));
  const auto h = prueba::leer_planilla(xlsx);
  ASSERT_EQ(h.size(), 1u);
  ASSERT_EQ(h[0].filas.size(), 2u);
  EXPECT_EQ(h[0].filas[1],
            (std::vector<std::string>{"s:3055", "n:1:0", "n:7:0", "s:Nombre no informado.   Nro. Ref. 000001"}));
  ASSERT_EQ(inst.ui.de_tipo("mensaje").size(), 1u);
  EXPECT_EQ(inst.ui.de_tipo("mensaje")[0].texto, "La lista de errores se guardó en " + xlsx.string() + ".");
  // The same file again: asked, told no, nothing written or said.
  const auto antes = std::filesystem::last_write_time(xlsx);
  QTest::mouseClick(f.btn_planilla, Qt::LeftButton);
  EXPECT_EQ(preguntas, 1);
  EXPECT_EQ(std::filesystem::last_write_time(xlsx), antes);
  EXPECT_EQ(inst.ui.de_tipo("mensaje").size(), 1u);
  // A folder that is not there: the reason said, nothing written.
  elegida = inst.dir / "no_existe" / "e.xlsx";
  QTest::mouseClick(f.btn_planilla, Qt::LeftButton);
  ASSERT_EQ(inst.ui.de_tipo("mensaje").size(), 2u);
  EXPECT_EQ(inst.ui.de_tipo("mensaje")[1].texto.find("No se puede escribir la planilla"), 0u);
  EXPECT_FALSE(std::filesystem::exists(inst.dir / "no_existe"));
}

TEST_F(PantallaDeLote, ImprimirConEncabezadoYCantidadPorMensaje) {
  std::vector<std::string> l;
  for (int i = 1; i <= 60; ++i) l.push_back(prueba::registro_3055(i).con(7, "").con(3, i % 2 ? "X" : "P").linea());
  importar(l);
  // The pages are formed while the report is shown: the plan reads tables
  // that live only as long as the preview.
  std::vector<listados::Pagina> paginas;
  reporte::fijar_presentador([&](const listados::Plan& p, QWidget*) {
    for (size_t n = 0; n < p.cantidad_paginas(); ++n) paginas.push_back(p.pagina(n));
  });
  ferrores f(oapp, "3055");
  f.imprimir();
  const auto lineas = [&](listados::TipoLinea tipo) {
    std::vector<listados::Linea> r;
    for (const auto& pg : paginas)
      for (const auto& ln : pg.lineas)
        if (ln.tipo == tipo) r.push_back(ln);
    return r;
  };
  const size_t m = paginas.size();
  ASSERT_GE(m, 2u);
  for (const auto& s : lineas(listados::TipoLinea::Subtitulo)) {
    const std::string t = texto::utf8(s.como_texto());
    EXPECT_NE(t.find("Lote: " + archivo.string()), std::string::npos) << t;
    EXPECT_NE(t.find("Emitido: "), std::string::npos) << t;
    EXPECT_NE(t.find("Versión 2.00"), std::string::npos) << t;
  }
  EXPECT_EQ(lineas(listados::TipoLinea::Subtitulo).size(), m);
  // Each page numbered through both parts.
  const auto pies = lineas(listados::TipoLinea::Pie);
  ASSERT_EQ(pies.size(), m);
  for (size_t p = 0; p < m; ++p)
    EXPECT_NE(texto::utf8(pies[p].como_texto()).find("Página " + std::to_string(p + 1) + " de " + std::to_string(m)),
              std::string::npos);
  // The rows carry the field's name and columns.
  const std::string fila = lineas(listados::TipoLinea::Detalle).front().como_texto();
  EXPECT_NE(fila.find("moneda"), std::string::npos) << fila;
  EXPECT_NE(fila.find(" 11"), std::string::npos) << fila;
  // The last page: the count per message, the most frequent first.
  std::vector<std::string> ultima;
  for (const auto& linea : paginas.back().lineas) ultima.push_back(texto::utf8(linea.como_texto()));
  std::string todo;
  for (const auto& x : ultima) todo += x + "\n";
  EXPECT_NE(todo.find("Cantidad de errores por mensaje"), std::string::npos) << todo;
  const size_t nombre = todo.find("Nombre no informado."), moneda = todo.find("Moneda errónea.");
  ASSERT_NE(nombre, std::string::npos) << todo;
  ASSERT_NE(moneda, std::string::npos) << todo;
  EXPECT_LT(nombre, moneda);
  EXPECT_NE(todo.find("Total de filas de error"), std::string::npos) << todo;
  EXPECT_NE(todo.find("90"), std::string::npos) << todo;
}

// The list of a presentation check: the stored record's text, no columns, no line.
TEST_F(Pantalla, ListaDeLaPresentacionSinLineaDeLote) {
  inst.ui.al_lista_errores = [](std::string_view) {};
  inst.importar(&pramel::valida_lote3055, inst.lote("bueno.txt", {prueba::registro_3055(5).linea()}));
  oapp.f3055->reemplazar(1, {{28, "00000000099"}});
  oapp.espacio_libre = [](const std::filesystem::path&) { return uint64_t{1} << 40; };
  bool vista = false;
  inst.ui.al_lista_errores = [&](std::string_view formula) {
    ferrores f(oapp, QString::fromLatin1(formula.data(), static_cast<qsizetype>(formula.size())));
    f.show();
    auto* m = f.grdBerror->model();
    ASSERT_EQ(m->rowCount(), 1);
    const auto v = fila(*m, 0);
    EXPECT_EQ(std::vector<std::string>(v.begin() + 4, v.begin() + 7),
              (std::vector<std::string>{"impafor", "", "00000000099"}));
    EXPECT_TRUE(f.lbl_resumen->text().startsWith(QString::fromUtf8("Registros leídos: 1 - ")));
    const size_t antes = inst.ui.de_tipo("mensaje").size();
    f.ver_linea(0);
    const auto msj = inst.ui.de_tipo("mensaje");
    ASSERT_EQ(msj.size(), antes + 1);
    EXPECT_EQ(msj.back().texto, "Estos errores no vienen de un archivo de lote: no hay línea que mostrar.");
    vista = true;
  };
  oapp.genera_presentacion('R');
  EXPECT_TRUE(vista);
}
