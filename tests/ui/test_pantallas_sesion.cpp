// The access screen, the period screen and the date box, driven as a user
// would, with a scripted user answering the messages.
#include <gtest/gtest.h>

#include <QApplication>
#include <QSignalSpy>
#include <QTest>

#include "apoyo/carpeta_temporal.h"
#include "apoyo/interaccion_guionada.h"
#include "core/app/pramel.h"
#include "core/comun/texto.h"
#include "core/cripto/cifrado.h"
#include "core/datos/esquemas.h"
#include "tests/ui/apoyo_qt.h"
#include "ui/fclave.h"
#include "ui/ffechas.h"
#include "ui/teclado.h"
#include "ui/txt_fecha8.h"

namespace quelvara {
namespace {

class Pantallas : public testing::Test {
 protected:
  Pantallas() {
    prueba::app_qt();
    oapp.estado = tabla::Tabla::en_memoria(datos::esquema_estado());
    oapp.clavecifrado = "asdfghjk";
  }
  void registrar(const std::string& clave, const std::string& desde = "", const std::string& hasta = "") {
    oapp.estado->agregar({*cripto::cifrar(clave, oapp.clavecifrado), "00042", "BANCO DEL OESTE", desde, hasta});
  }
  std::string campo(const char* nombre) {
    return std::string(texto::recortar(oapp.estado->valor(1, oapp.estado->estructura().posicion(nombre))));
  }
  // Typed key by key, accented letters included.
  static void escribir(QLineEdit* caja, const QString& t) {
    caja->setFocus();
    caja->selectAll();
    for (QChar c : t) QTest::sendKeyEvent(QTest::Click, caja, Qt::Key_unknown, QString(c), Qt::NoModifier);
  }

