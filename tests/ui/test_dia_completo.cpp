// A clerk's first day, from the first start with an empty data folder to the
// presentation files, on the real application offscreen: the start-up, the
// real screens and menu, keys typed into the boxes and clicks on the buttons;
// only the dialogs' waiting for a user is replaced by the script below. The
// presentation written at the end is compared byte for byte with the golden
// files of the same records, and the application is started again.
#include <gtest/gtest.h>

#include <QAction>
#include <QFileDialog>
#include <QHeaderView>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <fstream>
#include <set>

#include "apoyo/carpeta_temporal.h"
#include "apoyo/interaccion_guionada.h"
#include "apoyo/registros.h"
#include "core/app/pramel.h"
#include "core/presentacion/carpeta.h"
#include "core/tabla/tabla.h"
#include "tests/ui/apoyo_qt.h"
#include "tests/ui/apoyo_teclado.h"
#include "ui/controles.h"
#include "ui/edt_descripcion.h"
#include "ui/fact.h"
#include "ui/fact2929.h"
#include "ui/fact3055n.h"
#include "ui/fact9999.h"
#include "ui/fclave.h"
#include "ui/fcon.h"
#include "ui/ferrores.h"
#include "ui/ffechas.h"
#include "ui/fvista_previa.h"
#include "ui/modelo_tabla.h"
#include "ui/ppal.h"
#include "ui/txt_fecha8.h"
#include "ui/rutas_qt.h"

namespace quelvara {
namespace {

namespace fs = std::filesystem;

const fs::path kGolden = fs::path(QV_DIR_PRUEBAS) / "golden";
const char* const kClave = "dia123";

using prueba::elegir;
using prueba::teclear;

void clic(QWidget* w) {
  EXPECT_TRUE(w->isVisible()) << w->objectName().toStdString();
  QTest::mouseClick(w, Qt::LeftButton);
}

std::string texto_pdf(const fs::path& pdf) {
  return QString::fromStdString(prueba::texto_de_pdf(pdf)).simplified().toStdString();
}

class DiaCompleto : public testing::Test {
 protected:
  DiaCompleto() {
    prueba::app_qt();
    qputenv("QUELVARA_CLAVECIFRADO", "qwertyui");
    fs::create_directories(dir / "datos");
    fs::copy(fs::path(QV_DIR_FUENTES) / "graphics", dir / "graphics");
    fs::copy(fs::path(QV_DIR_FUENTES) / "reports", dir / "reports");
    fs::create_directories(dir / "trabajo");
    cajas.respuesta = QMessageBox::Yes;  // every question answered Yes, every notice OK
    cajas.otro = [this](QDialog& d) { return atender(d); };
  }
  ~DiaCompleto() override { qunsetenv("QUELVARA_CLAVECIFRADO"); }

  // One run of the application; `dia` runs once the main menu is up.
  int correr(std::function<void()> dia) {
    ppal::opciones o;
    o.carpeta = dir.ruta();
    o.ms_mostrar = 30;
    o.ms_cerrar = 60;
    o.terminar = [](int c) { ADD_FAILURE() << "la aplicación terminó por su cuenta: " << c; };
    o.traza = [dia](const std::string& s) {
      if (s == "menu") QTimer::singleShot(0, dia);
    };
    p = std::make_unique<ppal>(o);
    const int r = p->ejecutar();
    p.reset();
    return r;
  }

  pramel& oapp() { return *p->oapp(); }

  // A command of the menu, clicked as the user does: the pad on the menu bar,
  // then each bar of the pop-ups on the way to it.
  void comando(const QStringList& camino) {
    QTest::qWait(5);  // the pads are evaluated again once a screen has closed
    QMenuBar* barra = p->principal()->menuBar();
    QWidget* donde = barra;
    for (int i = 1; i <= camino.size(); ++i) {
      QAction* a = p->menu()->accion_de(camino.mid(0, i));
      ASSERT_TRUE(a) << camino.join(" > ").toStdString();
      const QRect r = donde == barra ? barra->actionGeometry(a) : static_cast<QMenu*>(donde)->actionGeometry(a);
      ASSERT_TRUE(r.isValid()) << camino.mid(0, i).join(" > ").toStdString();
      if (donde != barra) static_cast<QMenu*>(donde)->setActiveAction(a);
      QTest::mouseClick(donde, Qt::LeftButton, {}, r.center());
      QTest::qWait(1);
      ASSERT_TRUE(a->isEnabled()) << camino.mid(0, i).join(" > ").toStdString() << " deshabilitado";
      if (QMenu* m = a->menu()) {
        if (!m->isVisible()) QTest::qWait(20);
        ASSERT_TRUE(m->isVisible()) << camino.mid(0, i).join(" > ").toStdString() << " no se abrió";
        donde = m;
      } else {
        return;  // the click on the bar ran the command
      }
    }
  }

