// What the presentation would reject of a record, listed on the entry screens
// below their buttons after "Grabar" and when a record is viewed: records of
// the rule families that the screens' own checks let through, typed on the
// real screens, and the same records through quelvara-cli validar
// --presentacion.
#include <gtest/gtest.h>

#include <QTest>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "apoyo/cli.h"
#include "apoyo/entradas.h"
#include "apoyo/instalacion.h"
#include "core/app/entrada_3055.h"
#include "core/carga/detalle.h"
#include "core/comun/texto.h"
#include "tests/ui/apoyo_qt.h"
#include "tests/ui/apoyo_teclado.h"
#include "ui/fact2929.h"
#include "ui/fact3055n.h"
#include "ui/fact9999.h"

namespace quelvara {
namespace {

using datos::Formula;
using prueba::elegir;
using prueba::Instalacion;
using prueba::teclear;

using Filas = std::vector<std::pair<std::string, std::string>>;  // field's name, rule's message (UTF-8)

void clic(QPushButton* b) {
  ASSERT_TRUE(b->isVisible()) << b->text().toStdString();
  QTest::mouseClick(b, Qt::LeftButton);
}

// The rows a list shows, and that each row has its expected shape where the rule has one.
Filas filas(const lista_observaciones& l) {
  Filas r;
  for (const auto& f : l.filas) {
    std::string nombre = f[0]->text().toStdString();
    if (!nombre.empty() && nombre.back() == ':') nombre.pop_back();
    r.emplace_back(nombre, f[1]->text().toStdString());
    EXPECT_TRUE(f[2]->text().startsWith(QString::fromUtf8("Se espera: ")) || f[2]->text().isEmpty());
  }
  return r;
}

class Observaciones : public testing::Test {
 public:
  Observaciones() { prueba::app_qt(); }

  template <class F>
  F& abrir() {
    auto f = std::make_unique<F>(oapp());
    F& r = *f;
    r.show();
    QApplication::setActiveWindow(&r);
    QApplication::processEvents();
    pantalla = std::move(f);
    return r;
  }
  pramel& oapp() { return *inst->oapp; }
  std::string cuit() const { return prueba::cuit_valido(1); }
  // An H record of Form 3055 typed after "Agregar"; `importe` as typed.
  void tipear_3055_h(fact3055& f, const QString& refer, const QString& importe) {
    clic(f.btn_agregar);
    prueba::identificar(f, cuit());
    elegir(f.cbo_instrumento, "H");
    teclear(f.txt_refer1, refer);
    teclear(f.txt_nroinst, "e-77");
    teclear(f.txt_foliopat, "f12");
    teclear(f.txt_registro, "reg 3");
    teclear(f.txt_locpcia1, "cordoba");
    teclear(f.txt_folioreal, "fr9");
    teclear(f.txt_feconst, "10032020");
    teclear(f.txt_peramort, "mensual");
    teclear(f.txt_vencto, "01012027");
    teclear(f.txt_importe1, importe);
    teclear(f.txt_ptasa, "12,5");
    teclear(f.txt_tipotasa, "fija");
    teclear(f.txt_totcuotas, "36");
    teclear(f.txt_cuotacanc, "3");
  }
  void grabar(QPushButton* b) {
    inst->ui.respuestas = {Respuesta::Si};
    clic(b);
  }
  // A valid Form 2929 record typed and saved on a screen opened for it.
  fact2929& alta_2929() {
    auto& f = abrir<fact2929>();
    clic(f.btn_agregar);
    prueba::tipear_2929(f, cuit(), "12", "1.234,56");
    grabar(f.btn_grabar);
    return f;
  }
  // The debtor's first record found and shown (the viewing state).
  void ver(fact& f) {
    teclear(f.txt_nroiden, QString::fromStdString(cuit()));
    clic(f.btn_buscar);
    ASSERT_TRUE(f.buscador->isVisible());
    QTest::keyClick(f.buscador->grid, Qt::Key_Return);
    ASSERT_TRUE(f.isVisible());
  }

  // The rows of quelvara-cli validar --presentacion for the form's stored
  // records written as a batch file, by the physical position of each record.
  std::vector<Filas> por_lote(Formula f) {
    const tabla::Tabla& t = oapp().tabla_abierta(f);
    const auto& campos = datos::formulario(f).esquema().campos;
    std::vector<std::string> lineas;
    std::vector<uint32_t> recnos;
    for (const auto& r : Instalacion::contenido(t)) {
      std::string l;
      for (size_t i = 0; i < static_cast<size_t>(datos::formulario(f).campos_lote); ++i) l += r[i];
      lineas.push_back(l);
    }
    const auto archivo = inst->lote("lote.txt", lineas);
    const prueba::Corrida c = prueba::correr_cli({"validar", "--presentacion", "--formula",
                                                  std::string(datos::formulario(f).codigo), "--hasta", oapp().c_redhas,
                                                  archivo.string()},
                                                 inst->dir.ruta());
    EXPECT_NE(c.estado, 2) << c.errores;
    std::vector<Filas> r(lineas.size() + 1);
    std::istringstream in(c.salida);
    for (std::string l; std::getline(in, l);) {
      std::istringstream campos_linea(l);
      std::string formula, nroreg, campo, mensaje;
      std::getline(campos_linea, formula, '\t');
      std::getline(campos_linea, nroreg, '\t');
      std::getline(campos_linea, campo, '\t');
      std::getline(campos_linea, mensaje);
      const int n = std::stoi(campo);
      const std::string nombre = n == 0 ? "registro" : campos.at(static_cast<size_t>(n - 1)).nombre;
      r.at(std::stoul(nroreg)).emplace_back(nombre, texto::utf8(carga::texto_regla(texto::latin1(mensaje))));
    }
    return r;
  }

