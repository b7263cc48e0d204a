// The Form 9999 entry screen driven as a clerk would: clicks on its buttons,
// keys typed into its boxes, a scripted user answering its questions, and the
// records that reach f9999.
#include <gtest/gtest.h>

#include <QAction>
#include <QMainWindow>
#include <QMenuBar>
#include <QTest>

#include "apoyo/instalacion.h"
#include "core/comun/texto.h"
#include "tests/ui/apoyo_qt.h"
#include "ui/fact9999.h"
#include "ui/menuppal.h"

namespace quelvara {
namespace {

using prueba::Instalacion;
using texto::latin1;

QString u(const char* utf8) { return QString::fromUtf8(utf8); }

// The buttons seen on the screen besides "Salir", in their order.
QStringList botones_visibles(const fact9999& f) {
  QStringList r;
  for (QPushButton* b : {f.btn_agregar, f.btn_modificar, f.btn_eliminar, f.btn_grabar, f.btn_cancelar, f.btn_primero,
                         f.btn_previo, f.btn_sigte, f.btn_ultimo})
    if (b->isVisibleTo(&f)) r << QString(b->text()).remove(QLatin1Char('&'));  // without the hot key's mark
  return r;
}

// The paging buttons enabled, as "PpSU" letters (Primero, previo, Sigte., Último).
std::string paginas(const fact9999& f) {
  std::string r;
  if (f.btn_primero->isEnabled()) r += 'P';
  if (f.btn_previo->isEnabled()) r += 'p';
  if (f.btn_sigte->isEnabled()) r += 'S';
  if (f.btn_ultimo->isEnabled()) r += 'U';
  return r;
}

class Fact9999 : public testing::Test {
 protected:
  Fact9999() { prueba::app_qt(); }

  std::unique_ptr<fact9999> abrir() {
    auto f = std::make_unique<fact9999>(*inst.oapp);
    f->show();
    f->activateWindow();
    QCoreApplication::processEvents();
    return f;
  }
  // Stored records of an item: its sequence numbers and pieces at full width.
  std::vector<std::pair<std::string, std::string>> registros(const std::string& refer, char moneda) {
    std::vector<std::pair<std::string, std::string>> r;
    for (const auto& reg : Instalacion::contenido(*inst.oapp->f9999))
      if (reg[1] == refer && reg[3][0] == moneda) r.emplace_back(reg[5], reg[6]);
    return r;
  }
  // An item stored directly, one record per piece.
  void guardado(const std::string& refer, char moneda, std::vector<std::string> piezas, const char* instr = "A") {
    int k = 1;
    for (const auto& p : piezas)
      inst.oapp->f9999->agregar({"9999", refer, instr, std::string(1, moneda), "00000005000", texto::ceros(k++, 2),
                                 p});
  }
  // Typed into a box after it took the focus (and selected its content).
  static void teclear(QWidget* w, const QString& t) {
    w->setFocus();
    QCoreApplication::processEvents();
    QTest::keyClicks(w, t);
  }
  // "Agregar", the fields filled as a clerk does, "Grabar" answered with `si`.
  void alta(fact9999& f, const QString& refer, bool dolares, int instrumento, const QString& importe,
            const QString& desc, bool pegar = false, Respuesta si = Respuesta::Si) {
    QTest::mouseClick(f.btn_agregar, Qt::LeftButton);
    teclear(f.txt_refer_, refer);
    QTest::mouseClick(dolares ? f.opg_moneda_->opcion2 : f.opg_moneda_->opt_pesos, Qt::LeftButton);
    f.cbo_instrumento->setCurrentIndex(instrumento);
    teclear(f.txt_importe_, importe);
    if (pegar) {
      f.edit1->setFocus();
      QCoreApplication::processEvents();
      f.edit1->insertPlainText(desc);
    } else {
      teclear(f.edit1, desc);
    }
    inst.ui.respuestas.push_back(si);
    QTest::mouseClick(f.btn_grabar, Qt::LeftButton);
  }