  prueba::CarpetaTemporal dir;
  prueba::InteraccionGuionada ui;
  pramel oapp{dir.ruta(), ui};
};

TEST_F(Pantallas, FclavePrimeraVezRegistraLoTecleado) {
  fclave f(oapp);
  ASSERT_TRUE(f.abierta());
  EXPECT_EQ(f.windowTitle(), "Acceso al sistema");
  EXPECT_FALSE(f.windowFlags() & Qt::WindowCloseButtonHint);
  EXPECT_TRUE(f.txt_codent->isEnabled());
  EXPECT_TRUE(f.txt_noment->isEnabled());
  EXPECT_FALSE(f.txt_rclave->isHidden());
  EXPECT_EQ(f.txt_codent->text(), "0");
  EXPECT_EQ(f.txt_clave->echoMode(), QLineEdit::Password);
  EXPECT_EQ(f.txt_clave->maxLength(), 6);
  EXPECT_EQ(f.cb_salir->toolTip(), QString::fromUtf8("Finaliza la aplicación"));
  f.show();

  // Code 0 is asked for first.
  QTest::mouseClick(f.cb_aceptar, Qt::LeftButton);
  EXPECT_EQ(ui.mensajes(), std::vector<std::string>{"Debe ingresar el Código de Entidad"});
  EXPECT_EQ(f.focusWidget(), f.txt_codent);
  EXPECT_TRUE(f.isVisible());

  escribir(f.txt_codent, "1.2-3");
  EXPECT_EQ(f.txt_codent->text(), "123");  // digits only
  escribir(f.txt_noment, QString::fromUtf8("  banco señor "));
  EXPECT_EQ(f.txt_noment->text(), QString::fromUtf8("  BANCO SEÑOR "));  // upper case as typed
  escribir(f.txt_clave, "abc1234");
  EXPECT_EQ(f.txt_clave->text(), "abc123");  // at most 6 characters
  escribir(f.txt_rclave, "abc124");
  QTest::mouseClick(f.cb_aceptar, Qt::LeftButton);
  EXPECT_EQ(ui.mensajes().back(), "El valor ingresado no coincide con la clave de acceso");
  EXPECT_EQ(f.focusWidget(), f.txt_rclave);
  EXPECT_EQ(oapp.estado->cantidad(), 0u);

  escribir(f.txt_rclave, "abc123");
  QTest::mouseClick(f.cb_aceptar, Qt::LeftButton);
  EXPECT_FALSE(f.isVisible());
  EXPECT_EQ(f.result(), QDialog::Accepted);
  EXPECT_FALSE(oapp.lsalir);
  ASSERT_EQ(oapp.estado->cantidad(), 1u);
  EXPECT_EQ(campo("codent"), "00123");
  EXPECT_EQ(texto::utf8(campo("noment")), "BANCO SEÑOR");
  EXPECT_EQ(cripto::descifrar(campo("clave"), oapp.clavecifrado), "abc123");
}

TEST_F(Pantallas, FclaveElCodigoTecleadoReemplazaAlCeroInicial) {
  // Typed as a user would, without clearing the box first: the initial 0 must
  // not eat a digit of a 5-digit code, nor stay after a typed one.
  fclave f(oapp);
  f.show();
  QApplication::setActiveWindow(&f);
  QTest::qWait(20);
  ASSERT_EQ(f.focusWidget(), f.txt_codent);
  QTest::keyClicks(f.txt_codent, "12345");
  EXPECT_EQ(f.txt_codent->text(), "12345");

  for (int x : {2, f.txt_codent->width() - 2}) {  // a click before or after the 0
    f.txt_codent->setText("0");
    f.txt_noment->setFocus();
    QTest::mouseClick(f.txt_codent, Qt::LeftButton, Qt::NoModifier, QPoint(x, f.txt_codent->height() / 2));
    QTest::qWait(20);
    QTest::keyClicks(f.txt_codent, "123");
    EXPECT_EQ(f.txt_codent->text(), "123") << x;
  }
}

TEST_F(Pantallas, FclaveSegundaVezMuestraLaEntidadYTerminaAlTercerError) {
  registrar("Clave1");
  fclave f(oapp);
  ASSERT_TRUE(f.abierta());
  EXPECT_FALSE(f.txt_codent->isEnabled());
  EXPECT_FALSE(f.txt_noment->isEnabled());
  EXPECT_TRUE(f.txt_rclave->isHidden());
  EXPECT_EQ(f.txt_codent->text(), "42");
  EXPECT_EQ(f.txt_noment->text(), "BANCO DEL OESTE");
  f.show();
  QTest::keyClick(&f, Qt::Key_Escape);  // Escape does not close it
  EXPECT_TRUE(f.isVisible());
  for (const char* c : {"clave1", "CLAVE1", "otra"}) {
    escribir(f.txt_clave, c);
    QTest::mouseClick(f.cb_aceptar, Qt::LeftButton);
  }
  EXPECT_FALSE(f.isVisible());
  EXPECT_TRUE(oapp.lsalir);
  EXPECT_EQ(ui.mensajes().back(), "Clave inválida, denegado el acceso al sistema");
}

TEST_F(Pantallas, FclaveSalirTerminaYSinCifradoNoSeMuestra) {
  registrar("Clave1");
  {
    fclave f(oapp);
    f.show();
    QTest::mouseClick(f.cb_salir, Qt::LeftButton);
    EXPECT_FALSE(f.isVisible());
    EXPECT_EQ(f.result(), QDialog::Rejected);
    EXPECT_TRUE(oapp.lsalir);
  }
  oapp.lsalir = false;
  oapp.clavecifrado.clear();
  respondedor = [](QDialog&) {
    ADD_FAILURE() << "la pantalla no debe abrirse";
    return 0;
  };
  fclave::mostrar(oapp, nullptr);
  respondedor = nullptr;
  EXPECT_TRUE(oapp.lsalir);
  EXPECT_EQ(ui.mensajes().back(), "Problema de instalación de biblioteca de encriptado.");
}

TEST_F(Pantallas, FfechasMuestraElPeriodoYSalirNoCambiaNada) {
  registrar("a", "20240105", "20240131");
  ffechas f(oapp, false);
  EXPECT_EQ(f.windowTitle(), "Ingreso de Fechas");
  EXPECT_EQ(f.txt_reddes->displayText(), "05/01/2024");
  EXPECT_EQ(f.txt_redhas->displayText(), "31/01/2024");
  EXPECT_EQ(f.cb_salir->toolTip(), QString::fromUtf8("Vuelve al menú"));
  f.show();
  escribir(f.txt_redhas, "01012024");
  QTest::mouseClick(f.cb_salir, Qt::LeftButton);
  EXPECT_FALSE(f.isVisible());
  EXPECT_FALSE(f.resultado());
  EXPECT_EQ(campo("redhas"), "20240131");
  EXPECT_TRUE(ui.mensajes().empty()) << prueba::mostrados(ui.mensajes());
}

TEST_F(Pantallas, FfechasAceptaElMismoDiaYRechazaElAnterior) {
  registrar("a");
  ffechas f(oapp, false);
  EXPECT_TRUE(f.txt_reddes->vacia());
  f.show();
  QTest::mouseClick(f.btn_aceptar, Qt::LeftButton);
  EXPECT_EQ(ui.mensajes().back(), "Debe ingresar Fecha desde");
  EXPECT_EQ(f.focusWidget(), f.txt_reddes);
  escribir(f.txt_reddes, "05012024");
  QTest::mouseClick(f.btn_aceptar, Qt::LeftButton);
  EXPECT_EQ(ui.mensajes().back(), "Debe ingresar Fecha hasta");
  EXPECT_EQ(f.focusWidget(), f.txt_redhas);
  escribir(f.txt_redhas, "04012024");
  QTest::mouseClick(f.btn_aceptar, Qt::LeftButton);
  EXPECT_EQ(ui.mensajes().back(), "Fecha hasta menor a Fecha desde");
  EXPECT_TRUE(f.isVisible());
  escribir(f.txt_redhas, "05012024");
  QTest::mouseClick(f.btn_aceptar, Qt::LeftButton);
  EXPECT_FALSE(f.isVisible());
  EXPECT_TRUE(f.resultado());
  EXPECT_EQ(campo("reddes"), "20240105");
  EXPECT_EQ(campo("redhas"), "20240105");
  EXPECT_EQ(oapp.c_redhas, "20240105");
}

TEST_F(Pantallas, FfechasConParametroBlanqueaAlAbrir) {
  registrar("a", "20240105", "20240131");
  ffechas f(oapp, true);
  EXPECT_TRUE(f.txt_reddes->vacia());
  EXPECT_TRUE(f.txt_redhas->vacia());
  EXPECT_EQ(campo("reddes"), "");  // blank already, before any button
  EXPECT_EQ(campo("redhas"), "");
}

// Enter moves from box to box and presses the button it reaches; nothing is
// asked on the way.
TEST_F(Pantallas, EnterRecorreLasCajasDeAccesoYPresionaAceptar) {
  fclave f(oapp);
  f.show();
  QApplication::setActiveWindow(&f);
  QTest::qWait(20);
  const std::pair<QLineEdit*, const char*> pasos[] = {
      {f.txt_codent, "123"}, {f.txt_noment, "banco del sur"}, {f.txt_clave, "abc"}, {f.txt_rclave, "abc"}};
  for (const auto& [caja, texto] : pasos) {
    ASSERT_EQ(QApplication::focusWidget(), caja) << texto;
    QTest::keyClicks(QApplication::focusWidget(), texto);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_TRUE(ui.mensajes().empty()) << texto << prueba::mostrados(ui.mensajes());
  }
  EXPECT_EQ(f.txt_clave->displayText(), "***");  // one "*" per character
  ASSERT_EQ(QApplication::focusWidget(), f.cb_aceptar);
  QTest::keyClick(f.cb_aceptar, Qt::Key_Enter, Qt::KeypadModifier);
  EXPECT_FALSE(f.isVisible());
  EXPECT_EQ(campo("codent"), "00123");
}

TEST_F(Pantallas, EnterEnElPeriodoYUnaFechaMalEscritaNoSeDeja) {
  registrar("a");
  {
    ffechas f(oapp, false);
    f.show();
    QApplication::setActiveWindow(&f);
    QTest::qWait(20);
    for (txt_fecha8* caja : {f.txt_reddes, f.txt_redhas}) {
      ASSERT_EQ(QApplication::focusWidget(), caja);
      QTest::keyClicks(caja, "5/1/2024");
      QTest::keyClick(caja, Qt::Key_Return);
    }
    ASSERT_EQ(QApplication::focusWidget(), f.btn_aceptar);
    QTest::keyClick(f.btn_aceptar, Qt::Key_Return);
    EXPECT_FALSE(f.isVisible());
    EXPECT_TRUE(f.resultado());
    EXPECT_EQ(campo("redhas"), "20240105");
    EXPECT_TRUE(ui.mensajes().empty()) << prueba::mostrados(ui.mensajes());
  }
  // Neither Tab, Enter nor a click on "Aceptar" leaves a half-typed or
  // impossible date; the box says why; "Salir" still closes the screen.
  for (const char* tecleado : {"31/0", "30/02/2024"}) {
    ffechas f(oapp, false);
    f.show();
    QApplication::setActiveWindow(&f);
    QTest::qWait(20);
    QTest::keyClicks(f.txt_reddes, tecleado);
    QTest::keyClick(f.txt_reddes, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), f.txt_reddes) << tecleado;
    QTest::keyClick(f.txt_reddes, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), f.txt_reddes) << tecleado;
    QTest::mouseClick(f.txt_redhas, Qt::LeftButton);
    EXPECT_EQ(QApplication::focusWidget(), f.txt_reddes) << tecleado;
    QTest::mouseClick(f.btn_aceptar, Qt::LeftButton);
    EXPECT_TRUE(f.isVisible()) << tecleado;
    EXPECT_TRUE(ui.mensajes().empty())
        << tecleado << prueba::mostrados(ui.mensajes());  // no message box: the reason is beside the box
    EXPECT_FALSE(f.txt_reddes->motivo().isEmpty()) << tecleado;
    QTest::mouseClick(f.cb_salir, Qt::LeftButton);
    EXPECT_FALSE(f.isVisible()) << tecleado;
    EXPECT_FALSE(f.resultado());
  }
}

