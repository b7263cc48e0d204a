// The Qt side of the interaction: message boxes, file dialogs, the status
// window and the progress with its cancel button.
#include <gtest/gtest.h>

#include <QFileDialog>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include "core/comun/texto.h"
#include "core/datos/esquemas.h"
#include "core/listados/plan.h"
#include "ui/fvista_previa.h"
#include "tests/ui/apoyo_qt.h"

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

TEST(InteraccionQt, DialogosDeArchivo) {
  prueba::app_qt();
  prueba::registro_cajas cajas;
  interaccion_qt ui;
  cajas.otro = [](QDialog& d) {
    auto* f = qobject_cast<QFileDialog*>(&d);
    EXPECT_TRUE(f);
    if (!f) return 0;
    EXPECT_TRUE(f->testOption(QFileDialog::DontUseNativeDialog));
    if (f->acceptMode() == QFileDialog::AcceptOpen) {
      EXPECT_EQ(f->windowTitle(), QString::fromUtf8("Seleccione el archivo de la fórmula 3055"));
      EXPECT_EQ(f->labelText(QFileDialog::FileName), "Nombre del archivo");
      EXPECT_EQ(f->fileMode(), QFileDialog::ExistingFile);
      EXPECT_TRUE(f->nameFilters().join(";").contains("*.txt"));
      return static_cast<int>(QDialog::Rejected);
    }
    EXPECT_EQ(f->defaultSuffix(), "TXT");
    EXPECT_TRUE(f->selectedFiles().value(0).endsWith("BKF3055.TXT"));
    return static_cast<int>(QDialog::Accepted);
  };
  EXPECT_FALSE(ui.abrir_archivo(latin1("Seleccione el archivo de la fórmula 3055"), "TXT", "Nombre del archivo"));
  auto r = ui.guardar_archivo("Guardar como", "BKF3055", "TXT");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->filename(), "BKF3055.TXT");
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
  auto plan = listados::armar_plan(
      listados::cargar_diseno(std::filesystem::path(QV_DIR_FUENTES) / "reports", "lerrores"), *t, {});
  ui.aviso("Imprimiendo");
  QWidget* w = ui.ventana_aviso();
  bool vista = false, aviso_visible = true;
  respondedor = [&](QDialog& d) {
    vista = qobject_cast<fvista_previa*>(&d) != nullptr;
    aviso_visible = w->isVisible();
    return int(QDialog::Rejected);
  };
  ui.vista_previa(plan, "Prueba");
  respondedor = nullptr;
  EXPECT_TRUE(vista);
  EXPECT_FALSE(aviso_visible);
  EXPECT_TRUE(w->isVisible());
  ui.aviso("");
}

}  // namespace
}  // namespace quelvara
