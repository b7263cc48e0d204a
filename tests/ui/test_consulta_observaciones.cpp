// "Solo registros con observaciones" on the consultation screens: the grid
// keeps the records the presentation check rejects, each with its first
// message, as the presentation itself finds them; the check runs on a thread
// while the grid stays in use, is made again when the table changes, and a
// screen closed meanwhile stops it.
#include <gtest/gtest.h>

#include <QAbstractItemDelegate>
#include <QCheckBox>
#include <QLabel>
#include <QMainWindow>
#include <QPointer>
#include <QProgressBar>
#include <QTableView>
#include <QTest>
#include <filesystem>
#include <map>
#include <set>

#include "apoyo/carpeta_temporal.h"
#include "apoyo/interaccion_guionada.h"
#include "apoyo/registros.h"
#include "core/app/pramel.h"
#include "core/comun/texto.h"
#include "core/comun/valores.h"
#include "core/datos/catalogos.h"
#include "core/datos/esquemas.h"
#include "tests/ui/apoyo_qt.h"
#include "ui/fcon2929.h"
#include "ui/fcon3055.h"
#include "ui/fcon9999.h"
#include "ui/varios.h"

namespace quelvara {
namespace {

using datos::Formula;

QString q(std::string_view latin1) {
  return QString::fromLatin1(latin1.data(), static_cast<qsizetype>(latin1.size()));
}

class ConsultaObservaciones : public testing::Test {
 protected:
  ConsultaObservaciones() {
    std::filesystem::create_directories(dir.ruta() / "datos");
    oapp.f3055 = tabla::Tabla::en_memoria(datos::esquema_f3055());
    oapp.f2929 = tabla::Tabla::en_memoria(datos::esquema_f2929());
    oapp.f9999 = tabla::Tabla::en_memoria(datos::esquema_f9999());
    oapp.provincias = datos::crear_provincias();
    oapp.aforo = datos::crear_aforo();
    oapp.codent = "00042";
    oapp.noment = "BANCO";
    oapp.c_reddes = std::string(prueba::periodo_desde);
    oapp.c_redhas = std::string(prueba::periodo_hasta);
    principal.show();
  }
  ~ConsultaObservaciones() override {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (qobject_cast<fcon*>(w)) delete w;
  }

  // A stored record of Form 2929 or 3055: the batch record and its haircut
  // amount, right or (`mal_aforado`) one hundredth off.
  std::vector<std::string> guardado(const prueba::Registro& r, bool mal_aforado = false) {
    std::vector<std::string> v = r.campos;
    const valores::Coeficiente coef = datos::coeficiente_aforo(*oapp.aforo, v[4]).value_or(valores::Coeficiente{});
    const valores::Importe importe = valores::Importe::del_campo(v[r.formula == Formula::F2929 ? 13 : 20]);
    v.push_back((importe.aforado(coef) + valores::Importe(mal_aforado ? 1 : 0)).campo());
    return v;
  }

  // `n` records of the form, about a third of them with a fault the entry
  // screens let through: a wrong haircut amount, a record repeated, a blank
  // name; Form 9999 a gap in the sequence and a description the rules refuse.
  void llenar(Formula f, int n) {
    tabla::Tabla& t = oapp.tabla_abierta(f);
    tabla::Tabla::Lote lote(t);
    for (int i = 1; i <= n; ++i) {
      const int falla = i % 7;
      if (f == Formula::F9999) {
        lote.agregar(prueba::registro_9999(i, 1, falla == 1 ? "01" : "casa").campos);
        lote.agregar(prueba::registro_9999(i, falla == 2 ? 3 : 2, "quinta").campos);
        continue;
      }
      prueba::Registro r = f == Formula::F2929 ? prueba::registro_2929(i) : prueba::registro_3055(i);
      if (falla == 3) r.con(7, "");
      lote.agregar(guardado(r, falla == 1));
      if (falla == 2) lote.agregar(guardado(r));
    }
    lote.confirmar();
  }

  // What the presentation finds, by record: the messages as berror holds them.
  std::map<uint32_t, std::vector<std::string>> de_la_presentacion(Formula f) {
    oapp.verifica_presentacion(f);
    std::map<uint32_t, std::vector<std::string>> r;
    oapp.berror->fijar_orden("");
    for (uint32_t n : oapp.berror->recorrido())
      r[static_cast<uint32_t>(oapp.berror->numero(n, 1))].emplace_back(texto::recortar_der(oapp.berror->valor(n, 3)));
    return r;
  }