  std::unique_ptr<Instalacion> inst;
  std::unique_ptr<QWidget> pantalla;
};

TEST_F(Observaciones, LoQueLaPresentacionRechazariaTrasGrabarYAlVer) {
  struct Caso {
    const char* que;
    Formula formula;
    // Typed on the screen; the list the screen shows then.
    std::function<lista_observaciones*(Observaciones&)> hacer;
    Filas esperado;
    size_t registro;  // its physical position among the stored records, for the batch (0: not compared)
  };
  const Caso casos[] = {
      {"2929 que pasa", Formula::F2929, [](Observaciones& o) { return o.alta_2929().observaciones; }, {}, 1},
      {"2929 visto cuando el periodo ya pasa su vencimiento",
       Formula::F2929,
       [](Observaciones& o) {
         fact2929& f = o.alta_2929();
         o.oapp().c_redhas = "20270131";
         o.ver(f);
         return f.observaciones;
       },
       {{"vencto", "Fecha de vencimiento debe ser mayor a la fecha hasta de la Asistencia."}},
       1},
      {"3055 E sin referencia ni domicilio",
       Formula::F3055,
       [](Observaciones& o) {
         auto& f = o.abrir<fact3055>();
         clic(f.btn_agregar);
         teclear(f.txt_nroiden, QString::fromStdString(o.cuit()));
         elegir(f.cbo_instrumento, "E");
         teclear(f.txt_nombre, "fideicomiso");
         teclear(f.txt_vencto, "01012028");
         teclear(f.txt_importe1, "100");
         o.grabar(f.btn_grabar);
         return f.observaciones;
       },
       {{"refer", "Nro. Referencia no puede ser cero."},
        {"dlcalle", "Domicilio Legal Calle no informada."},
        {"dllocal", "Domicilio Legal Localidad no informada."},
        {"dlprov", "Domicilio Legal provincia errónea."},
        {"dlcp", "Domicilio Legal Código Postal erróneo."}},
       1},
      {"3055 referencia repetida",
       Formula::F3055,
       [](Observaciones& o) {
         auto& f = o.abrir<fact3055>();
         o.tipear_3055_h(f, "1234", "1234,56");
         o.grabar(f.btn_grabar);
         EXPECT_TRUE(f.observaciones->isHidden());
         o.tipear_3055_h(f, "1234", "99");
         o.grabar(f.btn_grabar);
         return f.observaciones;
       },
       {{"refer", "Nro. Referencia repetido."}},
       2},
      {"9999 descripcion de dos piezas iguales",
       Formula::F9999,
       [](Observaciones& o) {
         auto& f = o.abrir<fact9999>();
         clic(f.btn_agregar);
         teclear(f.txt_refer_, "7");
         f.cbo_instrumento->setCurrentIndex(0);
         teclear(f.txt_importe_, "50");
         teclear(f.edit1, QString(500, QLatin1Char('a')));
         o.grabar(f.btn_grabar);
         return f.observaciones;
       },
       {{"refer", "Nro.Referencia repetido."}},
       2},
      {"3055 con aforado de otro coeficiente, visto y modificado",
       Formula::F3055,
       [](Observaciones& o) {
         entrada::Datos3055 d = prueba::valido_3055('H');
         d.nroiden = o.cuit();
         d.impafor = valores::Importe(1);  // as a coefficient of earlier left it
         o.oapp().f3055->agregar(entrada::registro_3055(d));
         auto& f = o.abrir<fact3055>();
         o.ver(f);
         EXPECT_EQ(filas(*f.observaciones), (Filas{{"impafor", "Importe Aforado modificado."}}));
         const QPoint esquina = f.pos();
         clic(f.btn_modificar);
         EXPECT_TRUE(f.observaciones->isHidden()) << "hasta que se modifica el registro";
         teclear(f.txt_nombre, "otro nombre");
         o.grabar(f.btn_grabar);
         EXPECT_EQ(f.pos(), esquina);
         return f.observaciones;
       },
       {{"impafor", "Importe Aforado modificado."}},
       0},  // a batch line carries no haircut amount: the import computes it
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.que);
    inst = std::make_unique<Instalacion>();
    lista_observaciones* l = c.hacer(*this);
    EXPECT_EQ(inst->ui.mensajes(), std::vector<std::string>{}) << "las pantallas no lo detienen";
    EXPECT_EQ(filas(*l), c.esperado);
    EXPECT_EQ(l->isVisibleTo(pantalla.get()), !c.esperado.empty()) << "sin lista no ocupa lugar";
    if (!c.esperado.empty()) {
      EXPECT_EQ(l->titulo->text(), QString::fromUtf8("Al generar la presentación este registro sería rechazado:"));
    }
    if (c.registro) {
      EXPECT_EQ(por_lote(c.formula).at(c.registro), c.esperado);
    }
    pantalla.reset();
  }
}

}  // namespace
}  // namespace quelvara
