// The main menu: its pads, pop-ups and bars as the user sees them, and the
// disabling conditions evaluated at the moment the menu is shown.
#include <gtest/gtest.h>

#include <QAction>
#include <QDialog>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <fstream>

#include "apoyo/carpeta_temporal.h"
#include "apoyo/interaccion_guionada.h"
#include "apoyo/registros.h"
#include "core/datos/catalogos.h"
#include "core/app/pramel.h"
#include "core/datos/esquemas.h"
#include "tests/ui/apoyo_qt.h"
#include "ui/menuppal.h"

namespace quelvara {
namespace {

// The texts of a menu's actions, separators as "-", disabled ones with "(x)".
QStringList vista(const QList<QAction*>& acciones) {
  QStringList r;
  for (QAction* a : acciones)
    r << (a->isSeparator() ? QStringLiteral("-") : a->text() + (a->isEnabled() ? "" : "(x)"));
  return r;
}

QStringList vista(QMenu* m) {
  emit m->aboutToShow();  // what the user sees when it opens
  return vista(m->actions());
}

class Menu : public testing::Test {
 protected:
  Menu() {
    oapp.estado = tabla::Tabla::en_memoria(datos::esquema_estado());
    oapp.f3055 = tabla::Tabla::en_memoria(datos::esquema_f3055());
    oapp.f2929 = tabla::Tabla::en_memoria(datos::esquema_f2929());
    oapp.f9999 = tabla::Tabla::en_memoria(datos::esquema_f9999());
    oapp.estado->agregar({"x", "00001", "BANCO"});
    principal.show();
    menu = std::make_unique<menuppal>(contexto{oapp, &principal, [this] { ++salidas; }, nullptr}, principal.menuBar());
  }
  QMenu* popup(const QStringList& camino) {
    QAction* a = menu->accion_de(camino);
    return a ? a->menu() : nullptr;
  }
  QStringList pads() {
    menu->actualizar();
    return vista(principal.menuBar()->actions());
  }