  static fcon* abrir(pramel& o, Formula f, QWidget* principal) {
    switch (f) {
      case Formula::F2929: return fcon2929::abrir(o, principal);
      case Formula::F3055: return fcon3055::abrir(o, principal);
      case Formula::F9999: return fcon9999::abrir(o, principal);
    }
    return nullptr;
  }
  static int columna(fcon* p, const QString& titulo) {
    for (int c = 0; c < p->modelo()->columnCount(); ++c)
      if (p->modelo()->headerData(c, Qt::Horizontal).toString() == titulo) return c;
    return -1;
  }
  static QStringList encabezados(fcon* p) {
    QStringList r;
    for (int c = 0; c < p->modelo()->columnCount(); ++c) r << p->modelo()->headerData(c, Qt::Horizontal).toString();
    return r;
  }
  static QString celda(fcon* p, int fila, const QString& titulo) {
    return p->modelo()->index(fila, columna(p, titulo)).data().toString();
  }
  // Ticks the box and waits for the check's end, as the user sees it.
  static void marcar_y_esperar(fcon* p, bool marcar = true) {
    if (marcar) p->chk_observaciones->click();
    QTRY_VERIFY_WITH_TIMEOUT(!p->revisando(), 60000);
    QTRY_VERIFY_WITH_TIMEOUT(!p->barra_revision->isVisible(), 5000);
  }
  static std::string cuenta(size_t n) { return consulta::rechazados(n); }

