// The Qt side of the interaction: message boxes, file dialogs, the status
// window and the progress with its cancel button.
#include <gtest/gtest.h>

#include <QFileDialog>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include <QDir>
#include <map>
#include <QSettings>
#include <QTreeView>

#include "apoyo/carpeta_temporal.h"
#include "apoyo/registros.h"
#include "core/app/pramel.h"
#include "core/comun/texto.h"
#include "core/presentacion/carpeta.h"
#include "platform/plataforma.h"
#include "core/datos/esquemas.h"
#include "core/listados/plan.h"
#include "ui/fvista_previa.h"
#include "tests/ui/apoyo_qt.h"
#include "ui/teclado.h"

namespace quelvara {
namespace {

using texto::latin1;

TEST(InteraccionQt, MensajesYPreguntasConSuIconoTituloYBotones) {
  prueba::app_qt();
  prueba::registro_cajas cajas;
  interaccion_qt ui;
  ui.mensaje(latin1("Clave inválida"), "Error", Icono::Error);
  ui.mensaje("Lote valido.", latin1("Atención"), Icono::Informacion);
  ASSERT_EQ(cajas.cajas.size(), 2u);
  EXPECT_EQ(cajas.cajas[0].texto, "Clave inválida");
  EXPECT_EQ(cajas.cajas[0].icono, QMessageBox::Critical);
  EXPECT_EQ(cajas.cajas[0].botones, QMessageBox::Ok);
  EXPECT_EQ(cajas.cajas[1].titulo, "Atención");
  EXPECT_EQ(cajas.cajas[1].icono, QMessageBox::Information);

  struct Caso {
    Botones botones;
    Respuesta por_defecto;
    QMessageBox::StandardButton clic;
    Respuesta esperada;
  };
  const Caso casos[] = {
      {Botones::SiNo, Respuesta::No, QMessageBox::Yes, Respuesta::Si},
      {Botones::SiNo, Respuesta::No, QMessageBox::NoButton, Respuesta::No},  // the default
      {Botones::SiNoCancelar, Respuesta::Si, QMessageBox::Cancel, Respuesta::Cancelar},
      {Botones::SiNoCancelar, Respuesta::Si, QMessageBox::NoButton, Respuesta::Si},
  };
  for (const Caso& c : casos) {
    cajas.cajas.clear();
    cajas.respuesta = c.clic;
    EXPECT_EQ(ui.pregunta("?", latin1("Atención"), c.botones, c.por_defecto), c.esperada);
    ASSERT_EQ(cajas.cajas.size(), 1u);
    EXPECT_EQ(cajas.cajas[0].icono, QMessageBox::Question);
    const auto botones = c.botones == Botones::SiNo ? (QMessageBox::Yes | QMessageBox::No)
                                                    : (QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    EXPECT_EQ(cajas.cajas[0].botones, botones);
  }
}

// What the box looks like on screen: the caption read whole, no program name
// for an empty caption, the informative text below the text.
TEST(InteraccionQt, CajasQueCabenYTituloVacio) {
  prueba::app_qt();
  interaccion_qt ui;
  struct Vista {
    QString titulo, texto, detalle;
    int ancho = 0, ancho_titulo = 0;
  };
  std::vector<Vista> vistas;
  respondedor = [&vistas](QDialog& d) {
    auto* m = qobject_cast<QMessageBox*>(&d);
    EXPECT_TRUE(m);
    if (!m) return 0;
    m->show();
    vistas.push_back({m->windowTitle(), m->text(), m->informativeText(), m->width(), ancho_para_titulo(*m)});
    m->hide();
    return static_cast<int>(QMessageBox::Yes);
  };
  ui.mensaje_con_detalle("Lote valido.", "Se grabaron 200.000 registros de lote3055.txt.", latin1("Fórmula 3055"),
                         Icono::Informacion);
  ui.pregunta("Actualiza el lote existente", "", Botones::SiNo, Respuesta::Si);
  respondedor = nullptr;
  ASSERT_EQ(vistas.size(), 2u);
  EXPECT_EQ(vistas[0].titulo, QString::fromUtf8("Fórmula 3055"));
  EXPECT_EQ(vistas[0].texto, "Lote valido.");
  EXPECT_EQ(vistas[0].detalle, "Se grabaron 200.000 registros de lote3055.txt.");
  EXPECT_GT(vistas[0].ancho_titulo, 0);
  EXPECT_GE(vistas[0].ancho, vistas[0].ancho_titulo);
  // The short informative line is not broken in two.
  EXPECT_GE(vistas[0].ancho, QFontMetrics(QApplication::font()).horizontalAdvance(vistas[0].detalle));
  // Blank, not empty: the window system would put the program's name there.
  EXPECT_FALSE(vistas[1].titulo.isEmpty());
  EXPECT_TRUE(vistas[1].titulo.trimmed().isEmpty());
}

// The status window never stays over a message or a dialog: those of the
// interaction and any other screen run as a dialog.
TEST(InteraccionQt, ElAvisoSeQuitaAntesDeCadaDialogo) {
  prueba::app_qt();
  interaccion_qt ui;
  std::vector<bool> aviso_visible;
  respondedor = [&](QDialog& d) {
    aviso_visible.push_back(ui.ventana_aviso()->isVisible());
    return qobject_cast<QMessageBox*>(&d) ? static_cast<int>(QMessageBox::No) : static_cast<int>(QDialog::Rejected);
  };
  for (int paso = 0; paso < 4; ++paso) {
    ui.aviso("Generando presentación.");
    ASSERT_TRUE(ui.ventana_aviso()->isVisible());
    if (paso == 0) ui.mensaje("Listo", latin1("Atención"), Icono::Informacion);
    if (paso == 1) ui.pregunta("?", "", Botones::SiNo, Respuesta::No);
    if (paso == 2) ui.abrir_archivo("Lote", "TXT", "Nombre del archivo");
    if (paso == 3) {
      QDialog otra;
      ejecutar_dialogo(otra);
    }
  }
  respondedor = nullptr;
  EXPECT_EQ(aviso_visible, std::vector<bool>(4, false));
}

// The presentation run with the Qt interaction: its closing message opens
// with no status window left on screen.
TEST(InteraccionQt, ElMensajeFinalDeLaPresentacionSinAviso) {
  prueba::app_qt();
  if (presentacion::carpeta_base(plataforma::ruta_programa().string()))
    GTEST_SKIP() << "el programa de prueba está dentro de una carpeta Quelvara_nordo";
  prueba::CarpetaTemporal dir;
  std::filesystem::create_directories(dir / "datos");
  interaccion_qt ui;
  pramel oapp(dir.ruta(), ui);
  ui.fijar_app(&oapp);
  ASSERT_TRUE(oapp.controlar_archivos());
  oapp.codent = "00123";
  oapp.c_reddes = std::string(prueba::periodo_desde);
  oapp.c_redhas = std::string(prueba::periodo_hasta);
  oapp.espacio_libre = [](const std::filesystem::path&) { return uint64_t{1} << 40; };
  oapp.f9999->agregar(prueba::registro_9999(1).campos);

  std::vector<std::pair<std::string, bool>> vistos;
  respondedor = [&](QDialog& d) {
    auto* m = qobject_cast<QMessageBox*>(&d);
    bool aviso = false;
    for (QWidget* w : QApplication::topLevelWidgets())
      aviso = aviso || (w->isVisible() && w->property(propiedad_transitoria).toBool());
    vistos.emplace_back(m ? m->text().toStdString() : "", aviso);
    return static_cast<int>(QMessageBox::Ok);
  };
  oapp.genera_presentacion('R');
  respondedor = nullptr;
  ui.fijar_app(nullptr);
  ASSERT_EQ(vistos.size(), 1u);
  EXPECT_EQ(vistos[0].first.rfind("Los archivos fueron generados en el directorio ", 0), 0u) << vistos[0].first;
  EXPECT_FALSE(vistos[0].second);
}

TEST(InteraccionQt, DialogosDeArchivo) {
  prueba::app_qt();
  prueba::registro_cajas cajas;
  interaccion_qt ui;
  for (const char* clave : {"carpetas"}) ajustes_usuario().remove(clave);
  prueba::CarpetaTemporal lotes, respaldos;
  const QString dir_lotes = QString::fromStdString(lotes.ruta().string());
  const QString dir_respaldos = QString::fromStdString(respaldos.ruta().string());

  // Each dialog: the folder it starts in, and the file the user picks there.
  struct Vista {
    QString carpeta, etiqueta, aceptar;
  };
  std::vector<Vista> vistas;
  QString elegir;
  cajas.otro = [&](QDialog& d) {
    auto* f = qobject_cast<QFileDialog*>(&d);
    EXPECT_TRUE(f);
    if (!f) return 0;
    EXPECT_TRUE(f->testOption(QFileDialog::DontUseNativeDialog));
    EXPECT_TRUE(f->nameFilters().join(";").contains("*.txt"));
    vistas.push_back({QDir(f->directory()).absolutePath(), f->labelText(QFileDialog::FileName),
                      f->labelText(QFileDialog::Accept)});
    if (f->acceptMode() == QFileDialog::AcceptOpen) {
      EXPECT_EQ(f->fileMode(), QFileDialog::ExistingFile);
    }
    if (f->acceptMode() == QFileDialog::AcceptSave) {
      EXPECT_EQ(f->defaultSuffix(), "TXT");
      EXPECT_TRUE(f->selectedFiles().value(0).endsWith("BKF3055.TXT"));
    }
    if (elegir.isEmpty()) return static_cast<int>(QDialog::Rejected);
    f->selectFile(elegir);
    return static_cast<int>(QDialog::Accepted);
  };
  const std::string lote3055 = latin1("Ubique el archivo con el lote de la fórmula 3055");
  const std::string lote2929 = latin1("Ubique el archivo con el lote de la fórmula 2929");
  EXPECT_FALSE(ui.abrir_archivo(lote3055, "TXT", "Nombre del archivo"));  // cancelled: nothing remembered
  elegir = dir_lotes + "/lote3055.txt";
  prueba::escribir_lote(lotes / "lote3055.txt", {"x"});
  auto r = ui.abrir_archivo(lote3055, "TXT", "Nombre del archivo");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->filename(), "lote3055.txt");
  elegir.clear();
  ui.abrir_archivo(lote3055, "TXT", "Nombre del archivo");
  ui.abrir_archivo(lote2929, "TXT", "Nombre del archivo");
  elegir = dir_respaldos + "/BKF3055.TXT";
  EXPECT_EQ(ui.guardar_archivo("Guardar como", "BKF3055", "TXT")->filename(), "BKF3055.TXT");
  EXPECT_TRUE(ui.guardar_archivo("Guardar como", "BKF3055", "TXT"));

  const QString casa = QDir::homePath();
  const std::vector<QString> carpetas = {casa, casa, dir_lotes, casa, casa, dir_respaldos};
  ASSERT_EQ(vistas.size(), carpetas.size());
  for (size_t i = 0; i < vistas.size(); ++i) {
    EXPECT_EQ(vistas[i].carpeta, QDir(carpetas[i]).absolutePath()) << i;
    EXPECT_EQ(vistas[i].etiqueta, "Nombre del archivo") << i;  // in the save dialog too
    EXPECT_EQ(vistas[i].aceptar, i < 4 ? "Abrir" : "Guardar") << i;
  }
  // Remembered across runs: in the user's settings.
  EXPECT_EQ(ajustes_usuario().value(QStringLiteral("carpetas/guardar/TXT")).toString(),
            QDir(dir_respaldos).absolutePath());
}

// The list of files speaks the application's language and formats, whatever
// the system's locale.
TEST(InteraccionQt, ListaDeArchivosEnCastellano) {
  prueba::app_qt();
  const QLocale antes;
  QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Argentina));
  prueba::CarpetaTemporal dir;
  std::filesystem::create_directories(dir / "sub");
  prueba::escribir_lote(dir / "lote.txt", {std::string(3000, 'x')});
  ajustes_usuario().setValue(QString::fromUtf8("carpetas/abrir/Lote"), QString::fromStdString(dir.ruta().string()));
  interaccion_qt ui;
  std::map<QString, QStringList> filas;
  QStringList cabecera;
  respondedor = [&](QDialog& d) {
    d.show();
    auto* vista = d.findChild<QTreeView*>();
    EXPECT_TRUE(vista);
    if (!vista) return 0;
    QAbstractItemModel* m = vista->model();
    const QModelIndex raiz = vista->rootIndex();
    EXPECT_TRUE(QTest::qWaitFor([&] { return m->rowCount(raiz) >= 2; }, 3000));
    for (int c = 0; c < 4; ++c) cabecera << m->headerData(c, Qt::Horizontal).toString();
    for (int f = 0; f < m->rowCount(raiz); ++f)
      for (int c = 0; c < 4; ++c)
        filas[m->index(f, 0, raiz).data().toString()] << m->index(f, c, raiz).data().toString();
    d.hide();
    return static_cast<int>(QDialog::Rejected);
  };
  ui.abrir_archivo("Lote", "TXT", "Nombre del archivo");
  respondedor = nullptr;
  QLocale::setDefault(antes);
  EXPECT_EQ(cabecera,
            QStringList({"Nombre", QString::fromUtf8("Tamaño"), "Tipo", QString::fromUtf8("Fecha de modificación")}));
  ASSERT_EQ(filas.count("sub"), 1u);
  ASSERT_EQ(filas.count("lote.txt"), 1u);
  EXPECT_EQ(filas["sub"][2], "Carpeta");
  EXPECT_EQ(filas["lote.txt"][2], "Archivo TXT");
  EXPECT_EQ(filas["lote.txt"][1], "2,9 kB");  // decimal comma
  const QString hoy = QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"));
  EXPECT_TRUE(filas["lote.txt"][3].startsWith(hoy)) << filas["lote.txt"][3].toStdString();
}