  Instalacion inst;
};

TEST_F(Fact9999, VaciaSoloAgregarYSalirYNadaEnIngles) {
  auto f = abrir();
  EXPECT_EQ(f->windowTitle(), u("Fórmula 9999 - Actualización"));
  EXPECT_FALSE(f->windowFlags() & Qt::WindowCloseButtonHint);
  EXPECT_EQ(botones_visibles(*f), QStringList{"Agregar"});
  EXPECT_TRUE(f->cb_salir->isVisible());
  EXPECT_EQ(f->cb_salir->toolTip(), u("Vuelve al menú"));
  EXPECT_EQ(f->btn_primero->toolTip(), u("Ir al primer registro"));
  EXPECT_EQ(f->btn_previo->toolTip(), u("Ir al registro anterior"));
  EXPECT_EQ(f->btn_sigte->toolTip(), u("Ir al siguiente registro"));
  EXPECT_EQ(f->btn_ultimo->toolTip(), u("Ir al último registro"));
  EXPECT_EQ(f->focusWidget(), f->btn_agregar);
  for (QPushButton* b : f->findChildren<QPushButton*>()) {
    EXPECT_FALSE(b->autoDefault()) << b->text().toStdString();
    EXPECT_FALSE(b->isDefault()) << b->text().toStdString();
  }
  // The instruments of Form 9999 in catalogue order, none chosen.
  ASSERT_EQ(f->cbo_instrumento->count(), 2);
  EXPECT_EQ(f->cbo_instrumento->itemData(0).toString(), "A");
  EXPECT_EQ(f->cbo_instrumento->itemText(1), u("Hipoteca sobre inmuebles propios de la entidad"));
  EXPECT_EQ(f->cbo_instrumento->currentIndex(), -1);
  // Escape leaves nothing; the window is as wide as its texts want.
  QTest::keyClick(f.get(), Qt::Key_Escape);
  EXPECT_TRUE(f->isVisible());
  EXPECT_GE(f->width(), f->sizeHint().width());
  EXPECT_GE(f->width(), f->fontMetrics().horizontalAdvance(f->lbl_encabezado->lbl_titulo1->text()));
}

TEST_F(Fact9999, DescripcionGrabadaEnPiezasLimpiaYEnMayusculas) {
  const std::string a250(250, 'a');
  struct Caso {
    const char* que;
    QString escrito;
    std::vector<std::string> piezas;  // stored, without trailing blanks
  } casos[] = {
      {"250 characters", QString(250, QChar('a')), {std::string(250, 'A')}},
      {"251 characters", QString(250, QChar('a')) + "b", {std::string(250, 'A'), "B"}},
      {"accents and cedilla", u("Córdoba ÁÉÍÓÚ àèìòù âêîôû äëïöü çÇ"), {"CORDOBA AEIOU AEIOU AEIOU AEIOU CC"}},
      {"eñe", u("Ñandú ñu"), {latin1("ÑANDU ÑU")}},
      {"tabs, quotes, parentheses and line breaks", u("a\tb\"c'd\ne(f)“g”"), {"A B C D E F  G"}},
      {"leading blanks", u("   lote 5"), {"   LOTE 5"}},
  };
  int refer = 1;
  for (const Caso& c : casos) {
    auto f = abrir();
    alta(*f, QString::number(refer), false, 0, "10", c.escrito, true);
    const auto regs = registros(texto::ceros(refer, 6), 'P');
    ASSERT_EQ(regs.size(), c.piezas.size()) << c.que;
    for (size_t k = 0; k < regs.size(); ++k) {
      EXPECT_EQ(regs[k].first, texto::ceros(static_cast<long long>(k + 1), 2)) << c.que;
      EXPECT_EQ(regs[k].second, texto::ajustar(c.piezas[k], 250)) << c.que;
    }
    // The screen shows the item written.
    EXPECT_EQ(f->txt_refer_->valor(), refer) << c.que;
    EXPECT_EQ(texto::recortar_der(f->edit1->valor()).substr(0, 9), std::string_view(c.piezas[0]).substr(0, 9));
    ++refer;
  }
  EXPECT_TRUE(inst.ui.mensajes().empty()) << prueba::mostrados(inst.ui.mensajes());
  EXPECT_EQ(inst.ui.de_tipo("pregunta").front().texto, "Confirma el alta?");
  EXPECT_EQ(inst.ui.de_tipo("pregunta").front().titulo, "Atención");
  EXPECT_EQ(inst.ui.de_tipo("pregunta").front().por_defecto, Respuesta::No);
}

TEST_F(Fact9999, ControlesDeGrabarConSuMensajeYFoco) {
  guardado("000007", 'P', {"casa"});
  auto f = abrir();
  struct Caso {
    const char* que;
    QString refer;
    bool dolares;
    int instrumento;
    QString importe, desc;
    const char* mensaje;
    QWidget* foco;
  } casos[] = {
      {"reference 0", "", false, 0, "1", "x", "Debe ingresar el nro. de referencia", f->txt_refer_},
      {"existing in pesos", "7", false, 0, "1", "x", "Nro. de referencia existente", f->txt_refer_},
      {"no instrument", "8", false, -1, "1", "x", "Debe ingresar el tipo de instrumento.", f->cbo_instrumento},
      {"amount 0", "8", false, 0, "0", "x", "El importe no puede ser cero", f->txt_importe_},
      {"blank description", "8", false, 0, "1", "   ", "Debe ingresar una descripción", f->edit1},
      {"nothing allowed in it", "8", false, 0, "1", "()[]#@_", "Debe ingresar una descripción", f->edit1},
  };
  for (const Caso& c : casos) {
    inst.ui.eventos.clear();
    QTest::mouseClick(f->btn_agregar, Qt::LeftButton);
    teclear(f->txt_refer_, c.refer);
    QTest::mouseClick(c.dolares ? f->opg_moneda_->opcion2 : f->opg_moneda_->opt_pesos, Qt::LeftButton);
    f->cbo_instrumento->setCurrentIndex(c.instrumento);
    teclear(f->txt_importe_, c.importe);
    teclear(f->edit1, c.desc);
    QTest::mouseClick(f->btn_grabar, Qt::LeftButton);
    ASSERT_EQ(inst.ui.mensajes(), std::vector<std::string>{c.mensaje}) << c.que;
    EXPECT_EQ(inst.ui.eventos[0].titulo, "Error");
    EXPECT_EQ(inst.ui.eventos[0].icono, Icono::Error);
    EXPECT_EQ(f->focusWidget(), c.foco) << c.que;
    EXPECT_TRUE(f->btn_grabar->isVisible()) << c.que << ": still editing";
    if (c.desc.startsWith('(')) {  // cleaned in the box itself before it was refused
      EXPECT_EQ(f->edit1->toPlainText(), QString(c.desc.size(), QChar(' ')));
    }
    QTest::mouseClick(f->btn_cancelar, Qt::LeftButton);
  }
  EXPECT_EQ(Instalacion::contenido(*inst.oapp->f9999).size(), 1u);
}

TEST_F(Fact9999, MismaReferenciaEnDolaresSiYOtraVezEnPesosNo) {
  auto f = abrir();
  alta(*f, "1234", false, 0, "1234,56", "lote en pesos");
  alta(*f, "1234", true, 1, "10", "lote en dolares");
  ASSERT_TRUE(inst.ui.mensajes().empty()) << prueba::mostrados(inst.ui.mensajes());
  EXPECT_EQ(f->lista().filas(), 2u);
  const auto todos = Instalacion::contenido(*inst.oapp->f9999);
  ASSERT_EQ(todos.size(), 2u);
  EXPECT_EQ(todos[0], (std::vector<std::string>{"9999", "001234", "A", "P", "00000123456", "01",
                                                texto::ajustar("LOTE EN PESOS", 250)}));
  EXPECT_EQ(todos[1][2], "I");
  EXPECT_EQ(todos[1][3], "D");
  // The dollars item is shown (D comes before P) and the paging follows.
  EXPECT_EQ(f->opg_moneda_->codigo(), 'D');
  EXPECT_EQ(paginas(*f), "SU");

  alta(*f, "1234", false, 0, "5", "otra vez");
  EXPECT_EQ(inst.ui.mensajes(), std::vector<std::string>{"Nro. de referencia existente"});
  EXPECT_EQ(Instalacion::contenido(*inst.oapp->f9999).size(), 2u);
  // "Cancelar" after the refusal shows again the item shown before "Agregar".
  QTest::mouseClick(f->btn_cancelar, Qt::LeftButton);
  EXPECT_EQ(f->opg_moneda_->codigo(), 'D');
  EXPECT_EQ(texto::recortar_der(f->edit1->valor()), "LOTE EN DOLARES");
  EXPECT_EQ(botones_visibles(*f),
            (QStringList{"Agregar", "Modificar", "Eliminar", "Primero", "Previo", "Sigte.", u("Último")}));
}

TEST_F(Fact9999, ModificarMasCortaMonedaYRespuestaNo) {
  guardado("000005", 'D', {"dolares"});
  guardado("000005", 'P', {std::string(250, 'X'), std::string(250, 'Y'), "Z"});
  guardado("000006", 'P', {"seis"});
  auto f = abrir();
  EXPECT_EQ(paginas(*f), "SU");
  QTest::mouseClick(f->btn_sigte, Qt::LeftButton);  // 000005 P
  EXPECT_EQ(f->edit1->valor().size(), 750u);
  EXPECT_EQ(paginas(*f), "PpSU");

  // The haircut box shows 0,00 (the coefficient of both instruments is 0).
  QTest::mouseClick(f->btn_modificar, Qt::LeftButton);
  EXPECT_EQ(f->focusWidget(), f->opg_moneda_->opt_pesos);
  EXPECT_TRUE(f->txt_refer_->isReadOnly());
  EXPECT_TRUE(f->ctn_aforado_->isVisible());
  teclear(f->txt_importe_, "99");
  EXPECT_EQ(f->ctn_aforado_->txt_impafor->text(), "0,00");
  teclear(f->edit1, "corta");  // entering the box selected the old description
  inst.ui.respuestas.push_back(Respuesta::Si);
  QTest::mouseClick(f->btn_grabar, Qt::LeftButton);
  EXPECT_EQ(inst.ui.de_tipo("pregunta").back().texto, "Confirma la modificación?");
  EXPECT_EQ(registros("000005", 'P'),
            (std::vector<std::pair<std::string, std::string>>{{"01", texto::ajustar("CORTA", 250)}}));
  EXPECT_EQ(registros("000005", 'D').size(), 1u) << "the dollars item is untouched";
  EXPECT_EQ(texto::recortar_der(f->edit1->valor()), "CORTA");
  EXPECT_EQ(f->txt_importe_->centesimos(), 9900);
  EXPECT_TRUE(f->leliminoreg);

  // To dollars, which the reference already has: refused, nothing written.
  const auto antes = Instalacion::contenido(*inst.oapp->f9999);
  QTest::mouseClick(f->btn_modificar, Qt::LeftButton);
  QTest::mouseClick(f->opg_moneda_->opcion2, Qt::LeftButton);
  QTest::mouseClick(f->btn_grabar, Qt::LeftButton);
  EXPECT_EQ(inst.ui.mensajes().back(), "Nro. de referencia existente en Dólares: no se puede cambiar la moneda");
  EXPECT_EQ(Instalacion::contenido(*inst.oapp->f9999), antes);

  // "No" shows again the item shown before, with its stored values.
  inst.ui.respuestas.push_back(Respuesta::No);
  QTest::mouseClick(f->opg_moneda_->opt_pesos, Qt::LeftButton);
  teclear(f->edit1, "descartada");
  QTest::mouseClick(f->btn_grabar, Qt::LeftButton);
  EXPECT_EQ(Instalacion::contenido(*inst.oapp->f9999), antes);
  EXPECT_EQ(texto::recortar_der(f->edit1->valor()), "CORTA");
  EXPECT_EQ(f->opg_moneda_->codigo(), 'P');
  EXPECT_EQ(*f->nregareg, 1u);

  // 000006 to dollars, free: written under dollars, its row still the last.
  QTest::mouseClick(f->btn_ultimo, Qt::LeftButton);
  QTest::mouseClick(f->btn_modificar, Qt::LeftButton);
  QTest::mouseClick(f->opg_moneda_->opcion2, Qt::LeftButton);
  inst.ui.respuestas.push_back(Respuesta::Si);
  QTest::mouseClick(f->btn_grabar, Qt::LeftButton);
  EXPECT_TRUE(registros("000006", 'P').empty());
  EXPECT_EQ(registros("000006", 'D').size(), 1u);
  EXPECT_EQ(f->opg_moneda_->codigo(), 'D');
  EXPECT_EQ(f->txt_refer_->valor(), 6);
  EXPECT_EQ(paginas(*f), "Pp");
}

TEST_F(Fact9999, EliminarMuestraLaNuevaUltimaYSalirDepura) {
  guardado("000001", 'P', {"uno"});
  guardado("000002", 'P', {"dos", "dos bis"});
  guardado("000003", 'P', {"tres"});
  auto f = abrir();
  QTest::mouseClick(f->btn_ultimo, Qt::LeftButton);

  inst.ui.respuestas = {Respuesta::No, Respuesta::Si};
  QTest::mouseClick(f->btn_eliminar, Qt::LeftButton);  // No: nothing
  EXPECT_EQ(f->lista().filas(), 3u);
  QTest::mouseClick(f->btn_eliminar, Qt::LeftButton);
  EXPECT_EQ(inst.ui.de_tipo("pregunta").back().texto, "Confirma la eliminación del registro?");
  EXPECT_EQ(f->txt_refer_->valor(), 2) << "the new last item";
  EXPECT_EQ(paginas(*f), "Pp");

  inst.ui.respuestas = {Respuesta::Si, Respuesta::Si};
  QTest::mouseClick(f->btn_primero, Qt::LeftButton);
  QTest::mouseClick(f->btn_eliminar, Qt::LeftButton);
  EXPECT_EQ(f->txt_refer_->valor(), 2) << "the next item";
  EXPECT_EQ(paginas(*f), "");
  QTest::mouseClick(f->btn_eliminar, Qt::LeftButton);
  // The only item gone: fields cleared, only "Agregar" acts, paging shown disabled.
  EXPECT_EQ(f->txt_refer_->valor(), 0);
  EXPECT_TRUE(f->edit1->valor().empty());
  EXPECT_EQ(botones_visibles(*f), (QStringList{"Agregar", "Primero", "Previo", "Sigte.", u("Último")}));
  EXPECT_EQ(paginas(*f), "");
  EXPECT_EQ(inst.oapp->f9999->total(), 4u) << "kept, hidden, until the screen closes";

  // "No" on an empty list leaves it cleared as "Cancelar" does.
  alta(*f, "9", false, 0, "1", "nada", false, Respuesta::No);
  EXPECT_EQ(botones_visibles(*f), QStringList{"Agregar"});
  EXPECT_EQ(f->txt_refer_->valor(), 0);

  QTest::mouseClick(f->cb_salir, Qt::LeftButton);
  EXPECT_FALSE(f->isVisible());
  EXPECT_EQ(inst.oapp->f9999->total(), 0u);
}

TEST_F(Fact9999, MenuManualAbreLaPantalla) {
  QMainWindow principal;
  principal.show();
  menuppal menu(contexto{*inst.oapp, &principal, [] {}, nullptr}, principal.menuBar());
  std::vector<std::string> vistas;
  prueba::registro_cajas cajas;
  cajas.otro = [&](QDialog& d) {
    vistas.push_back(d.objectName().toStdString());
    if (auto* f = qobject_cast<fact9999*>(&d)) {
      EXPECT_EQ(f->lista().filas(), 0u);
    }
    return static_cast<int>(QDialog::Rejected);
  };
  QAction* manual = menu.accion_de({u("Fórm. 9999"), "Carga", "Manual"});
  ASSERT_TRUE(manual);
  EXPECT_TRUE(manual->isEnabled());
  manual->trigger();
  EXPECT_EQ(vistas, std::vector<std::string>{"fact9999"});

  // With records stored, "No" to updating the batch opens nothing.
  guardado("000001", 'P', {"uno"});
  inst.ui.respuestas = {Respuesta::No};
  manual->trigger();
  EXPECT_EQ(vistas.size(), 1u);
  EXPECT_EQ(inst.ui.de_tipo("pregunta").back().texto, "Actualiza el lote existente");
}

}  // namespace
}  // namespace quelvara
