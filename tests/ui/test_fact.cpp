// The entry screens of Forms 2929 and 3055 driven by keys and clicks, with a
// scripted user answering the messages, over an installation in a temporary
// folder (assistance period 2026-01-01 .. 2026-12-31).
#include <gtest/gtest.h>

#include <QApplication>
#include <QMainWindow>
#include <QMenuBar>
#include <QMessageBox>
#include <QScrollBar>
#include <QTest>
#include <set>

#include "apoyo/entradas.h"
#include "apoyo/instalacion.h"
#include "core/app/entrada_2929.h"
#include "core/app/entrada_3055.h"
#include "core/comun/texto.h"
#include "tests/ui/apoyo_qt.h"
#include "tests/ui/apoyo_teclado.h"
#include "ui/aplicacion_qt.h"
#include "ui/fact2929.h"
#include "ui/fcon2929.h"
#include "ui/fact3055n.h"
#include "ui/menuppal.h"

namespace quelvara {
namespace {

using prueba::Instalacion;

using prueba::elegir;
using prueba::teclear;

// The record count of a table file as its header states it, once the file
// size agrees with it.
uint32_t registros_en_archivo(const std::filesystem::path& ruta) {
  // Takes the count from the file's own bytes rather than from the open table, so a test sees what
  // was really written out. A file too short for the twelve header bytes makes `at` throw.
  const std::string b = prueba::leer_archivo(ruta);
  // The cast through unsigned char keeps a byte of 0x80 or more from being sign-extended when it
  // is widened and shifted.
  auto u = [&](size_t i) { return static_cast<uint32_t>(static_cast<unsigned char>(b.at(i))); };
  // Four bytes, lowest first: 4, 1, 0, 0 gives 4 + 1 * 256 = 260 records.
  const uint32_t n = u(4) | u(5) << 8 | u(6) << 16 | u(7) << 24;
  const uint32_t cabecera = u(8) | u(9) << 8, registro = u(10) | u(11) << 8;
  // The size must be the header, n whole records and one closing byte. A record removed from the
  // count but still taking up room in the file therefore fails here, and so does the reverse.
  EXPECT_EQ(b.size(), cabecera + static_cast<size_t>(n) * registro + 1);
  return n;
}

// ASSERT_TRUE returns from this helper alone: a hidden button is reported and not clicked, and the
// calling test goes on. Each click thus also checks that the screen is in the mode that shows the
// button.
void clic(QPushButton* b) {
  ASSERT_TRUE(b->isVisible()) << b->text().toStdString();
  QTest::mouseClick(b, Qt::LeftButton);
}

// Gives each test a fresh installation, a valid CUIT and the means to show a screen and read back
// what it stored. Screens are built inside the tests on `oapp`, so they are destroyed before the
// installation they refer to.
class Pantalla : public testing::Test {
 protected:
  Pantalla() {
    prueba::app_qt();
    oapp.codent = "00042";
    // The trailing blanks are deliberate: the heading checked in the first test must show the name
    // without them.
    oapp.noment = "BANCO DEL OESTE  ";
  }

  template <class F>
  void abrir(F& f) {
    // The window must be active before keys are sent or focus is checked, because Qt gives
    // keyboard focus to widgets of the active window. The pending events are processed so that
    // showing and activation have taken effect.
    f.show();
    QApplication::setActiveWindow(&f);
    QApplication::processEvents();
  }
  static void identificar(fact& f, const std::string& cuit) { prueba::identificar(f, cuit); }
  // A whole Form 2929 record of instrument G, typed after "Agregar".
  void tipear_2929(fact2929& f, const QString& refer, const QString& importe = "1.234,56") {
    // Needs the screen in browse mode, where "Agregar" is visible, and leaves it adding with
    // nothing saved yet. The caller scripts the answer and clicks "Grabar".
    clic(f.btn_agregar);
    prueba::tipear_2929(f, cuit, refer, importe);
  }
  // Notices only. The confirmations asked at a save are looked up with de_tipo("pregunta"), so a
  // successful save adds nothing to this list.
  std::vector<std::string> mensajes() const { return inst.ui.mensajes(); }
  // One row per live record, in file order, with the fields as stored text. Records marked deleted
  // are left out, so the size can be smaller than the table's total().
  std::vector<std::vector<std::string>> f2929() const { return Instalacion::contenido(*inst.oapp->f2929); }
  std::vector<std::vector<std::string>> f3055() const { return Instalacion::contenido(*inst.oapp->f3055); }

