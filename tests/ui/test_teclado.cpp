// The keyboard habits that every screen gets without code of its own, shown on
// a screen built the plain Qt way (buttons that a dialog makes default ones).
#include <gtest/gtest.h>

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QInputDialog>
#include <QTest>
#include <QVBoxLayout>
#include <QWindow>

#include "tests/ui/apoyo_qt.h"
#include "ui/teclado.h"
#include "ui/txt_fecha8.h"
#include "ui/varios.h"

namespace quelvara {
namespace {

struct Pantalla : QDialog {
  QLineEdit* nombre = new QLineEdit(this);
  QComboBox* lista = new QComboBox(this);
  txt_fecha8* fecha = new txt_fecha8(this);
  QPushButton* grabar = new QPushButton(QStringLiteral("Grabar"), this);
  btn_salir* salir = new btn_salir(QString::fromUtf8("Vuelve al menú"), this);

  explicit Pantalla(bool con_salir = true) {
    setWindowTitle(QString::fromUtf8("Fórmula 3055 - Actualización"));
    auto* l = new QVBoxLayout(this);
    lista->addItems({"Pesos", QString::fromUtf8("Dólares")});
    for (QWidget* w : std::initializer_list<QWidget*>{nombre, lista, fecha, grabar, salir}) l->addWidget(w);
    grabar->setDefault(true);  // a screen that forgot the rule
    if (!con_salir) {
      delete salir;
      salir = nullptr;
    }
  }
};

void mostrar(QWidget& w) {
  w.show();
  QApplication::setActiveWindow(&w);
  QTest::qWait(20);
}

TEST(Teclado, EnterPasaDeCajaEnCajaYPresionaElBotonEnfocado) {
  prueba::app_qt();
  Pantalla p;
  QSignalSpy grabado(p.grabar, &QPushButton::clicked);
  mostrar(p);
  p.nombre->setFocus();
  QTest::keyClicks(p.nombre, "ACME");
  QTest::keyClick(p.nombre, Qt::Key_Return);
  EXPECT_EQ(QApplication::focusWidget(), p.lista);
  EXPECT_EQ(grabado.count(), 0);  // the default button did not take the Enter
  QTest::keyClick(p.lista, Qt::Key_Enter, Qt::KeypadModifier);
  EXPECT_EQ(QApplication::focusWidget(), p.fecha);
  QTest::keyClick(p.fecha, Qt::Key_Return);  // an empty date may be left
  EXPECT_EQ(QApplication::focusWidget(), p.grabar);
  EXPECT_EQ(grabado.count(), 0);
  QTest::keyClick(p.grabar, Qt::Key_Return);
  EXPECT_EQ(grabado.count(), 1);
  EXPECT_TRUE(p.isVisible());
}

// Qt's own dialogs (print, page set-up, input...) keep their Enter: it
// means "done" there, as in the file dialogs.
TEST(Teclado, LosDialogosDeQtConservanSuEnter) {
  prueba::app_qt();
  QInputDialog d;
  d.setLabelText(QStringLiteral("Copias:"));
  mostrar(d);
  auto* caja = d.findChild<QLineEdit*>();
  ASSERT_TRUE(caja);
  caja->setFocus();
  QTest::keyClick(caja, Qt::Key_Return);
  EXPECT_EQ(d.result(), QDialog::Accepted);
  EXPECT_FALSE(d.isVisible());
}

TEST(Teclado, EscapeSoloCierraLoQueNoTieneBotonSalir) {
  prueba::app_qt();
  for (bool con_salir : {true, false}) {
    Pantalla p(con_salir);
    mostrar(p);
    p.nombre->setFocus();
    QTest::keyClick(p.nombre, Qt::Key_Escape);
    EXPECT_EQ(p.isVisible(), con_salir) << con_salir;
    // The window manager's close button.
    p.show();
    QCloseEvent cierre;  // what the window system hands the window
    QCoreApplication::sendEvent(p.windowHandle(), &cierre);
    EXPECT_EQ(p.isVisible(), con_salir) << con_salir;
  }
}

// A half-typed date keeps the focus on every screen; only "Salir" can be
// clicked, and it closes the screen.
// The main window under a screen is not taken for that screen: closing it
// from outside still reaches it.
TEST(Teclado, LaVentanaDeAbajoNoSeConfundeConSuPantalla) {
  prueba::app_qt();
  QWidget principal;
  auto* p = new Pantalla;
  p->setParent(&principal, Qt::Dialog);
  principal.show();
  mostrar(*p);
  QCloseEvent cierre;
  QCoreApplication::sendEvent(principal.windowHandle(), &cierre);
  EXPECT_FALSE(principal.isVisible());
}

TEST(Teclado, LaFechaMalEscritaRetieneElFocoSalvoParaSalir) {
  prueba::app_qt();
  Pantalla p;
  QSignalSpy grabado(p.grabar, &QPushButton::clicked);
  mostrar(p);
  p.fecha->setFocus();
  p.fecha->setCursorPosition(0);
  QTest::keyClicks(p.fecha, "31/0");
  for (QWidget* destino : std::initializer_list<QWidget*>{p.nombre, p.lista, p.grabar}) {
    QTest::mouseClick(destino, Qt::LeftButton);
    EXPECT_EQ(QApplication::focusWidget(), p.fecha) << destino->metaObject()->className();
  }
  QTest::keyClick(p.fecha, Qt::Key_Backtab);
  EXPECT_EQ(QApplication::focusWidget(), p.fecha);
  EXPECT_EQ(grabado.count(), 0);
  // A button marked as discarding what is typed ("Cancelar") is let through.
  auto* cancelar = new QPushButton(QStringLiteral("Cancelar"), &p);
  cancelar->setProperty(propiedad_sin_validar, true);
  cancelar->show();
  QSignalSpy cancelado(cancelar, &QPushButton::clicked);
  QTest::mouseClick(cancelar, Qt::LeftButton);
  EXPECT_EQ(cancelado.count(), 1);
  p.fecha->setFocus();
  QTest::mouseClick(p.salir, Qt::LeftButton);
  EXPECT_FALSE(p.isVisible());
}

TEST(Teclado, UnaVentanaNoEsMasAngostaQueSuTitulo) {
  prueba::app_qt();
  QWidget w;
  w.setWindowTitle(QString::fromUtf8("Validación de la fórmula 9999 - Otros Activos"));
  auto* l = new QVBoxLayout(&w);
  l->addWidget(new QLineEdit(&w));
  w.adjustSize();
  w.show();
  EXPECT_GE(w.width(), ancho_para_titulo(w));
  w.setWindowTitle(w.windowTitle() + QString::fromUtf8(" y algo más largo todavía"));
  EXPECT_GE(w.width(), ancho_para_titulo(w));  // also when the caption changes on screen
}

}  // namespace
}  // namespace quelvara