TEST_F(Pantallas, LasVentanasCabenEnSuTitulo) {
  registrar("a");
  fclave c(oapp);
  c.show();
  const QFontMetrics fm(c.txt_noment->font());
  EXPECT_GE(c.txt_noment->width(), fm.horizontalAdvance(QString(50, QLatin1Char('M'))));
  ffechas f(oapp, false);
  centrar(f);
  f.show();
  EXPECT_GE(f.width(), ancho_para_titulo(f));
  EXPECT_GT(ancho_para_titulo(f), QFontMetrics(f.font()).horizontalAdvance(f.windowTitle()));
  // A disabled box is painted with the text colour of an enabled one.
  EXPECT_EQ(c.txt_noment->palette().color(QPalette::Disabled, QPalette::Text),
            c.txt_noment->palette().color(QPalette::Active, QPalette::Text));
}

TEST(Fecha8, TecleoConSeparadoresYFechasQueNoSeDejan) {
  prueba::app_qt();
  // aaaammdd nullptr: the box holds a half-typed or impossible date and
  // refuses to be left, saying why.
  struct Caso {
    const char *tecleado, *mostrado, *aaaammdd, *motivo;
  };
  const Caso casos[] = {
      {"05012024", "05/01/2024", "20240105", ""},
      {"5/1/2024", "05/01/2024", "20240105", ""},
      {"05/01/2024", "05/01/2024", "20240105", ""},
      {"1/2/2024", "01/02/2024", "20240201", ""},  // the month 2 completes itself
      {"31.12.2024", "31/12/2024", "20241231", ""},
      {"29022024", "29/02/2024", "20240229", ""},
      {"4", "04/  /    ", nullptr, "Fecha incompleta: complete día, mes y año (DD/MM/AAAA)."},
      {"31/0", "31/0 /    ", nullptr, "Fecha incompleta: complete día, mes y año (DD/MM/AAAA)."},
      {"//", "  /  /    ", "", ""},  // separators alone leave it empty
      {"29022023", "29/02/2023", nullptr, "Fecha inválida: el 29/02/2023 no existe."},
      {"30/02/2024", "30/02/2024", nullptr, "Fecha inválida: el 30/02/2024 no existe."},
      {"3102", "31/02/    ", nullptr, "Fecha inválida: el mes 02 no tiene día 31."},
      {"35", "35/  /    ", nullptr, "Fecha inválida: no existe el día 35."},
      {"0113", "01/13/    ", nullptr, "Fecha inválida: no existe el mes 13."},
  };
  for (const Caso& c : casos) {
    txt_fecha8 caja;
    caja.show();
    caja.setFocus();
    caja.setCursorPosition(0);
    QTest::keyClicks(&caja, c.tecleado);
    EXPECT_EQ(caja.displayText().toStdString(), c.mostrado) << c.tecleado;
    if (c.aaaammdd) {
      EXPECT_EQ(caja.aaaammdd(), c.aaaammdd) << c.tecleado;
      EXPECT_TRUE(caja.admite_salida()) << c.tecleado;
      EXPECT_TRUE(caja.motivo().isEmpty()) << c.tecleado;
    } else {
      EXPECT_FALSE(caja.vacia()) << c.tecleado;
      EXPECT_FALSE(fecha_valida(caja.aaaammdd())) << c.tecleado;
      EXPECT_FALSE(caja.admite_salida()) << c.tecleado;
      EXPECT_EQ(caja.motivo().toStdString(), c.motivo) << c.tecleado;
    }
  }
  // Backspace and Delete as in any masked box; a good date clears the reason.
  txt_fecha8 caja;
  caja.show();
  caja.setFocus();
  caja.setCursorPosition(0);
  QTest::keyClicks(&caja, "31122024");
  QTest::keyClick(&caja, Qt::Key_Backspace);
  EXPECT_EQ(caja.displayText(), "31/12/202 ");
  EXPECT_FALSE(caja.admite_salida());
  QTest::keyClick(&caja, Qt::Key_5);
  EXPECT_EQ(caja.aaaammdd(), "20251231");
  EXPECT_TRUE(caja.motivo().isEmpty());
  caja.setCursorPosition(0);
  QTest::keyClick(&caja, Qt::Key_Delete);
  EXPECT_EQ(caja.displayText(), " 1/12/2025");
  QTest::keyClick(&caja, Qt::Key_2);
  EXPECT_EQ(caja.aaaammdd(), "20251221");

  caja.fijar("20230229");
  EXPECT_TRUE(caja.vacia());
  caja.fijar("20231231");
  EXPECT_EQ(caja.displayText(), "31/12/2023");
  EXPECT_EQ(caja.maxLength(), 10);
}

TEST(Fecha8, SeleccionaTodoAlRecibirElFoco) {
  prueba::app_qt();
  QWidget w;
  auto* a = new QLineEdit(&w);
  auto* caja = new txt_fecha8(&w);
  caja->move(0, 40);
  caja->fijar("20240105");
  w.show();
  QApplication::setActiveWindow(&w);
  a->setFocus();
  QTest::keyClick(a, Qt::Key_Tab);
  QTest::qWait(20);
  EXPECT_EQ(caja->selectedText(), "05/01/2024");
}

}  // namespace
}  // namespace quelvara
