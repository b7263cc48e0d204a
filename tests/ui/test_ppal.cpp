// The start-up sequence with short splash times: the single instance, the
// order splash / main window / table check / access screen, the failures that
// end the run, the exit through the menu and the error handler.
#include <gtest/gtest.h>

#include <QMenuBar>
#include <QTest>
#include <QTimer>
#include <fstream>

#include "apoyo/carpeta_temporal.h"
#include "core/app/pramel.h"
#include "core/comun/texto.h"
#include "core/tabla/tabla.h"
#include "platform/plataforma.h"
#include "tests/ui/apoyo_qt.h"
#include "ui/arranque.h"
#include "ui/fclave.h"
#include "ui/ppal.h"

namespace quelvara {
namespace {

namespace fs = std::filesystem;

TEST(CarpetaTrabajo, LaInstalacionOLaCarpetaSobreLaDeCompilacion) {
  prueba::CarpetaTemporal t;
  fs::create_directories(t / "Quelvara_nordo");
  fs::create_directories(t / "fuentes/build-x/ui");
  std::ofstream(t / "fuentes/build-x/CMakeCache.txt") << "";
  const std::pair<fs::path, fs::path> casos[] = {
      {t / "Quelvara_nordo/quelvara", t / "Quelvara_nordo"},
      {t / "fuentes/build-x/ui/quelvara", t / "fuentes"},
      {t / "fuentes/build-x/quelvara", t / "fuentes"},
  };
  for (const auto& [programa, carpeta] : casos) EXPECT_EQ(carpeta_trabajo(programa), carpeta) << programa;
}

class Arranque : public testing::Test {
 protected:
  Arranque() {
    prueba::app_qt();
    qputenv("QUELVARA_CLAVECIFRADO", "mnbvcxza");
    fs::create_directories(dir / "datos");
    fs::create_directories(dir / "graphics");
    fs::copy_file(fs::path(QV_DIR_FUENTES) / "graphics/logo_tolmira.bmp", dir / "graphics/logo_tolmira.bmp");
    o.carpeta = dir.ruta();
    o.ms_mostrar = 50;
    o.ms_cerrar = 90;
    o.traza = [this](const std::string& s) {
      pasos.push_back(s);
      if (s == "fin arranque") datos_al_cerrar_arranque = fs::exists(dir / "datos") && !fs::is_empty(dir / "datos");
      if (s == "principal") principal_visible = p && p->principal() && p->principal()->isVisible();
      if (s == "arranque")
        QTimer::singleShot(0, [this] {
          for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* a = qobject_cast<arranque*>(w); a && a->isVisible()) {
              tam_arranque = a->size();
              flags_arranque = a->windowFlags();
              modal_arranque = a->isModal();
            }
        });
      if (s == "menu" && al_menu) QTimer::singleShot(0, al_menu);
    };
    o.terminar = [this](int c) { terminado = c; };
  }
  ~Arranque() override { qunsetenv("QUELVARA_CLAVECIFRADO"); }

  int ejecutar() {
    p = std::make_unique<ppal>(o);
    return p->ejecutar();
  }
  bool paso(const std::string& s) const { return std::find(pasos.begin(), pasos.end(), s) != pasos.end(); }
  size_t posicion(const std::string& s) const { return std::find(pasos.begin(), pasos.end(), s) - pasos.begin(); }