  // The batch file `archivo` through "Por Lote" of a form.
  void por_lote(const QString& pad, const fs::path& archivo) {
    abrir.push_back(archivo);
    comando({pad, pad.contains("2929") ? " Carga" : "Carga", "Por Lote"});
    EXPECT_TRUE(abrir.empty()) << "no se pidió el archivo " << archivo;
  }

  std::vector<std::string> mensajes() const { return cajas.textos(); }

  // The dialogs of the day, as the clerk answers them.
  int atender(QDialog& d) {
    if (auto* f = qobject_cast<QFileDialog*>(&d)) {
      std::vector<fs::path>& cola = f->objectName() == "guardar_archivo" ? guardar : abrir;
      if (cola.empty()) {
        ADD_FAILURE() << "diálogo de archivo inesperado: " << f->windowTitle().toStdString();
        return QDialog::Rejected;
      }
      titulos_archivo.push_back(f->windowTitle().toStdString());
      f->selectFile(texto_ruta(cola.front()));
      cola.erase(cola.begin());
      return QDialog::Accepted;
    }
    d.show();  // the screens are shown, so that focus and clicks reach their boxes
    QTest::qWait(1);
    if (auto* f = qobject_cast<fclave*>(&d)) {
      if (f->lprimeravez()) {
        teclear(f->txt_codent, "123");
        teclear(f->txt_noment, QString::fromUtf8("Banco del Día"));
        teclear(f->txt_rclave, kClave);
      }
      teclear(f->txt_clave, kClave);
      clic(f->cb_aceptar);
      return f->result();
    }
    if (auto* f = qobject_cast<ffechas*>(&d)) {
      teclear(f->txt_reddes, "01012026");
      teclear(f->txt_redhas, "31122026");
      clic(f->btn_aceptar);
      ++periodos;
      return f->result();
    }
    if (auto* f = qobject_cast<ferrores*>(&d)) {
      ++listas_de_errores;
      errores_vistos = static_cast<int>(oapp().berror->cantidad());
      pdf_pendiente = dir / "trabajo/errores.pdf";
      clic(f->btn_imprimir);
      clic(f->cb_salir);
      return QDialog::Rejected;
    }
    if (auto* f = qobject_cast<fvista_previa*>(&d)) {
      // The first preview of a command is saved as PDF; the ones after it are closed.
      if (!pdf_pendiente.empty()) {
        guardar.push_back(pdf_pendiente);
        pdf_pendiente.clear();
        clic(f->findChild<QPushButton*>("btn_pdf"));
      }
      clic(f->btn_cerrar);
      return QDialog::Rejected;
    }
    if (auto* f = qobject_cast<fact*>(&d)) {
      if (en_ficha) en_ficha(*f);
      clic(f->btn_salir_);
      return f->result();
    }
    if (auto* f = qobject_cast<fact9999*>(&d)) {
      if (en_pantalla) en_pantalla(*f);
      clic(f->cb_salir);
      return f->result();
    }
    if (auto* f = qobject_cast<ficha_registro*>(&d)) {
      fichas.push_back(f->windowTitle().toStdString());
      return QDialog::Rejected;
    }
    ADD_FAILURE() << "diálogo inesperado: " << d.metaObject()->className();
    return QDialog::Rejected;
  }