TEST(InteraccionQt, AvisoTransitorioYProgresoConCancelacion) {
  prueba::app_qt();
  interaccion_qt ui;
  ui.aviso("Controlando tablas del sistema ....");
  QWidget* w = ui.ventana_aviso();
  ASSERT_TRUE(w);
  EXPECT_TRUE(w->isVisible());
  EXPECT_FALSE(w->isModal());
  EXPECT_TRUE(w->windowFlags() & Qt::FramelessWindowHint);
  EXPECT_TRUE(w->property(propiedad_transitoria).toBool());
  EXPECT_EQ(w->findChild<QLabel*>("aviso_texto")->text(), "Controlando tablas del sistema ....");

  EXPECT_TRUE(ui.progreso(0, 10));
  auto* barra = w->findChild<QProgressBar*>("aviso_barra");
  auto* cancelar = w->findChild<QPushButton*>("aviso_cancelar");
  EXPECT_TRUE(barra->isVisible());
  EXPECT_TRUE(cancelar->isVisible());
  QTest::mouseClick(cancelar, Qt::LeftButton);
  EXPECT_FALSE(ui.progreso(10, 10));  // the last step always reaches the window
  EXPECT_EQ(barra->value(), barra->maximum());

  ui.aviso("");
  EXPECT_FALSE(w->isVisible());
  EXPECT_FALSE(barra->isVisible());
  ui.aviso("Otro");
  EXPECT_TRUE(ui.progreso(0, 5));  // a new operation starts without the old cancel
  ui.aviso("");
}

