// The validation error list screen, driven offscreen.
#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <fstream>
#include <sstream>

#include "apoyo/instalacion.h"
#include "core/comun/texto.h"
#include "ui/ferrores.h"
#include "ui/modelo_tabla.h"
#include "ui/reporte.h"
#include "ui/varios.h"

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
  errores({{10, 5, "diez"}, {9, 0, "nueve"}, {1, 12, "uno-doce"}, {1, 5, "uno-cinco-a"}, {11, 2, "once"},
           {1, 5, "uno-cinco-b"}, {1, 2, "uno-dos"}});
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
  for (auto& f : filas) f.resize(4);  // rows written by hand: nothing beside berror explains them
  std::vector<std::vector<std::string>> esperadas = {
      {"9999", "1", "2", "uno-dos"},  {"9999", "1", "5", "uno-cinco-a"}, {"9999", "1", "5", "uno-cinco-b"},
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
  std::string orden = "pdftotext -layout '" + pdf.string() + "' -";
  std::string s;
  if (FILE* p = popen(orden.c_str(), "r")) {
    char b[4096];
    size_t n;
    while ((n = fread(b, 1, sizeof b, p)) > 0) s.append(b, n);
    pclose(p);
  }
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