  aplicacion_qt& app = prueba::app_qt();  // before any widget
  prueba::CarpetaTemporal dir;
  prueba::InteraccionGuionada ui;
  pramel oapp{dir.ruta(), ui};
  QMainWindow principal;
  std::unique_ptr<menuppal> menu;
  int salidas = 0;
};

TEST_F(Menu, PadsPopupsYBarrasConSusTeclas) {
  // Texts only: which commands are wired changes as the application grows.
  auto textos = [](QMenu* m) {
    QStringList r;
    for (QAction* a : m->actions()) r << (a->isSeparator() ? QStringLiteral("-") : a->text());
    return r;
  };
  QStringList barra;
  for (QAction* a : principal.menuBar()->actions()) barra << a->text();
  EXPECT_EQ(barra, (QStringList{"Fó&rm. 3055", "Fór&m. 2929", "Fór&m. 9999", "&Fechas", "&Presentación",
                                "&Guía Operativa", "&Salir"}));
  const std::pair<QStringList, QStringList> popups[] = {
      {{"Fórm. 3055"}, {"C&arga", "-", "&Consulta", "&Listado"}},
      {{"Fórm. 3055", "Carga"}, {"Por &Lote", "&Manual"}},
      {{"Fórm. 3055", "Listado"},
       {"&Todos", "-", "&Creditos Hipotecarios", "&Letras", "&Creditos Prendarios", "Ot&ros Creditos",
        "Fideicomisos&A", "Do&Micilios"}},
      {{"Fórm. 3055", "Listado", "Creditos Hipotecarios"}, {"&Todos", "-", "&Pesos", "&Dólares"}},
      {{"Fórm. 3055", "Listado", "Letras"}, {"&Todos", "-", "&Pesos", "&Dólares"}},
      {{"Fórm. 3055", "Listado", "Otros Creditos"}, {"&Todos", "-", "&Pesos", "&Dolares"}},
      {{"Fórm. 3055", "Listado", "FideicomisosA"}, {"&Todos", "-", "&Pesos", "&Dolares"}},
      {{"Fórm. 2929"}, {" C&arga", "-", "&Consulta", "&Listado"}},
      {{"Fórm. 2929", " Carga"}, {"Por &Lote", "Manual"}},
      {{"Fórm. 2929", "Listado"}, {"&Todos", "-", "&Pagarés", "&Tarjetas", "Fideicomisos&B", "Do&Micilios"}},
      {{"Fórm. 2929", "Listado", "Tarjetas"}, {"&Todos", "-", "&Pesos", "&Dolares"}},
      {{"Fórm. 9999"}, {"C&arga", "-", "&Consulta", "&Listados"}},
      {{"Fórm. 9999", "Carga"}, {"Por &Lote", "&Manual"}},
      {{"Fórm. 9999", "Listados"}, {"&Todos", "-", "&Otros Activos", "&Hipotecas de Inmueble"}},
      {{"Fórm. 9999", "Listados", "Hipotecas de Inmueble"}, {"&Todos", "-", "&Pesos", "&Dólares"}},
      {{"Presentación"}, {"&Nueva", "&Generar", "&Comparar con la anterior"}},
      {{"Presentación", "Generar"}, {"A Disco &Rígido"}},
  };
  for (const auto& [camino, esperado] : popups) {
    QMenu* m = popup(camino);
    ASSERT_TRUE(m) << camino.join("/").toStdString();
    EXPECT_EQ(textos(m), esperado) << camino.join("/").toStdString();
  }
}

TEST_F(Menu, UnComandoSinConstruirSeVeDeshabilitado) {
  // With every table filled and no screen open, a command bar is enabled
  // exactly when it has an action.
  oapp.f3055->agregar({"3055", "000001"});
  oapp.f2929->agregar({"2929", "000001"});
  oapp.f9999->agregar({"9999", "000001"});
  std::function<void(const std::vector<barra>&, QStringList)> recorrer = [&](const std::vector<barra>& bs,
                                                                             QStringList camino) {
    if (!camino.isEmpty()) emit popup(camino)->aboutToShow();
    for (const barra& b : bs) {
      if (b.prompt.isEmpty()) continue;
      QStringList aqui = camino;
      aqui << QString(b.prompt).remove('&');
      QAction* a = menu->accion_de(aqui);
      ASSERT_TRUE(a) << aqui.join("/").toStdString();
      if (b.popup.empty()) {
        EXPECT_EQ(a->isEnabled(), static_cast<bool>(b.hacer)) << aqui.join("/").toStdString();
      } else {
        EXPECT_TRUE(a->isEnabled()) << aqui.join("/").toStdString();
        recorrer(b.popup, aqui);
      }
    }
  };
  menu->actualizar();
  recorrer(definicion_menuppal(), {});
}

TEST_F(Menu, CondicionesSegunLasTablasAlMostrarse) {
  QMenu* m9999 = popup({"Fórm. 9999"});
  QMenu* m3055 = popup({"Fórm. 3055"});
  EXPECT_EQ(vista(m9999)[3], "&Listados(x)");
  oapp.f9999->agregar({"9999", "000001", "A", "P", "00000000100", "01", "casa"});
  // Evaluated afresh: only f9999 holds records.
  EXPECT_EQ(pads()[4], "&Presentación");
  EXPECT_EQ(vista(m9999)[3], "&Listados");
  EXPECT_EQ(vista(m3055)[3], "&Listado(x)");
  oapp.f9999->vaciar();
  EXPECT_EQ(pads()[4], "&Presentación(x)");
  EXPECT_EQ(vista(m9999)[3], "&Listados(x)");

  // "Fechas" needs the entity registered.
  EXPECT_EQ(pads()[3], "&Fechas");
  oapp.estado = tabla::Tabla::en_memoria(datos::esquema_estado());
  EXPECT_EQ(pads()[3], "&Fechas(x)");
}

TEST_F(Menu, ConUnaPantallaAbiertaSoloLaGuia) {
  oapp.f3055->agregar({"3055", "000001"});
  QDialog consulta(&principal);  // a modeless screen, like a consultation
  consulta.show();
  EXPECT_EQ(pads(), (QStringList{"Fó&rm. 3055(x)", "Fór&m. 2929(x)", "Fór&m. 9999(x)", "&Fechas(x)",
                                 "&Presentación(x)", "&Guía Operativa", "&Salir(x)"}));
  consulta.close();
  EXPECT_EQ(pads()[0], "Fó&rm. 3055");
  EXPECT_EQ(pads()[4], "&Presentación");
}

TEST_F(Menu, SalirPreguntaYConNoSigue) {
  QAction* salir = menu->accion_de({"Salir"});
  ui.respuestas = {Respuesta::No, Respuesta::Si};
  salir->trigger();
  EXPECT_EQ(salidas, 0);
  ASSERT_EQ(ui.de_tipo("pregunta").size(), 1u);
  const auto p = ui.de_tipo("pregunta")[0];
  EXPECT_EQ(p.texto, "¿ Está seguro que quiere abandonar la aplicación ?");
  EXPECT_EQ(p.titulo, "Atención");
  EXPECT_EQ(p.botones, Botones::SiNo);
  EXPECT_EQ(p.por_defecto, Respuesta::No);
  EXPECT_EQ(pads().size(), 7);  // the menu is intact
  salir->trigger();
  EXPECT_EQ(salidas, 1);
}

TEST_F(Menu, FechasAbreElPeriodoYLaGuiaFaltanteAvisa) {
  ui.periodos = {false};
  menu->accion_de({"Fechas"})->trigger();
  ASSERT_EQ(ui.de_tipo("periodo").size(), 1u);
  EXPECT_EQ(ui.de_tipo("periodo")[0].texto, "");  // without the parameter

  menu->accion_de({"Guía Operativa"})->trigger();
  ASSERT_EQ(ui.mensajes().size(), 1u);
  EXPECT_NE(ui.mensajes()[0].find("No se encuentra la Guía Operativa"), std::string::npos);
  EXPECT_NE(ui.mensajes()[0].find("guia_tolmira.pdf"), std::string::npos);
}

// "Guía Operativa" with no PDF viewer on the desktop says so, even though the
// desktop's opener starts; with one, the guide is handed to the opener.
TEST_F(Menu, GuiaSinVisorDePdfAvisa) {
#ifdef _WIN32
  GTEST_SKIP() << "el abridor de documentos probado aquí es el de los escritorios de Linux (xdg-open)";
#endif
  auto escribir = [](const std::filesystem::path& p, const std::string& t) { std::ofstream(p) << t; };
  escribir(dir / "guia_tolmira.pdf", "%PDF-1.4\n");
  prueba::CarpetaTemporal bin;
  const std::filesystem::path abierto = bin / "abierto";
  escribir(bin / "xdg-open", "#!/bin/sh\necho \"$1\" > '" + abierto.string() + "'\n");
  const QByteArray path = qgetenv("PATH"), escritorio = qgetenv("XDG_CURRENT_DESKTOP");
  qputenv("PATH", QByteArray::fromStdString(bin.ruta().string()) + ":/bin:/usr/bin");
  qunsetenv("XDG_CURRENT_DESKTOP");
  for (const char* visor : {"", "visor.desktop"}) {
    SCOPED_TRACE(visor);
    escribir(bin / "xdg-mime", std::string("#!/bin/sh\necho ") + visor + "\n");
    for (const char* p : {"xdg-open", "xdg-mime"})
      std::filesystem::permissions(bin / p, std::filesystem::perms::owner_all);
    ui.eventos.clear();
    std::filesystem::remove(abierto);
    menu->accion_de({"Guía Operativa"})->trigger();
    if (*visor == 0) {
      ASSERT_EQ(ui.mensajes().size(), 1u);
      EXPECT_NE(ui.mensajes()[0].find("No hay un programa para ver documentos PDF"), std::string::npos);
      EXPECT_NE(ui.mensajes()[0].find("guia_tolmira.pdf"), std::string::npos);
    } else {
      EXPECT_TRUE(ui.mensajes().empty());
      for (int i = 0; i < 500 && !std::filesystem::exists(abierto); ++i) QTest::qWait(10);
      EXPECT_NE(prueba::leer_archivo(abierto).find("guia_tolmira.pdf"), std::string::npos);
    }
  }
  qputenv("PATH", path);
  if (!escritorio.isEmpty()) qputenv("XDG_CURRENT_DESKTOP", escritorio);
}

// Every listing command calls its form's listing with the arguments in the
// form's order (Form 2929: the currency first).
TEST_F(Menu, ListadosConSusArgumentos) {
  std::filesystem::copy(std::filesystem::path(QV_DIR_FUENTES) / "reports", dir / "reports");
  oapp.aforo = datos::crear_aforo();
  oapp.provincias = datos::crear_provincias();
  auto con = [](prueba::Registro r, const char* mon, std::vector<std::string> mas = {}) {
    r.con(3, mon);
    auto c = r.campos;
    c.insert(c.end(), mas.begin(), mas.end());
    return c;
  };
  oapp.f3055->agregar(con(prueba::registro_3055(1, 'H'), "P", {"00000000005"}));
  oapp.f3055->agregar(con(prueba::registro_3055(2, 'H'), "D", {"00000000005"}));
  oapp.f3055->agregar(con(prueba::registro_3055(3, 'N'), "P", {"00000000005"}));
  oapp.f2929->agregar(con(prueba::registro_2929(4, 'G'), "D", {"00000000200"}));
  oapp.f2929->agregar(con(prueba::registro_2929(5, 'T'), "P", {"00000000200"}));
  auto item = prueba::registro_9999(6);
  item.con(3, "I").con(4, "D");
  oapp.f9999->agregar(item.campos);
  const std::string f3 = "Fórm. 3055 - ", f2 = "Fórm. 2929 - ", s1 = " - Situación 1";
  struct Caso {
    QStringList camino;
    std::vector<std::string> vistas;  // all of them, or the first of "Todos"
  } casos[] = {
      {{"Fórm. 3055", "Listado", "Todos"}, {"rhipo|" + f3 + "Créditos Hipotecarios - Pesos" + s1 + "|1"}},
      {{"Fórm. 3055", "Listado", "Creditos Hipotecarios", "Dólares"},
       {"rhipo|" + f3 + "Créditos Hipotecarios - Dólares" + s1 + "|1"}},
      {{"Fórm. 3055", "Listado", "Creditos Hipotecarios", "Todos"},
       {"rhipo|" + f3 + "Créditos Hipotecarios - Pesos" + s1 + "|1",
        "rhipo|" + f3 + "Créditos Hipotecarios - Dólares" + s1 + "|1"}},
      {{"Fórm. 3055", "Listado", "Otros Creditos", "Pesos"}, {"rprenda|" + f3 + "Otros Creditos - Pesos" + s1 + "|1"}},
      {{"Fórm. 3055", "Listado", "Letras", "Pesos"}, {}},
      {{"Fórm. 3055", "Listado", "DoMicilios"},
       {"rdomi|" + f3 + "Domicilios legales - Créditos Hipotecarios - Pesos" + s1 + "|1",
        "rdomi|" + f3 + "Domicilios legales - Créditos Hipotecarios - Dólares" + s1 + "|1",
        "rdomi|" + f3 + "Domicilios legales - Otros Creditos - Pesos" + s1 + "|1"}},
      {{"Fórm. 2929", "Listado", "Todos"}, {"rdocum|" + f2 + "Pagarés - Dólares" + s1 + "|1"}},
      {{"Fórm. 2929", "Listado", "Pagarés", "Dolares"}, {"rdocum|" + f2 + "Pagarés - Dólares - Situaciones 1 y 2|1"}},
      {{"Fórm. 2929", "Listado", "Pagarés", "Pesos"}, {}},
      {{"Fórm. 2929", "Listado", "Tarjetas", "Todos"},
       {"rdocum|" + f2 + "Saldos deudores de tarjetas de crédito - Pesos" + s1 + "|1"}},
      {{"Fórm. 2929", "Listado", "DoMicilios"},
       {"rdomi2929|" + f2 + "Domicilios legales - Pagarés - Dólares" + s1 + "|1",
        "rdomi2929|" + f2 + "Domicilios legales - Saldos deudores de tarjetas de crédito - Pesos" + s1 + "|1"}},
      {{"Fórm. 9999", "Listados", "Hipotecas de Inmueble", "Dólares"},
       {"rotact|Fórm. 9999 - Hipoteca sobre inmuebles propios de la entidad - Dólares|1"}},
      {{"Fórm. 9999", "Listados", "Otros Activos", "Todos"}, {}},
  };
  for (const auto& c : casos) {
    ui.eventos.clear();
    QAction* a = menu->accion_de(c.camino);
    ASSERT_TRUE(a && a->isEnabled()) << c.camino.join("/").toStdString();
    a->trigger();
    auto v = ui.vistas();
    if (c.camino.last() == "Todos" && c.camino.size() == 3) v.resize(std::min<size_t>(v.size(), 1));
    EXPECT_EQ(v, c.vistas) << c.camino.join("/").toStdString() << prueba::mostrados(ui.mensajes());
    EXPECT_TRUE(ui.mensajes().empty()) << c.camino.join("/").toStdString() << prueba::mostrados(ui.mensajes());
  }

  // "Todos" and "Tarjetas" share the T: the first press chooses "Todos", the first of them.
  ui.eventos.clear();
  QMenu* listado = popup({"Fórm. 2929", "Listado"});
  ASSERT_TRUE(listado);
  listado->popup(principal.geometry().center());
  QTest::keyClick(listado, Qt::Key_T);
  auto v = ui.vistas();
  v.resize(std::min<size_t>(v.size(), 1));
  EXPECT_EQ(v, std::vector<std::string>{"rdocum|" + f2 + "Pagarés - Dólares" + s1 + "|1"});
  EXPECT_FALSE(listado->isVisible());
}

}  // namespace
}  // namespace quelvara