  // On a Form 2929 or 3055 entry screen: a record typed after "Agregar" and
  // recorded, then found by its CUIT, its amount corrected, found again and
  // deleted. `tabla` is the form's table; returns its record counts after each step.
  std::vector<size_t> alta_cambio_baja(fact& f, QTableView* busqueda, txt_importe* importe,
                                       const std::function<void()>& tipear, const tabla::Tabla& tabla) {
    std::vector<size_t> r;
    auto buscar_y_ver = [&] {
      teclear(f.txt_nroiden, QString::fromStdString(cuit));
      clic(f.btn_buscar);
      QTest::qWait(5);
      EXPECT_TRUE(f.buscador->isVisible());
      EXPECT_EQ(f.buscador->modelo->rowCount(), 1);
      const QRect celda = busqueda->visualRect(f.buscador->modelo->index(0, 1));
      QTest::mouseClick(busqueda->viewport(), Qt::LeftButton, {}, celda.center());
      QTest::mouseDClick(busqueda->viewport(), Qt::LeftButton, {}, celda.center());
      QTest::qWait(5);
      EXPECT_FALSE(f.buscador->isVisible());
    };
    clic(f.btn_agregar);
    tipear();
    clic(f.btn_grabar);
    r.push_back(tabla.cantidad());
    buscar_y_ver();
    clic(f.btn_modificar);
    teclear(importe, "2500");
    clic(f.btn_grabar);
    r.push_back(tabla.cantidad());
    buscar_y_ver();
    clic(f.btn_eliminar);
    r.push_back(tabla.cantidad());
    return r;
  }
  // Opens a consultation, sorts it by the column whose header sets `etiqueta`
  // (none for Form 9999), opens the first row's sheet and leaves through "Salir".
  void consultar(const QString& pad, const std::string& etiqueta, size_t filas) {
    comando({pad, "Consulta"});
    fcon* c = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* x = qobject_cast<fcon*>(w); x && x->isVisible()) c = x;
    ASSERT_TRUE(c) << pad.toStdString();
    EXPECT_TRUE(p->menu()->accion_de({"Salir"}) && !p->menu()->accion_de({"Salir"})->isEnabled())
        << "el menú sigue habilitado con la consulta abierta";
    modelo_tabla* m = c->modelo();
    ASSERT_EQ(static_cast<size_t>(m->rowCount()), filas);
    if (!etiqueta.empty()) {
      int col = -1;
      for (int i = 0; i < m->columnCount(); ++i)
        if (m->columna(i).orden == etiqueta) col = i;
      ASSERT_GE(col, 0) << etiqueta;
      QHeaderView* cab = c->grilla->horizontalHeader();
      QTest::mouseClick(cab->viewport(), Qt::LeftButton, {},
                        QPoint(cab->sectionViewportPosition(col) + 4, cab->height() / 2));
      QStringList valores;
      for (int r = 0; r < m->rowCount(); ++r) valores << m->data(m->index(r, col)).toString();
      QStringList ordenados = valores;
      ordenados.sort();
      EXPECT_EQ(valores, ordenados) << pad.toStdString() << " no quedó ordenada por " << etiqueta;
    }
    const QRect celda = c->grilla->visualRect(m->index(0, 0));
    QTest::mouseClick(c->grilla->viewport(), Qt::LeftButton, {}, celda.center());
    QTest::mouseDClick(c->grilla->viewport(), Qt::LeftButton, {}, celda.center());
    QPointer<fcon> sigue(c);  // the screen deletes itself once closed
    clic(c->btn_salir1);
    QTest::qWait(5);
    EXPECT_TRUE(!sigue || !sigue->isVisible());
  }

  void listado(const QStringList& camino, const fs::path& pdf) {
    pdf_pendiente = pdf;
    comando(camino);
    EXPECT_TRUE(pdf_pendiente.empty()) << "no se mostró el listado " << camino.join(" > ").toStdString()
                                       << prueba::mostrados(mensajes());
    EXPECT_TRUE(fs::exists(pdf)) << pdf;
  }