  prueba::CarpetaTemporal dir;
  prueba::registro_cajas cajas;
  ppal::opciones o;
  std::unique_ptr<ppal> p;
  std::vector<std::string> pasos;
  std::function<void()> al_menu;
  bool datos_al_cerrar_arranque = true, principal_visible = false, modal_arranque = false;
  QSize tam_arranque;
  Qt::WindowFlags flags_arranque;
  int terminado = -1;
};

TEST_F(Arranque, UnaSegundaCopiaSeRechazaAntesDelArranque) {
  auto primera = plataforma::Cerrojo::tomar(dir / "quelvara.lck");
  ASSERT_TRUE(primera);
  EXPECT_EQ(ejecutar(), 1);
  EXPECT_FALSE(paso("arranque"));
  ASSERT_EQ(cajas.cajas.size(), 1u);
  EXPECT_EQ(cajas.cajas[0].texto, "Solo se puede ejecutar 'UNA' instancia de esta aplicación");
  EXPECT_EQ(cajas.cajas[0].titulo, "Atención");
  EXPECT_EQ(cajas.cajas[0].icono, QMessageBox::Critical);
  EXPECT_TRUE(fs::is_empty(dir / "datos"));  // no table touched
  primera.reset();
  EXPECT_TRUE(plataforma::Cerrojo::tomar(dir / "quelvara.lck"));  // nothing left held
}

TEST_F(Arranque, ElControlDeTablasEsperaAlCierreDelArranqueYSalirNoMuestraElMenu) {
  cajas.otro = [this](QDialog& d) {
    auto* f = qobject_cast<fclave*>(&d);
    EXPECT_TRUE(f);
    if (!f) return 0;
    EXPECT_TRUE(f->lprimeravez());
    EXPECT_TRUE(fs::exists(dir / "datos/estado.dbf"));
    QTest::mouseClick(f->cb_salir, Qt::LeftButton);
    return f->result();
  };
  EXPECT_EQ(ejecutar(), 0);
  EXPECT_EQ(pasos, (std::vector<std::string>{"arranque", "principal", "fin arranque", "controlar", "fclave"}))
      << "(the 2.5 s timer fires again only if the splash is still open)";
  EXPECT_TRUE(principal_visible);
  EXPECT_FALSE(datos_al_cerrar_arranque);
  EXPECT_EQ(tam_arranque, QSize(480, 300));  // the picture's size
  EXPECT_TRUE(flags_arranque & Qt::FramelessWindowHint);
  EXPECT_TRUE(flags_arranque & Qt::WindowStaysOnTopHint);
  EXPECT_TRUE(modal_arranque);
  EXPECT_FALSE(paso("menu"));
  EXPECT_TRUE(cajas.cajas.empty());
}

TEST_F(Arranque, TablasDaniadasOSinCarpetaDeDatosTerminan) {
  std::ofstream(dir / "datos/estado.dbf") << "esto no es una tabla";
  EXPECT_EQ(ejecutar(), 1);
  ASSERT_EQ(cajas.textos(), std::vector<std::string>{"Los archivos del sistema están dañados."});
  EXPECT_EQ(cajas.cajas[0].titulo, "Atención");
  EXPECT_EQ(cajas.cajas[0].icono, QMessageBox::Warning);
  EXPECT_FALSE(paso("fclave"));

  p.reset();
  pasos.clear();
  cajas.cajas.clear();
  fs::remove_all(dir / "datos");
  EXPECT_EQ(ejecutar(), 1);
  ASSERT_EQ(cajas.cajas.size(), 1u);
  EXPECT_NE(cajas.cajas[0].texto.find("No se encuentra la carpeta de datos"), std::string::npos)
      << cajas.cajas[0].texto;
  EXPECT_FALSE(paso("controlar"));
  EXPECT_FALSE(fs::exists(dir / "datos"));
}

TEST_F(Arranque, PrimeraVezHastaElMenuYSalidaConElTituloRepuesto) {
  cajas.otro = [](QDialog& d) {
    auto* f = qobject_cast<fclave*>(&d);
    if (!f) return 0;
    f->txt_codent->setText("77");
    f->txt_noment->setText("BANCO");
    f->txt_clave->setText("pw");
    f->txt_rclave->setText("pw");
    f->cb_aceptar->click();
    return f->result();
  };
  QString titulo_en_menu;
  al_menu = [&] {
    titulo_en_menu = p->principal()->windowTitle();
    EXPECT_EQ(p->principal()->menuBar()->actions().size(), 7);
    cajas.respuesta = QMessageBox::Yes;
    p->menu()->accion_de({"Salir"})->trigger();
  };
  EXPECT_EQ(ejecutar(), 0);
  EXPECT_TRUE(paso("menu"));
  EXPECT_EQ(titulo_en_menu, QString::fromUtf8("Quelvara - Versión: 2.00"));
  ASSERT_EQ(cajas.textos(), std::vector<std::string>{"¿ Está seguro que quiere abandonar la aplicación ?"});
  EXPECT_EQ(cajas.cajas[0].por_defecto, QMessageBox::No);
  EXPECT_EQ(p->principal()->windowTitle(), QString());  // the caption found at start
  EXPECT_TRUE(p->principal()->menuBar()->actions().isEmpty());
  EXPECT_EQ(p->oapp(), nullptr);
  EXPECT_EQ(terminado, -1);                                     // the start-up ends normally
  auto estado = tabla::Tabla::abrir(dir / "datos/estado.dbf");  // closed by the exit, so it opens again
  ASSERT_EQ(estado->cantidad(), 1u);
  EXPECT_EQ(estado->valor(1, 1), "00077");
}

TEST_F(Arranque, CerrarLaVentanaDesdeAfueraEjecutaLaSalida) {
  cajas.otro = [](QDialog& d) {
    auto* f = qobject_cast<fclave*>(&d);
    if (!f) return 0;
    f->txt_codent->setText("5");
    f->txt_noment->setText("B");
    f->txt_clave->setText("k");
    f->txt_rclave->setText("k");
    f->cb_aceptar->click();
    return f->result();
  };
  std::unique_ptr<QDialog> consulta;
  bool sin_boton_cerrar = false;
  al_menu = [&] {
    sin_boton_cerrar = !(p->principal()->windowFlags() & Qt::WindowCloseButtonHint);
    consulta = std::make_unique<QDialog>(p->principal());  // a modeless screen left open
    consulta->show();
    p->principal()->close();  // as the window manager or the end of the session would
  };
  EXPECT_EQ(ejecutar(), 0);
  EXPECT_TRUE(sin_boton_cerrar);
  ASSERT_TRUE(consulta);
  EXPECT_FALSE(consulta->isVisible());  // clean-up closed it
  EXPECT_EQ(p->oapp(), nullptr);
  EXPECT_EQ(p->principal()->windowTitle(), QString());
  EXPECT_TRUE(cajas.cajas.empty());  // no question: the exit routine runs at once
  EXPECT_EQ(terminado, 0);           // and ends the application there
  consulta.reset();
}

// An object whose event handler fails, as a faulty screen would.
class defectuoso : public QObject {
 public:
  bool event(QEvent* e) override {
    if (e->type() == QEvent::User) throw tabla::ErrorTabla("fallo de prueba");
    return QObject::event(e);
  }
};

TEST_F(Arranque, UnErrorEnUnEventoSeRegistraAvisaYTermina) {
  prueba::registro_cajas* c = &cajas;
  cajas.otro = [](QDialog& d) {
    auto* f = qobject_cast<fclave*>(&d);
    if (!f) return 0;
    f->txt_codent->setText("1");
    f->txt_noment->setText("B");
    f->txt_clave->setText("k");
    f->txt_rclave->setText("k");
    f->cb_aceptar->click();
    return f->result();
  };
  defectuoso d;
  d.setObjectName("pantalla");
  al_menu = [&] { QCoreApplication::postEvent(&d, new QEvent(QEvent::User)); };
  EXPECT_EQ(ejecutar(), 0);  // the loop ended through clean-up
  EXPECT_EQ(terminado, 1);
  ASSERT_EQ(c->textos(), std::vector<std::string>{"¡ Error en el Sistema !"});
  EXPECT_EQ(c->cajas[0].titulo, "Error");
  auto errores = tabla::Tabla::abrir(dir / "datos/errores.dbf");
  ASSERT_EQ(errores->cantidad(), 1u);
  EXPECT_EQ(errores->numero(1, 0), 1);
  EXPECT_EQ(texto::recortar(errores->valor(1, 1)), "fallo de prueba");
  EXPECT_NE(std::string(errores->valor(1, 4)).find("pantalla"), std::string::npos);
}

}  // namespace
}  // namespace quelvara