// The status text of a listing run steps aside while each preview is open.
TEST(InteraccionQt, VistaPreviaSinElAvisoEncima) {
  prueba::app_qt();
  interaccion_qt ui;
  auto t = tabla::Tabla::en_memoria(datos::esquema_berror());
  t->agregar({"3055", "1", "2", "uno"});
  auto plan = listados::armar_plan(listados::cargar_diseno(std::filesystem::path(QV_DIR_FUENTES) / "reports",
                                                           "lerrores"),
                                   *t, {});
  ui.aviso("Imprimiendo");
  QWidget* w = ui.ventana_aviso();
  bool vista = false, aviso_visible = true;
  respondedor = [&](QDialog& d) {
    vista = qobject_cast<fvista_previa*>(&d) != nullptr;
    aviso_visible = w->isVisible();
    return int(QDialog::Rejected);
  };
  // Painted again as soon as the preview closes: the next listing is formed
  // without a return to the event loop, and only then would a posted paint
  // reach the screen.
  struct Pintadas : QObject {
    int n = 0;
    bool eventFilter(QObject*, QEvent* e) override {
      if (e->type() == QEvent::Paint) ++n;
      return false;
    }
  } pintadas;
  QCoreApplication::processEvents();
  w->findChild<QLabel*>("aviso_texto")->installEventFilter(&pintadas);
  ui.vista_previa(plan, "Prueba");
  respondedor = nullptr;
  EXPECT_TRUE(vista);
  EXPECT_FALSE(aviso_visible);
  EXPECT_TRUE(w->isVisible());
  EXPECT_GT(pintadas.n, 0);
  ui.aviso("");
}

}  // namespace
}  // namespace quelvara
