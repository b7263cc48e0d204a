// The field controls and the screen heading, typed into key by key.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include "apoyo/carpeta_temporal.h"
#include "apoyo/interaccion_guionada.h"
#include "core/app/pramel.h"
#include "tests/ui/apoyo_qt.h"
#include "ui/controles.h"
#include "ui/encabezado.h"

namespace quelvara {
namespace {

// Focus into the box (which selects its content), then the keys one by one
// ('\b' is Backspace).
void teclear(QLineEdit* caja, const QString& t) {
  caja->clearFocus();
  caja->setFocus();
  QApplication::processEvents();  // the selection on entry
  for (QChar c : t) {
    if (c == QLatin1Char('\b')) QTest::keyClick(caja, Qt::Key_Backspace);
    else QTest::sendKeyEvent(QTest::Click, caja, Qt::Key_unknown, QString(c), Qt::NoModifier);
  }
}

class Controles : public testing::Test {
 protected:
  Controles() {
    auto* l = new QVBoxLayout(&ventana);
    l->addWidget(importe);
    l->addWidget(tasa);
    l->addWidget(cuit);
    l->addWidget(refer);
    l->addWidget(cuotas);
    l->addWidget(obs);
    l->addWidget(aforado);
    l->addWidget(otro);
    ventana.show();
    QApplication::setActiveWindow(&ventana);
  }
  struct ConApp {
    ConApp() { prueba::app_qt(); }
  } app_;
  QWidget ventana;
  txt_importe* importe = new txt_importe(&ventana);
  txt_tasa* tasa = new txt_tasa(&ventana);
  txt_cuit* cuit = new txt_cuit(&ventana);
  txt_refer* refer = new txt_refer(&ventana);
  txt_cuotas* cuotas = new txt_cuotas(&ventana);
  txt_obs* obs = new txt_obs(&ventana);
  ctn_aforado* aforado = new ctn_aforado(&ventana);
  txt_c10* otro = new txt_c10(&ventana);
};

TEST_F(Controles, ImportesEnCentesimosExactos) {
  struct Caso {
    txt_decimal* caja;
    QString tecleado;
    long long centesimos;
    QString mostrado;  // after leaving the box
  };
  const Caso casos[] = {
      {importe, "1234,56", 123456, "1.234,56"},
      {importe, "1.234,56", 123456, "1.234,56"},
      {importe, "0,29", 29, "0,29"},  // never 28.999... hundredths
      {importe, "1,1", 110, "1,10"},
      {importe, "999999999,99", 99999999999, "999.999.999,99"},
      {importe, "9999999999", 99999999900, "999.999.999,00"},  // the tenth whole digit refused
      {importe, "1,234", 123, "1,23"},                         // a third decimal refused
      {importe, "12a,3", 1230, "12,30"},                       // letters refused
      {importe, "1234.56", 123456, "1.234,56"},                // a point before two digits: decimals
      {importe, "1.5", 150, "1,50"},
      {importe, "1.234", 123400, "1.234,00"},  // before three: thousands
      {importe, "1.234.567,8", 123456780, "1.234.567,80"},
      {importe, "12,3.4", 1234, "12,34"},  // no point among the decimals
      {importe, "1,2,3", 123, "1,23"},     // one comma
      {importe, "\b", 0, "0,00"},          // emptied
      {tasa, "12,5", 1250, "12,50"},
      {tasa, "1234", 12300, "123,00"},
  };
  for (const Caso& c : casos) {
    teclear(c.caja, c.tecleado);
    EXPECT_EQ(c.caja->centesimos(), c.centesimos) << c.tecleado.toStdString();
    otro->setFocus();
    EXPECT_EQ(c.caja->text(), c.mostrado) << c.tecleado.toStdString();
  }
}

TEST_F(Controles, LaTeclaDecimalDelTecladoNumericoDaLaComa) {
  teclear(importe, "12");
  QTest::keyClick(importe, Qt::Key_Period, Qt::KeypadModifier);
  QTest::keyClick(importe, Qt::Key_5, Qt::KeypadModifier);
  EXPECT_EQ(importe->text(), "12,5");
  EXPECT_EQ(importe->centesimos(), 1250);
}

TEST_F(Controles, ElPrimerTecladoReemplazaLoQueHabia) {
  importe->fijar(777);
  teclear(importe, "5");
  EXPECT_EQ(importe->centesimos(), 500);
  refer->fijar(4321);
  teclear(refer, "9");
  EXPECT_EQ(refer->valor(), 9);
  obs->fijar("VIEJO");
  teclear(obs, "n");
  EXPECT_EQ(obs->valor(), "N");
  // A click into the box selects it all too, wherever it lands.
  otro->setFocus();
  cuit->fijar("20123456786");
  QTest::mouseClick(cuit, Qt::LeftButton, Qt::NoModifier, QPoint(cuit->width() / 2, cuit->height() / 2));
  QTest::keyClicks(cuit, "3");
  EXPECT_EQ(cuit->valor(), "3");
}

TEST_F(Controles, CuitSinGuionesEnSuValor) {
  teclear(cuit, "20123456786");
  EXPECT_EQ(cuit->displayText(), "20-12345678-6");
  EXPECT_EQ(cuit->valor(), "20123456786");
  teclear(cuit, "2x0");  // a letter in a digit position is refused
  EXPECT_EQ(cuit->valor(), "20");
  cuit->fijar("30712345671");
  EXPECT_EQ(cuit->displayText(), "30-71234567-1");
  EXPECT_EQ(cuit->valor(), "30712345671");
  cuit->fijar("           ");
  EXPECT_TRUE(cuit->vacio());
}

// A click anywhere in the CUIT box, empty or not, and the digits typed then
// fill it from its first position.
TEST_F(Controles, CuitTecleadoTrasUnClic) {
  for (const char* antes : {"", "30712345671"}) {
    cuit->fijar(antes);
    otro->setFocus();
    QApplication::processEvents();
    // As when the click activates the window: the box has the focus just
    // before the click reaches it.
    cuit->setFocus(Qt::ActiveWindowFocusReason);
    QApplication::processEvents();
    QTest::mouseClick(cuit, Qt::LeftButton, Qt::NoModifier, QPoint(cuit->width() / 2, cuit->height() / 2));
    QApplication::processEvents();
    for (QChar c : QStringLiteral("20123456786"))
      QTest::sendKeyEvent(QTest::Click, cuit, Qt::Key_unknown, QString(c), Qt::NoModifier);
    EXPECT_EQ(cuit->valor(), "20123456786") << "antes: " << antes;
  }
}

TEST_F(Controles, EnterosDentroDeSusCifras) {
  teclear(refer, "1234567");
  EXPECT_EQ(refer->valor(), 12345);  // five digits until widened
  refer->ampliar(6);
  teclear(refer, "1234567");
  EXPECT_EQ(refer->valor(), 123456);
  teclear(cuotas, "0036");
  EXPECT_EQ(cuotas->valor(), 3);  // three digits: "003"
  otro->setFocus();
  EXPECT_EQ(cuotas->text(), "3");
  teclear(cuotas, "\b");
  otro->setFocus();
  EXPECT_EQ(cuotas->text(), "0");
}

TEST_F(Controles, TextosEnMayusculasLatin1) {
  teclear(obs, QString::fromUtf8("señor ñandú y más texto largo"));
  EXPECT_EQ(obs->text(), QString::fromUtf8("SEÑOR ÑANDÚ Y MÁS TE"));  // 20 characters
  EXPECT_EQ(obs->valor(), std::string("SE\xD1OR \xD1"
                                      "AND\xDA"
                                      " Y M\xC1S TE"));
  teclear(otro, QString::fromUtf8("a€b"));  // no ISO 8859-1 code for the euro sign
  EXPECT_EQ(otro->valor(), "AB");
}

// A paste from another program may bring tabs and line breaks: the box shows
// them as blanks, and a line break stored would split the record's line in a
// backup. They become blanks; the rest of the paste is kept.
TEST_F(Controles, PegarTabuladoresYSaltosDejaBlancos) {
  txt_texto nombre(50, true, &ventana);
  for (QLineEdit* caja : std::initializer_list<QLineEdit*>{obs, &nombre}) {
    caja->clear();
    caja->setFocus();
    QGuiApplication::clipboard()->setText(QStringLiteral("ab\tc\nxyz\r\x01"));
    caja->paste();
    EXPECT_EQ(caja->text(), QStringLiteral("AB C XYZ  ")) << caja->metaObject()->className();
  }
  EXPECT_EQ(nombre.valor(), "AB C XYZ  ");
}

TEST_F(Controles, LaCajaDelAforadoNoTomaElFoco) {
  cuotas->setFocus();
  for (int i = 0; i < 12; ++i) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_NE(QApplication::focusWidget(), aforado->txt_impafor);
  }
  QTest::mouseClick(aforado->txt_impafor, Qt::LeftButton);
  EXPECT_NE(QApplication::focusWidget(), aforado->txt_impafor);
  EXPECT_TRUE(aforado->txt_impafor->isReadOnly());
  EXPECT_EQ(aforado->title(), "Reservado para el Orvanto");
}

TEST_F(Controles, OpcionesDeMonedaYSituacion) {
  opg_moneda m;
  opg_sit s;
  EXPECT_EQ(m.valor(), 1);
  EXPECT_EQ(m.codigo(), 'P');
  EXPECT_EQ(m.opt_pesos->text(), "Pesos");
  m.fijar_codigo('D');
  EXPECT_EQ(m.valor(), 2);
  EXPECT_EQ(m.nombre(), QString::fromUtf8("Dólares"));
  EXPECT_EQ(s.codigo(), '1');
  s.fijar(2);
  EXPECT_EQ(s.codigo(), '2');
  EXPECT_EQ(s.opcion2->text(), QString::fromUtf8("Situación 2"));
}

TEST(Encabezado, EntidadYPeriodo) {
  prueba::app_qt();
  prueba::CarpetaTemporal dir;
  prueba::InteraccionGuionada ui;
  pramel oapp(dir.ruta(), ui);
  oapp.codent = "00042";
  oapp.noment = "BANCO DEL OESTE     ";
  oapp.c_reddes = "20260101";
  oapp.c_redhas = "20260331";
  encabezado e(oapp);
  EXPECT_EQ(e.lbl_titulo1->text(), "00042 BANCO DEL OESTE - Periodo de Asistencia: 01/01/2026 - 31/03/2026");
  EXPECT_EQ(e.lbl_orvanto->text(), "- Orvanto -");
  EXPECT_EQ(e.lbl_desarrollo->text(), QString::fromLatin1(oapp.gerencia_desarrollo.c_str()));
  EXPECT_FALSE(e.lbl_gerencia->text().isEmpty());
}

}  // namespace
}  // namespace quelvara