  aplicacion_qt& app = prueba::app_qt();
  prueba::CarpetaTemporal dir;
  prueba::InteraccionGuionada ui;
  pramel oapp{dir.ruta(), ui};
  QMainWindow principal;
};

TEST_F(ConsultaObservaciones, ElFiltroEsLoQueLaPresentacionRechazaraYLaFichaLoDetalla) {
  for (Formula f : {Formula::F2929, Formula::F3055, Formula::F9999}) {
    SCOPED_TRACE(datos::formulario(f).codigo);
    llenar(f, 70);
    const auto esperado = de_la_presentacion(f);
    tabla::Tabla& t = oapp.tabla_abierta(f);
    ASSERT_FALSE(esperado.empty());
    ASSERT_LT(esperado.size(), t.cantidad());  // some records pass

    fcon* p = abrir(oapp, f, &principal);
    const QStringList columnas = encabezados(p);
    const int filas = p->modelo()->rowCount();
    QLabel* cuenta_lbl = p->lbl_cuenta();
    ASSERT_TRUE(cuenta_lbl);
    const QString ayuda = cuenta_lbl->text();
    marcar_y_esperar(p);
    EXPECT_EQ(cuenta_lbl->text(), q(cuenta(esperado.size())));
    EXPECT_TRUE(cuenta_lbl->isVisible());
    ASSERT_EQ(columna(p, "Primera observación"), columna(p, f == Formula::F2929 ? "Nro.Ref." : "Nro. Ref.") + 1);
    // Form 9999's description stays last, drawn cut to what fits.
    const int ultima = p->modelo()->columnCount() - 1;
    if (f == Formula::F9999) {
      EXPECT_EQ(encabezados(p).back(), "Descripción");
      EXPECT_NE(p->grilla->itemDelegateForColumn(ultima), nullptr);
      EXPECT_EQ(p->grilla->itemDelegateForColumn(columna(p, "Primera observación")), nullptr);
    }

    // Each row shows a record (Form 9999: an item) the presentation rejects,
    // with the first message of the first of its records; none is left out.
    std::map<std::string, std::string> primeros;  // by reference + currency: what a row must show
    for (const auto& [recno, mensajes] : esperado) {
      const std::string clave = std::string(t.valor(recno, 1)) + "/" +
                                std::string(t.valor(recno, f == Formula::F9999 ? 3 : 2));
      if (f != Formula::F9999) primeros.emplace(std::to_string(recno), mensajes.front());
      else primeros.emplace(clave, mensajes.front());  // the first row in sequence order comes first
    }
    std::set<std::string> vistos;
    for (int i = 0; i < p->modelo()->rowCount(); ++i) {
      const uint32_t r = p->modelo()->recno(i);
      const std::string clave = f == Formula::F9999 ? celda(p, i, "Nro. Ref.").toStdString() + "/" +
                                                          celda(p, i, "Moneda").toStdString()
                                                    : std::to_string(r);
      ASSERT_TRUE(primeros.count(clave)) << "fila " << i << " sin observaciones: " << clave;
      EXPECT_EQ(celda(p, i, "Primera observación"), q(primeros[clave])) << clave;
      vistos.insert(clave);
    }
    EXPECT_EQ(vistos.size(), primeros.size());

    // The sheet of a record lists every message of it.
    QString lista;
    prueba::registro_cajas cajas;
    cajas.otro = [&](QDialog& d) {
      if (auto* x = qobject_cast<ficha_registro*>(&d))
        lista = x->valor(QString::fromUtf8("Observaciones de la presentación"));
      return int(QDialog::Rejected);
    };
    if (f != Formula::F9999) {
      const uint32_t r = p->modelo()->recno(0);
      p->ver_fila(0);
      const QStringList lineas = lista.split('\n');
      ASSERT_EQ(lineas.size(), static_cast<qsizetype>(esperado.at(r).size())) << lista.toStdString();
      for (qsizetype k = 0; k < lineas.size(); ++k)
        EXPECT_TRUE(lineas[k].endsWith(": " + q(esperado.at(r)[static_cast<size_t>(k)]))) << lineas[k].toStdString();
    } else {
      p->ver_fila(0);
      EXPECT_FALSE(lista.isEmpty());
    }

    // Unticked, the screen is as it was.
    p->chk_observaciones->click();
    EXPECT_EQ(encabezados(p), columnas);
    if (f == Formula::F9999) {
      EXPECT_NE(p->grilla->itemDelegateForColumn(ultima - 1), nullptr);
    }
    EXPECT_EQ(p->modelo()->rowCount(), filas);
    EXPECT_EQ(cuenta_lbl->text(), ayuda);
    if (!p->lbl_ayuda) {
      EXPECT_FALSE(cuenta_lbl->isVisible());
    }
    lista.clear();
    p->ver_fila(0);
    EXPECT_TRUE(lista.isEmpty());
    QTest::mouseClick(p->btn_salir1, Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

TEST_F(ConsultaObservaciones, UnCambioDeLaTablaSeRevisaDeNuevo) {
  llenar(Formula::F3055, 70);
  fcon* p = abrir(oapp, Formula::F3055, &principal);
  marcar_y_esperar(p);
  const int antes = p->modelo()->rowCount();
  ASSERT_GT(antes, 0);
  // A rejected record mended, a passing one spoiled (a blank name), another
  // added with a wrong haircut amount.
  const uint32_t mal = p->modelo()->recno(0);
  uint32_t bien = 1;
  while (p->modelo()->fila_de(bien) >= 0) ++bien;
  std::vector<std::string> v;
  oapp.f3055->leer(mal, v);
  const auto arreglado = guardado(prueba::registro_3055(static_cast<int>(texto::valor_numerico(v[1]))));
  std::vector<std::pair<int, std::string>> todo;
  for (size_t k = 0; k < arreglado.size(); ++k) todo.emplace_back(static_cast<int>(k), arreglado[k]);
  oapp.f3055->reemplazar(mal, todo);
  oapp.f3055->reemplazar(bien, {{6, ""}});
  const uint32_t nuevo = oapp.f3055->agregar(guardado(prueba::registro_3055(500), true));

  QTRY_VERIFY_WITH_TIMEOUT(p->modelo()->fila_de(bien) >= 0 && !p->revisando(), 60000);
  EXPECT_LT(p->modelo()->fila_de(mal), 0);
  EXPECT_GE(p->modelo()->fila_de(nuevo), 0);
  const auto esperado = de_la_presentacion(Formula::F3055);
  EXPECT_EQ(p->modelo()->rowCount(), static_cast<int>(esperado.size()));
  EXPECT_EQ(p->lbl_cuenta()->text(), q(cuenta(esperado.size())));
  EXPECT_EQ(p->modelo()->rowCount(), antes + 1);
}

// A check of many records: the grid is used while it runs, and closing the
// screen stops it at once, without waiting for the rest nor touching what is
// gone.
TEST_F(ConsultaObservaciones, LaGrillaSigueEnUsoYCerrarDetieneLaRevision) {
  {
    tabla::Tabla::Lote lote(*oapp.f3055);
    for (int i = 0; i < 200000; ++i) lote.agregar(guardado(prueba::registro_3055(i % 999999 + 1), i % 5 == 0));
    lote.confirmar();
  }
  for (bool cerrar_antes : {true, false}) {
    SCOPED_TRACE(cerrar_antes ? "cerrada durante la revision" : "revision completa");
    fcon* p = abrir(oapp, Formula::F3055, &principal);
    const int filas = p->modelo()->rowCount();
    p->chk_observaciones->click();
    ASSERT_TRUE(p->revisando());
    EXPECT_TRUE(p->barra_revision->isVisible());
    QTest::keyClick(p->grilla, Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(p->grilla->currentIndex().row(), filas - 1);
    EXPECT_EQ(p->modelo()->rowCount(), filas);
    if (!cerrar_antes) {
      marcar_y_esperar(p, false);
      EXPECT_EQ(p->lbl_cuenta()->text(), q(cuenta(de_la_presentacion(Formula::F3055).size())));
    }
    QPointer<fcon> viva(p);
    QTest::mouseClick(p->btn_salir1, Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(viva);
  }
}

}  // namespace
}  // namespace quelvara