  // Must stay declared before `oapp`, which is bound to an object owned through it; members are
  // initialised in order of declaration.
  Instalacion inst;
  pramel& oapp = *inst.oapp;
  const std::string cuit = prueba::cuit_valido(1);
};

TEST_F(Pantalla, Alta2929TecleadaYSuAforado) {
  fact2929 f(oapp);
  abrir(f);
  EXPECT_EQ(f.windowTitle(), QString::fromUtf8("Fórmula 2929 - Actualización"));
  EXPECT_EQ(f.cabecera->lbl_titulo1->text(), "00042 BANCO DEL OESTE - Periodo de Asistencia: 01/01/2026 - 31/12/2026");
  EXPECT_TRUE(f.btn_agregar->isVisible());
  EXPECT_FALSE(f.btn_grabar->isVisible());
  tipear_2929(f, "12");
  // For this instrument the amount is divided by 1.5: 1234.56 / 1.5 = 823.04. It is stored below
  // in hundredths as eleven digits, 00000082304.
  EXPECT_EQ(f.ctn_aforado_->txt_impafor->text(), "823,04");
  // The answer has to be queued before the click, since the question is asked and answered while
  // the click is being handled.
  inst.ui.respuestas = {Respuesta::Si};
  clic(f.btn_grabar);
  EXPECT_EQ(inst.ui.de_tipo("pregunta").at(0).texto, "¿Confirma el alta?");
  EXPECT_EQ(inst.ui.de_tipo("pregunta").at(0).titulo, "");
  ASSERT_EQ(f2929().size(), 1u);
  const auto r = f2929()[0];
  EXPECT_EQ(r[1], "000012");
  EXPECT_EQ(r[5], cuit);  // the digits alone
  // The stored name is padded with blanks and is not in UTF-8, so it is trimmed and converted
  // before comparing.
  EXPECT_EQ(texto::utf8(texto::recortar_der(r[6])), "JUAN PEÑA");
  EXPECT_EQ(r[11], "C1043AAZ");
  EXPECT_EQ(r[12], "20270115");
  EXPECT_EQ(r[13], "00000123456");
  EXPECT_EQ(r[14], "01250");
  EXPECT_EQ(r[19], "00000082304");
  // Back to browse, emptied, the currency kept.
  EXPECT_TRUE(f.btn_agregar->isVisible());
  EXPECT_TRUE(f.txt_nombre->text().isEmpty());
  EXPECT_TRUE(f.txt_nombre->isReadOnly());
  EXPECT_EQ(f.focusWidget(), f.opg_moneda_->opt_pesos);
}

TEST_F(Pantalla, ReferenciaExistenteSoloEnLaMismaMonedaYSituacion) {
  fact2929 f(oapp);
  abrir(f);
  inst.ui.respuestas = {Respuesta::Si};
  tipear_2929(f, "12");
  clic(f.btn_grabar);
  ASSERT_EQ(f2929().size(), 1u);

  // The same reference again in the same currency. No answer is queued, because the save is
  // refused before it reaches the confirmation.
  tipear_2929(f, "12");
  clic(f.btn_grabar);
  EXPECT_EQ(mensajes(), std::vector<std::string>{"Nro. de referencia existente"});
  EXPECT_EQ(inst.ui.de_tipo("mensaje").back().titulo, "Error");
  EXPECT_EQ(f.focusWidget(), f.txt_refer_);
  EXPECT_TRUE(f.btn_grabar->isVisible());  // still adding, nothing lost
  EXPECT_EQ(f.txt_importe_->centesimos(), 123456);

  // Only the currency changes. The rest of the typed record is still in the boxes, so the second
  // save succeeds with the same reference 12 and shows that the currency is part of what makes it
  // a duplicate.
  QTest::mouseClick(f.opg_moneda_->opcion2, Qt::LeftButton);  // dollars
  inst.ui.respuestas = {Respuesta::Si};
  clic(f.btn_grabar);
  ASSERT_EQ(f2929().size(), 2u);
  EXPECT_EQ(f2929()[1][2], "D");
}

TEST_F(Pantalla, F2929SinReferenciaNiCuotas) {
  fact2929 f(oapp);
  abrir(f);
  clic(f.btn_agregar);
  identificar(f, cuit);
  elegir(f.cbo_instrumento, "F");
  EXPECT_TRUE(f.txt_ptasa->isHidden());
  EXPECT_TRUE(f.txt_obs_->isHidden());
  EXPECT_TRUE(f.etiqueta(f.txt_totcuotas)->isHidden());
  teclear(f.txt_vencto, "01022027");
  teclear(f.txt_importe_, "300");
  inst.ui.respuestas = {Respuesta::Si};
  clic(f.btn_grabar);
  EXPECT_EQ(mensajes(), std::vector<std::string>{});
  ASSERT_EQ(f2929().size(), 1u);
  const auto r = f2929()[0];
  EXPECT_EQ(r[1], "000000");
  // The rate and the two instalment counts, 5 + 3 + 3 digits, are stored as zeros when their boxes
  // are hidden. An E record of Form 3055 stores blanks in the same case.
  EXPECT_EQ(r[14] + r[16] + r[17], "00000000000");
  // 300.00 / 1.5 = 200.00, that is 20000 hundredths.
  EXPECT_EQ(r[19], "00000020000");
  // "Agregar" after an F keeps the instalment boxes hidden until an instrument is picked.
  clic(f.btn_agregar);
  EXPECT_TRUE(f.txt_ptasa->isHidden());
  elegir(f.cbo_instrumento, "T");
  EXPECT_FALSE(f.txt_ptasa->isHidden());
}

TEST_F(Pantalla, ImporteAntesDelInstrumentoDaSuAforado) {
  fact2929 f(oapp);
  abrir(f);
  clic(f.btn_agregar);
  identificar(f, cuit);
  teclear(f.txt_importe_, "1.234,56");
  EXPECT_EQ(f.ctn_aforado_->txt_impafor->centesimos(), 0);
  elegir(f.cbo_instrumento, "G");
  EXPECT_EQ(f.ctn_aforado_->txt_impafor->text(), "823,04");
  teclear(f.txt_refer_, "7");
  teclear(f.txt_vencto, "15012027");
  teclear(f.txt_ptasa, "1");
  teclear(f.txt_tipotasa, "fija");
  teclear(f.txt_totcuotas, "2");
  inst.ui.respuestas = {Respuesta::Si};
  clic(f.btn_grabar);
  ASSERT_EQ(f2929().size(), 1u);
  EXPECT_EQ(f2929()[0][19], "00000082304");

  // Modifying: picking the instrument again recomputes it, and the
  // replaced record is gone from the file at once.
  teclear(f.txt_nroiden, QString::fromStdString(cuit));
  clic(f.btn_buscar);
  ASSERT_EQ(f.buscador->modelo->rowCount(), 1);
  emit f.buscador->elegido(f.buscador->modelo->recno(0));
  clic(f.btn_modificar);
  elegir(f.cbo_instrumento, "T");
  EXPECT_EQ(f.ctn_aforado_->txt_impafor->text(), "823,04");
  inst.ui.respuestas = {Respuesta::Si};
  clic(f.btn_grabar);
  EXPECT_EQ(inst.ui.de_tipo("pregunta").back().texto, "¿Confirma la modificación?");
  EXPECT_EQ(registros_en_archivo(oapp.f2929->archivo()), 1u);
  ASSERT_EQ(f2929().size(), 1u);
  EXPECT_EQ(f2929()[0][4], "T");
  EXPECT_EQ(f2929()[0][19], "00000082304");
}

// A date box holding a half-typed or impossible date keeps the focus, but
// never holds back "Cancelar" (back to browse, nothing written) nor "Grabar"
// (which says why it cannot save), by click or by hot key.
TEST_F(Pantalla, FechaAMedioTeclearNoFrenaCancelarNiGrabar) {
  struct Caso {
    const char* fecha;
    const char* motivo;
    bool teclas;  // Alt+G and Alt+C rather than clicks
  };
  for (const Caso& c : {Caso{"0107", "Fecha incompleta", false}, Caso{"31022025", "Fecha inv", true}}) {
    SCOPED_TRACE(c.fecha);
#ifdef _WIN32
    // Under wine the offscreen platform does not press a button for its hot key.
    if (c.teclas) continue;
#endif
    fact2929 f(oapp);
    abrir(f);
    tipear_2929(f, "12");
    teclear(f.txt_vencto, c.fecha);
    ASSERT_EQ(f.focusWidget(), f.txt_vencto);
    inst.ui.respuestas = {Respuesta::Si};
    const size_t antes = mensajes().size();
    // A hot key presses its button as a click seen on screen, a moment later.
    if (c.teclas) {
      QTest::keyClick(f.windowHandle(), Qt::Key_G, Qt::AltModifier);
      for (int i = 0; i < 500 && mensajes().size() == antes; ++i) QTest::qWait(10);
    } else clic(f.btn_grabar);
    ASSERT_EQ(mensajes().size(), antes + 1);
    EXPECT_EQ(mensajes().back().rfind(c.motivo, 0), 0u) << mensajes().back();
    EXPECT_TRUE(inst.ui.de_tipo("pregunta").empty());
    EXPECT_EQ(f.focusWidget(), f.txt_vencto);
    EXPECT_TRUE(f.btn_grabar->isVisible());  // still adding
    if (c.teclas) {
      QTest::keyClick(f.windowHandle(), Qt::Key_C, Qt::AltModifier);
      for (int i = 0; i < 500 && !f.btn_agregar->isVisible(); ++i) QTest::qWait(10);
    } else clic(f.btn_cancelar);
    EXPECT_TRUE(f.btn_agregar->isVisible());
    EXPECT_TRUE(f.txt_vencto->text().remove(QLatin1Char('/')).trimmed().isEmpty());
    EXPECT_TRUE(f2929().empty());
  }
}

// A screen's window: a caption and nothing else (no window menu, close,
// minimise or maximise button), owned by the window that opened it, and a
// minimise asked by a window manager undone at once.
testing::AssertionResult ventana_fija(const QWidget* w, const QWidget* dueno) {
  const Qt::WindowFlags f = w->windowFlags();
  const Qt::WindowFlags prohibidas = Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                                     Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint;
  if (w->windowType() != Qt::Dialog) return testing::AssertionFailure() << "no es un diálogo: " << w->windowType();
  if (!(f & Qt::CustomizeWindowHint) || (f & prohibidas))
    return testing::AssertionFailure() << "botones de ventana: " << std::hex << f.toInt();
  if (w->parentWidget() != dueno) return testing::AssertionFailure() << "no es hija de su ventana";
  return testing::AssertionSuccess();
}

TEST_F(Pantalla, VentanasSinBotonesHijasDeLaPrincipal) {
  QMainWindow principal;
  principal.show();
  fact2929 f(oapp, &principal);
  fcon2929 consulta(oapp, &principal);
  EXPECT_TRUE(ventana_fija(&f, &principal));
  EXPECT_TRUE(ventana_fija(f.buscador, &f));
  EXPECT_TRUE(ventana_fija(&consulta, &principal));

  int cajas = 0;
  respondedor = [&](QDialog& d) {
    EXPECT_TRUE(ventana_fija(&d, &f)) << d.metaObject()->className();
    ++cajas;
    return static_cast<int>(QMessageBox::Yes);
  };
  interaccion_qt ui;
  ui.fijar_ventana(&principal);
  abrir(f);
  ui.mensaje("Error", "Error", Icono::Error);
  ui.pregunta("?", "", Botones::SiNo, Respuesta::No);
  respondedor = nullptr;
  EXPECT_EQ(cajas, 2);

  f.setWindowState(Qt::WindowMinimized);
  QTest::qWait(5);
  EXPECT_FALSE(f.isMinimized());
  EXPECT_TRUE(f.isVisible());
}

// The province list takes names with a blank as typed search.
TEST_F(Pantalla, ProvinciaTecleadaConBlancos) {
  fact2929 f(oapp);
  abrir(f);
  clic(f.btn_agregar);
  for (auto [tecleado, codigo] :
       {std::pair{"santa fe", "21"}, std::pair{"san luis", "19"}, std::pair{"santa c", "20"}}) {
    f.cbo_prov->setFocus();
    QTest::qWait(QApplication::keyboardInputInterval() + 50);  // a new search
    QTest::keyClicks(f.cbo_prov, tecleado);
    EXPECT_EQ(f.cbo_prov->currentData().toString(), codigo) << tecleado;
    EXPECT_FALSE(f.cbo_prov->view()->isVisible()) << tecleado;
  }
}

TEST_F(Pantalla, CuitQueVaciaNombreYDomicilio) {
  // Form 2929 never clears lerror_cuit; Form 3055 clears it at each save attempt.
  fact2929 f29(oapp);
  fact3055 f30(oapp);
  struct {
    // `vuelve_a_vaciar` says whether typing a number empties name and address again after a later
    // failed save. It differs between the two forms because of when `lerror_cuit` is reset.
    fact& f;
    bool vuelve_a_vaciar;
  } casos[] = {{f29, false}, {f30, true}};
  for (auto& c : casos) {
    fact& f = c.f;
    abrir(f);
    // Both screens share one scripted user, so the notices of the first pass would otherwise be
    // counted in the second.
    inst.ui.eventos.clear();
    clic(f.btn_agregar);
    identificar(f, cuit);
    teclear(f.txt_nroiden, "2");  // typing empties name and address
    EXPECT_TRUE(f.txt_nombre->text().isEmpty());
    EXPECT_TRUE(f.txt_dlcalle->text().isEmpty());
    EXPECT_EQ(f.cbo_prov->currentIndex(), -1);

    // With the weights 5,4,3,2,7,6,5,4,3,2 the first ten digits add up to 148; 148 mod 11 is 5,
    // and 11 - 5 gives 6 as the check digit, not the 0 typed.
    identificar(f, "20123456780");  // a wrong check digit
    clic(f.btn_grabar);
    EXPECT_EQ(mensajes(), std::vector<std::string>{"Nro. de Cuit/Cuil/CDi inválido."});
    EXPECT_EQ(f.focusWidget(), f.txt_nroiden);
    // While this flag is set, typing in the number box leaves name and address alone, so
    // correcting a wrong number does not cost the user the rest of the data.
    EXPECT_TRUE(f.lerror_cuit);
    teclear(f.txt_nroiden, QString::fromStdString(cuit));  // the correction keeps name and address
    EXPECT_EQ(f.txt_nombre->text(), QString::fromUtf8("JUAN PEÑA"));
    EXPECT_EQ(f.cbo_prov->currentData().toString(), "01");

    // No instrument, due date or amount has been entered, so this attempt cannot succeed either,
    // but it gets past the number and shows what each form does with the flag.
    clic(f.btn_grabar);  // fails further on, not on the number
    EXPECT_EQ(f.lerror_cuit, !c.vuelve_a_vaciar);
    teclear(f.txt_nroiden, "3");
    EXPECT_EQ(f.txt_nombre->text().isEmpty(), c.vuelve_a_vaciar) << f.windowTitle().toStdString();
    f.hide();
  }
}

TEST_F(Pantalla, BusquedaVistaYEliminacionHastaSalir) {
  // Two records of the debtor in pesos, one in dollars.
  for (auto [refer, moneda] : {std::pair{2, 'P'}, std::pair{1, 'P'}, std::pair{3, 'D'}}) {
    entrada::Datos3055 d = prueba::valido_3055('H');
    d.nroiden = cuit;
    d.nombre = "ANA";
    d.refer = refer;
    d.moneda = moneda;
    d.vencto = "20280101";
    d.importe = valores::Importe(1000 * refer);
    d.id_ff = "30712345671";
    d.tipo_ff = "A";
    oapp.f3055->agregar(entrada::registro_3055(d));
  }
  const auto ruta = oapp.f3055->archivo();
  fact3055 f(oapp);
  abrir(f);
  EXPECT_TRUE(f.txt_nombre->isHidden());  // browse: the number and the currency only
  EXPECT_TRUE(f.cbo_instrumento->isHidden());

  clic(f.btn_buscar);
  EXPECT_EQ(mensajes(), std::vector<std::string>{"Debe ingresar la cuit/Cuil/Cdi"});
  EXPECT_EQ(inst.ui.de_tipo("mensaje").back().titulo, "Atención");

  teclear(f.txt_nroiden, QString::fromStdString(cuit));
  clic(f.btn_buscar);
  EXPECT_FALSE(f.isVisible());
  ASSERT_TRUE(f.buscador->isVisible());
  EXPECT_EQ(f.buscador->windowTitle().toStdString(), "Fórmula 3055 - Cuit: " + cuit.substr(0, 2) + "-" +
                                                         cuit.substr(2, 8) + "-" + cuit.substr(10) +
                                                         " Moneda: Pesos Situación: 1");
  auto* m = f.buscador->modelo;
  ASSERT_EQ(m->rowCount(), 2);
  EXPECT_EQ(m->data(m->index(0, 0)).toString(), "1");  // reference order, without leading zeros
  EXPECT_EQ(m->data(m->index(1, 19)).toString(), "20,00");
  EXPECT_EQ(m->data(m->index(0, 18)).toString(), "01/01/2028");
  // Escape leaves the pop-up for the screen, where Tab passes over the
  // read-only boxes and Enter in the CUIT box searches again, the grid back
  // at its first column.
  QScrollBar* lado = f.buscador->grid->horizontalScrollBar();
  lado->setValue(lado->maximum());
  QTest::keyClick(f.buscador->grid, Qt::Key_Escape);
  EXPECT_FALSE(f.buscador->isVisible());
  ASSERT_TRUE(f.isVisible());
  QApplication::setActiveWindow(&f);
  f.txt_nroiden->setFocus();
  QTest::keyClick(f.txt_nroiden, Qt::Key_Tab);
  auto* siguiente = qobject_cast<QLineEdit*>(f.focusWidget());
  EXPECT_TRUE(!siguiente || !siguiente->isReadOnly()) << siguiente->objectName().toStdString();
  f.txt_nroiden->setFocus();
  QTest::keyClick(f.txt_nroiden, Qt::Key_Return);
  ASSERT_TRUE(f.buscador->isVisible());
  EXPECT_EQ(lado->value(), 0);

  // A double click on the second row shows that record.
  QTableView* g = f.Gridf3055;
  QApplication::setActiveWindow(f.buscador);
  QApplication::processEvents();
  const QRect celda = g->visualRect(m->index(1, 5));
  ASSERT_TRUE(celda.isValid());
  QTest::mouseClick(g->viewport(), Qt::LeftButton, Qt::NoModifier, celda.center());
  QTest::mouseDClick(g->viewport(), Qt::LeftButton, Qt::NoModifier, celda.center());
  EXPECT_FALSE(f.buscador->isVisible());
  ASSERT_TRUE(f.isVisible());
  QApplication::setActiveWindow(&f);
  EXPECT_EQ(f.txt_refer1->valor(), 2);
  EXPECT_EQ(f.txt_nombre->text(), "ANA");  // setting the number from the record empties nothing
  EXPECT_EQ(f.txt_importe1->text(), "20,00");
  EXPECT_FALSE(f.txt_importe1->isEnabled());
  EXPECT_TRUE(f.btn_eliminar->isVisible());
  EXPECT_FALSE(f.btn_agregar->isVisible());
  EXPECT_EQ(f.focusWidget(), f.btn_eliminar);  // where the next action is, not on "Salir"

  // Modifying keeps the trust of the stored record; the old one stays in
  // the file, deleted, until the screen closes.
  clic(f.btn_modificar);
  teclear(f.txt_importe1, "25");
  EXPECT_EQ(f.ctn_aforado1->txt_impafor->text(), "20,00");
  inst.ui.respuestas = {Respuesta::Si};
  clic(f.btn_grabar);
  ASSERT_EQ(mensajes().size(), 1u) << mensajes().back();
  EXPECT_EQ(oapp.f3055->total(), 4u);
  auto r = f3055();
  ASSERT_EQ(r.size(), 3u);
  EXPECT_EQ(r[2][20], "00000002500");
  EXPECT_EQ(r[2][26] + r[2][27], "30712345671A");

  // Deleting the first one, chosen with Enter.
  teclear(f.txt_nroiden, QString::fromStdString(cuit));
  clic(f.btn_buscar);
  ASSERT_EQ(m->rowCount(), 2);
  QTest::keyClick(f.buscador->grid, Qt::Key_Return);
  EXPECT_FALSE(f.buscador->isVisible());
  EXPECT_EQ(f.txt_refer1->valor(), 1);
  inst.ui.respuestas = {Respuesta::Si};
  clic(f.btn_eliminar);
  EXPECT_EQ(inst.ui.de_tipo("pregunta").back().texto, "¿Confirma la eliminación?");
  EXPECT_EQ(inst.ui.de_tipo("pregunta").back().titulo, "Atención");
  EXPECT_EQ(oapp.f3055->cantidad(), 2u);
  EXPECT_TRUE(f.btn_agregar->isVisible());

  // Out through "Salir": both deleted records are gone from the file.
  QTest::keyClick(&f, Qt::Key_Escape);  // does nothing
  EXPECT_TRUE(f.isVisible());
  clic(f.btn_salir_);
  EXPECT_FALSE(f.isVisible());
  EXPECT_EQ(oapp.f3055->total(), 2u);
  EXPECT_EQ(registros_en_archivo(ruta), 2u);
}

TEST_F(Pantalla, Alta3055HconSusRechazosYEconLoMinimo) {
  fact3055 f(oapp);
  abrir(f);
  clic(f.btn_agregar);
  EXPECT_FALSE(f.txt_registro->isHidden());  // the full set, no instrument yet
  identificar(f, cuit);
  elegir(f.cbo_instrumento, "H");
  teclear(f.txt_refer1, "1234");
  teclear(f.txt_nroinst, "e-77");
  teclear(f.txt_foliopat, "f12");
  teclear(f.txt_registro, "reg 3");
  teclear(f.txt_locpcia1, "cordoba");
  teclear(f.txt_folioreal, "fr9");
  teclear(f.txt_feconst, "10032020");
  teclear(f.txt_peramort, "mensual");
  teclear(f.txt_vencto, "31122026");  // the last day of the period
  teclear(f.txt_importe1, "1234,56");
  // 1234.56 / 1.25 = 987.648, rounded to 987.65.
  EXPECT_EQ(f.ctn_aforado1->txt_impafor->text(), "987,65");
  teclear(f.txt_ptasa, "12,5");
  teclear(f.txt_tipotasa, "fija");
  teclear(f.txt_totcuotas, "36");
  teclear(f.txt_cuotacanc, "36");
  struct Paso {
    QWidget* caja;
    QString correccion;
    std::string mensaje;
  };
  // The steps follow the order in which the screen makes its checks. Both boxes are wrong at
  // first, but a save stops at the first failure, so the second notice appears only once the first
  // box is corrected. Swapping the entries would break the test.
  const Paso pasos[] = {
      {f.txt_vencto, "01012027", "Fecha de vencimiento debe ser mayor \na la fecha hasta de la asistencia."},
      {f.txt_cuotacanc, "35", "Cuotas Canceladas debe ser menor a la Cantidad de Cuotas."},
  };
  for (const Paso& p : pasos) {
    inst.ui.eventos.clear();
    clic(f.btn_grabar);
    EXPECT_EQ(mensajes(), std::vector<std::string>{p.mensaje});
    // The focus goes to the box at fault, which is where the correction is then typed.
    EXPECT_EQ(f.focusWidget(), p.caja) << p.mensaje;
    EXPECT_TRUE(f3055().empty());
    teclear(p.caja, p.correccion);
  }
  inst.ui.eventos.clear();
  inst.ui.respuestas = {Respuesta::Si};
  clic(f.btn_grabar);
  EXPECT_EQ(mensajes(), std::vector<std::string>{});
  ASSERT_EQ(f3055().size(), 1u);
  auto r = f3055()[0];
  EXPECT_EQ(r[1], "001234");
  EXPECT_EQ(r[20], "00000123456");
  EXPECT_EQ(r[21], "01250");
  EXPECT_EQ(r[23] + r[24], "036035");
  EXPECT_EQ(r[28], "00000098765");
  EXPECT_TRUE(f.txt_nombre->isHidden());  // browse again

  // E: only the E set, and CUIT, due date, name and amount suffice.
  clic(f.btn_agregar);
  teclear(f.txt_nroiden, QString::fromStdString(cuit));
  elegir(f.cbo_instrumento, "E");
  EXPECT_EQ(f.focusWidget(), f.cbo_instrumento);  // the pick keeps the focus on the list
  EXPECT_TRUE(f.txt_registro->isHidden());
  EXPECT_TRUE(f.etiqueta(f.txt_registro)->isHidden());
  EXPECT_TRUE(f.lbl_domicilio->isHidden());
  EXPECT_FALSE(f.txt_nombre->isHidden());
  teclear(f.txt_nombre, "fideicomiso");
  teclear(f.txt_vencto, "01012028");
  teclear(f.txt_importe1, "100");
  inst.ui.respuestas = {Respuesta::Si};
  clic(f.btn_grabar);
  EXPECT_EQ(mensajes(), std::vector<std::string>{});
  ASSERT_EQ(f3055().size(), 2u);
  r = f3055()[1];
  EXPECT_EQ(r[1], "000000");
  EXPECT_EQ(r[4], "E");
  // Rate and instalment counts, 5 + 3 + 3 characters, are blanks for an E record, not zeros.
  EXPECT_EQ(r[21] + r[23] + r[24], std::string(11, ' '));
  EXPECT_EQ(r[26], "00000000000");

  // Answering No discards what was typed.
  clic(f.btn_agregar);
  identificar(f, cuit);
  elegir(f.cbo_instrumento, "E");
  teclear(f.txt_vencto, "01012028");
  teclear(f.txt_importe1, "100");
  inst.ui.respuestas = {Respuesta::No};
  clic(f.btn_grabar);
  EXPECT_EQ(f3055().size(), 2u);
  EXPECT_TRUE(f.btn_agregar->isVisible());
  // The box keeps the hyphens of its mask even when no digit has been typed, so they are removed
  // before testing for empty.
  EXPECT_TRUE(f.txt_nroiden->text().remove('-').isEmpty());
}

TEST_F(Pantalla, ElTabNuncaLlegaAlAforadoYLosBotonesNoTomanEnter) {
  fact2929 f29(oapp);
  fact3055 f30(oapp);
  for (fact* f : {static_cast<fact*>(&f29), static_cast<fact*>(&f30)}) {
    abrir(*f);
    clic(f->btn_agregar);
    // Looked up by object name because the loop handles both screens through their common base,
    // and each form names the container of this box differently.
    QWidget* aforado = f->findChild<txt_importe*>(QStringLiteral("txt_impafor"));
    ASSERT_TRUE(aforado);
    std::set<QWidget*> vistos;
    for (int i = 0; i < 80; ++i) {
      // The key goes to whichever widget has the focus at that moment, so the loop follows the
      // real tab chain, with enough presses to go round it.
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      EXPECT_NE(QApplication::focusWidget(), aforado);
      vistos.insert(QApplication::focusWidget());
    }
    // Without this the loop could pass with the focus stuck in one place; reaching both the name
    // and "Grabar" shows that it moved through the screen.
    EXPECT_TRUE(vistos.count(f->txt_nombre) && vistos.count(f->btn_grabar));
    // Qt makes push buttons in a dialog auto-default unless told otherwise, and Enter in a box
    // would then press one of them.
    for (QPushButton* b : f->findChildren<QPushButton*>()) {
      EXPECT_FALSE(b->autoDefault()) << b->text().toStdString();
      EXPECT_FALSE(b->isDefault()) << b->text().toStdString();
    }
    f->hide();
  }
}

TEST_F(Pantalla, TrasVerYEliminarUnEAgregarHDejaTeclearElVencimiento) {
  entrada::Datos3055 e;
  e.nroiden = cuit;
  e.nombre = "FIDEICOMISO";
  e.instrumen = 'E';
  e.vencto = "20280101";
  e.importe = valores::Importe(100);
  oapp.f3055->agregar(entrada::registro_3055(e));
  fact3055 f(oapp);
  abrir(f);
  teclear(f.txt_nroiden, QString::fromStdString(cuit));
  clic(f.btn_buscar);
  ASSERT_EQ(f.buscador->modelo->rowCount(), 1);
  emit f.buscador->elegido(f.buscador->modelo->recno(0));
  QApplication::setActiveWindow(&f);
  EXPECT_TRUE(f.txt_nombre->isHidden());  // an E record is shown without name and reference
  EXPECT_TRUE(f.txt_refer1->isHidden());
  EXPECT_FALSE(f.txt_vencto->isHidden());
  EXPECT_TRUE(f.txt_vencto->isReadOnly());
  inst.ui.respuestas = {Respuesta::Si};
  clic(f.btn_eliminar);

  // The deleted record is hidden from a new search; switching to another
  // program leaves the pop-up where it was (never both windows hidden), and
  // its "Cancelar" goes back to the screen.
  teclear(f.txt_nroiden, QString::fromStdString(cuit));
  clic(f.btn_buscar);
  EXPECT_EQ(f.buscador->modelo->rowCount(), 0);
  ASSERT_TRUE(f.buscador->isVisible());
  QApplication::setActiveWindow(nullptr);
  EXPECT_TRUE(f.buscador->isVisible());
  clic(f.buscador->btn_cancelar);
  EXPECT_FALSE(f.buscador->isVisible());
  EXPECT_TRUE(f.isVisible());
  EXPECT_TRUE(f.btn_agregar->isVisible());
  QApplication::setActiveWindow(&f);

  clic(f.btn_agregar);
  elegir(f.cbo_instrumento, "H");
  teclear(f.txt_vencto, "01022027");
  EXPECT_EQ(f.txt_vencto->aaaammdd(), "20270201");
}

TEST_F(Pantalla, ManualDelMenuTrasPrepararLaCarga) {
  QMainWindow principal;
  principal.show();
  menuppal menu(contexto{oapp, &principal, [] {}, nullptr}, principal.menuBar());
  prueba::registro_cajas cajas;
  std::vector<std::string> abiertas;
  // Receives the screens the menu opens, notes their names and closes them at once as rejected, so
  // nothing waits for a user.
  cajas.otro = [&](QDialog& d) {
    abiertas.push_back(d.objectName().toStdString());
    return int(QDialog::Rejected);
  };
  // One record is enough to make Form 2929 ask before loading; the table of Form 3055 stays empty.
  entrada::Datos2929 d;
  d.refer = 1;
  oapp.f2929->agregar(entrada::registro_2929(d));
  QAction* manual2929 = menu.accion_de({QString::fromUtf8("Fórm. 2929"), " Carga", "Manual"});
  QAction* manual3055 = menu.accion_de({QString::fromUtf8("Fórm. 3055"), "Carga", "Manual"});
  ASSERT_TRUE(manual2929 && manual3055);
  inst.ui.respuestas = {Respuesta::No};
  manual2929->trigger();
  EXPECT_EQ(inst.ui.de_tipo("pregunta").at(0).texto, "Actualiza el lote existente");
  EXPECT_TRUE(abiertas.empty());
  // A single answer serves both commands, since the second asks nothing. The two questions counted
  // at the end both come from Form 2929, one answered No and one Yes.
  inst.ui.respuestas = {Respuesta::Si};
  manual2929->trigger();
  manual3055->trigger();  // an empty table: no question
  EXPECT_EQ(abiertas, (std::vector<std::string>{"fact2929", "fact3055"}));
  EXPECT_EQ(inst.ui.de_tipo("pregunta").size(), 2u);
}

}  // namespace
}  // namespace quelvara