  const std::string cuit = prueba::cuit_valido(7);
  // The installation folder's name holds an ñ and accents, as a clerk's may.
  prueba::CarpetaTemporal dir{"Begoña Núñez"};
  prueba::registro_cajas cajas;
  std::unique_ptr<ppal> p;
  std::vector<fs::path> abrir, guardar;  // what the next open and save dialogs choose
  std::vector<std::string> titulos_archivo, fichas;
  fs::path pdf_pendiente;
  std::function<void(fact9999&)> en_pantalla;
  std::function<void(fact&)> en_ficha;
  int periodos = 0, listas_de_errores = 0, errores_vistos = 0;
};

TEST_F(DiaCompleto, DelPrimerInicioALaPresentacionYOtraVezAdentro) {
  // A batch of Form 3055 with one record in a currency that does not exist.
  const fs::path con_errores = dir / "trabajo/lote3055_errores.txt";
  {
    std::string lote = prueba::leer_archivo(kGolden / "lote3055.txt");
    ASSERT_EQ(lote.substr(0, 4), "3055");
    lote[10] = 'X';
    std::ofstream(con_errores, std::ios::binary) << lote;
  }
  const fs::path copias = dir / "trabajo/copias";
  fs::create_directories(copias);
  size_t registros[3] = {};  // 3055, 2929, 9999 once loaded

  bool hecho = false;
  const int r = correr([&] {
    EXPECT_EQ(oapp().codent, "00123");
    EXPECT_EQ(periodos, 0);

    // The first load asks for the period; the batch with errors stores nothing.
    por_lote("Fórm. 3055", con_errores);
    EXPECT_EQ(periodos, 1);
    EXPECT_EQ(oapp().c_reddes, "20260101");
    EXPECT_EQ(oapp().c_redhas, "20261231");
    EXPECT_EQ(listas_de_errores, 1);
    EXPECT_GT(errores_vistos, 0);
    EXPECT_TRUE(oapp().f3055->vacia());
    EXPECT_NE(texto_pdf(dir / "trabajo/errores.pdf").find("Moneda"), std::string::npos)
        << "la impresión de la lista de errores no nombra el error";

    // The corrected batches.
    cajas.cajas.clear();
    por_lote("Fórm. 3055", kGolden / "lote3055.txt");
    por_lote("Fórm. 2929", kGolden / "lote2929.txt");
    por_lote("Fórm. 9999", kGolden / "lote9999.txt");
    EXPECT_EQ(mensajes(), std::vector<std::string>(3, "Lote valido."));
    EXPECT_EQ(listas_de_errores, 1);
    registros[0] = oapp().f3055->cantidad();
    registros[1] = oapp().f2929->cantidad();
    registros[2] = oapp().f9999->cantidad();
    for (size_t n : registros) EXPECT_GT(n, 1u);

    // Form 9999 by hand: an item added, corrected and deleted.
    std::vector<size_t> en_tabla;
    en_pantalla = [&](fact9999& f) {
      clic(f.btn_agregar);
      teclear(f.txt_refer_, "777");
      clic(f.opg_moneda_->opt_pesos);
      f.cbo_instrumento->setCurrentIndex(0);
      teclear(f.txt_importe_, "1500");
      teclear(f.edit1, QString::fromUtf8("galpón en parque industrial"));
      clic(f.btn_grabar);
      en_tabla.push_back(oapp().f9999->cantidad());
      clic(f.btn_modificar);
      f.edit1->setFocus();
      f.edit1->selectAll();
      teclear(f.edit1, QString::fromUtf8("galpón y oficinas en parque industrial"));
      clic(f.btn_grabar);
      en_tabla.push_back(oapp().f9999->cantidad());
      clic(f.btn_eliminar);
      en_tabla.push_back(oapp().f9999->cantidad());
    };
    cajas.cajas.clear();
    comando({"Fórm. 9999", "Carga", "Manual"});
    en_pantalla = nullptr;
    EXPECT_EQ(mensajes(),
              (std::vector<std::string>{"Actualiza el lote existente", "Confirma el alta?",
                                        "Confirma la modificación?", "Confirma la eliminación del registro?"}));
    EXPECT_EQ(en_tabla, (std::vector<size_t>{registros[2] + 1, registros[2] + 1, registros[2]}));
    EXPECT_EQ(oapp().f9999->total(), registros[2]) << "the screen's deletions removed for good when it closed";

    // Forms 2929 and 3055 by hand: a record added, corrected and deleted on each.
    cajas.cajas.clear();
    std::vector<size_t> pasos2929, pasos3055;
    en_ficha = [&](fact& f) {
      auto& ff = dynamic_cast<fact2929&>(f);
      pasos2929 = alta_cambio_baja(
          ff, ff.grdF2929, ff.txt_importe_, [&] { prueba::tipear_2929(ff, cuit, "321", "1.234,56"); }, *oapp().f2929);
    };
    comando({"Fórm. 2929", " Carga", "Manual"});
    EXPECT_EQ(pasos2929, (std::vector<size_t>{registros[1] + 1, registros[1] + 1, registros[1]}));
    en_ficha = [&](fact& f) {
      auto& ff = dynamic_cast<fact3055&>(f);
      pasos3055 = alta_cambio_baja(
          ff, ff.Gridf3055, ff.txt_importe1,
          [&] {
            teclear(ff.txt_nroiden, QString::fromStdString(cuit));
            elegir(ff.cbo_instrumento, "E");
            teclear(ff.txt_nombre, "fideicomiso");
            teclear(ff.txt_vencto, "01012028");
            teclear(ff.txt_importe1, "100");
          },
          *oapp().f3055);
    };
    comando({"Fórm. 3055", "Carga", "Manual"});
    en_ficha = nullptr;
    EXPECT_EQ(pasos3055, (std::vector<size_t>{registros[0] + 1, registros[0] + 1, registros[0]}));
    const std::vector<std::string> preguntas = {"Actualiza el lote existente", "¿Confirma el alta?",
                                                "¿Confirma la modificación?", "¿Confirma la eliminación?"};
    std::vector<std::string> esperadas = preguntas;
    esperadas.insert(esperadas.end(), preguntas.begin(), preguntas.end());
    EXPECT_EQ(mensajes(), esperadas);
    EXPECT_EQ(oapp().f2929->total(), registros[1]) << "the deleted records removed for good when the screen closed";
    EXPECT_EQ(oapp().f3055->total(), registros[0]);

    // Each consultation opened, sorted and its record sheet opened.
    consultar("Fórm. 3055", "idenref", registros[0]);
    consultar("Fórm. 2929", "idenref", registros[1]);
    std::set<std::string> items;  // Form 9999's consultation shows one row per item
    for (uint32_t n = 1; n <= oapp().f9999->total(); ++n)
      if (!oapp().f9999->borrado(n))
        items.insert(std::string(oapp().f9999->valor(n, 1)) + std::string(oapp().f9999->valor(n, 3)));
    consultar("Fórm. 9999", "", items.size());
    EXPECT_EQ(fichas.size(), 3u);

    // One listing of each form to PDF.
    listado({"Fórm. 3055", "Listado", "Todos"}, dir / "trabajo/listado3055.pdf");
    listado({"Fórm. 2929", "Listado", "Todos"}, dir / "trabajo/listado2929.pdf");
    listado({"Fórm. 9999", "Listados", "Todos"}, dir / "trabajo/listado9999.pdf");
    EXPECT_NE(texto_pdf(dir / "trabajo/listado3055.pdf").find("000040"), std::string::npos);

    // A new presentation with its three backups, then the backups loaded again.
    const fs::path bk[3] = {copias / "BKF3055.TXT", copias / "BKF2929.TXT", copias / "BKF9999.TXT"};
    guardar.assign(std::begin(bk), std::end(bk));
    titulos_archivo.clear();
    comando({"Presentación", "Nueva"});
    EXPECT_TRUE(guardar.empty());
    EXPECT_EQ(titulos_archivo, (std::vector<std::string>{"Seleccione dónde guardar la fórmula 3055",
                                                         "Seleccione dónde guardar la fórmula 2929",
                                                         "Seleccione dónde guardar la fórmula Otros Activos"}));
    EXPECT_EQ(periodos, 2) << "the new presentation asks for the period again";
    for (const fs::path& b : bk) EXPECT_TRUE(fs::exists(b)) << b;
    EXPECT_TRUE(oapp().f3055->vacia() && oapp().f2929->vacia() && oapp().f9999->vacia());
    cajas.cajas.clear();
    por_lote("Fórm. 3055", bk[0]);
    por_lote("Fórm. 2929", bk[1]);
    por_lote("Fórm. 9999", bk[2]);
    EXPECT_EQ(mensajes(), std::vector<std::string>(3, "Lote valido."));
    EXPECT_EQ(oapp().f3055->cantidad(), registros[0]);
    EXPECT_EQ(oapp().f2929->cantidad(), registros[1]);
    EXPECT_EQ(oapp().f9999->cantidad(), registros[2]);

    // The presentation.
    cajas.cajas.clear();
    comando({"Presentación", "Generar", "A Disco Rígido"});
    ASSERT_EQ(mensajes().size(), 1u);
    EXPECT_EQ(mensajes()[0].rfind("Los archivos fueron generados en el directorio ", 0), 0u) << mensajes()[0];

    comando({"Salir"});
    hecho = true;
  });
  ASSERT_EQ(r, 0);
  ASSERT_TRUE(hecho);

  const fs::path dia = dir / "present" / presentacion::fecha_de_hoy();
  for (const char* f : {"p2929.txt", "p3055.txt", "p9999.txt"}) {
    ASSERT_TRUE(fs::exists(dia / f)) << f;
    EXPECT_TRUE(prueba::leer_archivo(dia / f) == prueba::leer_archivo(kGolden / f)) << f << " difiere";
  }

  // The next morning: only the password, and everything where it was left.
  cajas.cajas.clear();
  bool adentro = false;
  ASSERT_EQ(correr([&] {
              EXPECT_EQ(oapp().codent, "00123");
              EXPECT_EQ(oapp().c_redhas, "20261231");
              EXPECT_EQ(oapp().f3055->cantidad(), registros[0]);
              EXPECT_TRUE(p->menu()->accion_de({"Presentación"})->isEnabled());
              adentro = true;
              comando({"Salir"});
            }),
            0);
  EXPECT_TRUE(adentro);
}

}  // namespace
}  // namespace quelvara
