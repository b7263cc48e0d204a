// "Comparar con la anterior" of the menu "Presentación", offscreen: chosen
// with its hot key, what the tables would be presented as today compared
// with the latest presentation folder, shown in the real preview and saved
// as PDF from it; the PDF's rows read back and checked against what
// quelvara-cli comparar says for the same two presentations. Without an
// earlier presentation, a message; another folder from the folder dialog.
#include <gtest/gtest.h>

#include <QFileDialog>
#include <QMainWindow>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <map>

#include "apoyo/carpeta_temporal.h"
#include "apoyo/cli.h"
#include "apoyo/interaccion_guionada.h"
#include "apoyo/registros.h"
#include "core/app/pramel.h"
#include "core/comun/texto.h"
#include "core/datos/catalogos.h"
#include "core/datos/esquemas.h"
#include "core/presentacion/escritura.h"
#include "tests/ui/apoyo_qt.h"
#include "ui/fvista_previa.h"
#include "ui/menuppal.h"
#include "ui/rutas_qt.h"

namespace quelvara {
namespace {

namespace fs = std::filesystem;

// Splits a text at a character.
std::vector<std::string> partes(const std::string& s, char sep) {
  std::vector<std::string> r(1);
  for (char c : s) {
    if (c == sep) r.emplace_back();
    else r.back() += c;
  }
  if (r.back().empty()) r.pop_back();
  return r;
}

// A line of the PDF's text with every run of blanks made one.
std::string simple(const std::string& s) { return QString::fromStdString(s).simplified().toStdString(); }

// The three stored tables of one state of the forms.
struct Tablas {
  std::unique_ptr<tabla::Tabla> f2929 = tabla::Tabla::en_memoria(datos::esquema_f2929());
  std::unique_ptr<tabla::Tabla> f3055 = tabla::Tabla::en_memoria(datos::esquema_f3055());
  std::unique_ptr<tabla::Tabla> f9999 = tabla::Tabla::en_memoria(datos::esquema_f9999());

  // A stored record: the batch fields, and the haircut amount of Forms 2929 and 3055.
  Tablas& con(const prueba::Registro& r, const std::string& impafor = "") {
    std::vector<std::string> c = r.campos;
    if (r.formula != datos::Formula::F9999) c.push_back(impafor);
    (r.formula == datos::Formula::F2929 ? *f2929 : r.formula == datos::Formula::F3055 ? *f3055 : *f9999).agregar(c);
    return *this;
  }
  // Their presentation files, written by the one writer into `carpeta`.
  void presentar(const fs::path& carpeta) const {
    fs::create_directories(carpeta);
    presentacion::escribir_archivos({f2929.get(), f3055.get(), f9999.get()}, {"00123", "20260101", "20261231", "2.00"},
                                    carpeta);
  }
};

class Comparacion : public testing::Test {
 protected:
  Comparacion() {
    fs::copy(fs::path(QV_DIR_FUENTES) / "reports", dir / "reports");
    oapp.aforo = datos::crear_aforo();
    oapp.estado = tabla::Tabla::en_memoria(datos::esquema_estado());
    oapp.estado->agregar({"x", "00123", "BANCO"});
    oapp.codent = "00123";
    oapp.noment = "BANCO";
    oapp.c_reddes = "20260201";
    oapp.c_redhas = "20261130";
    ui.fijar_app(&oapp);
    ui.fijar_ventana(&principal);
    principal.show();
    menu = std::make_unique<menuppal>(contexto{oapp, &principal, [] {}, nullptr}, principal.menuBar());
    cajas.otro = [this](QDialog& d) { return atender(d); };
  }

  // Today's tables become the application's.
  void usar(Tablas& t) {
    oapp.f2929 = std::move(t.f2929);
    oapp.f3055 = std::move(t.f3055);
    oapp.f9999 = std::move(t.f9999);
  }

  // The bar chosen as the clerk does: the pop-up opened and its hot key pressed.
  void comparar_con_la_tecla() {
    fs::remove(pdf);
    QMenu* m = menu->accion_de({"Presentación"})->menu();
    ASSERT_TRUE(m);
    m->popup(principal.geometry().center());
    QTest::qWait(1);
    QTest::keyClick(m, Qt::Key_C);
    EXPECT_FALSE(m->isVisible());
  }

  // The preview is saved as PDF through its button and closed; the folder
  // dialog chooses `carpeta`.
  int atender(QDialog& d) {
    if (auto* f = qobject_cast<fvista_previa*>(&d)) {
      ++vistas;
      titulo_vista = f->windowTitle().toStdString();
      f->show();
      QTest::qWait(1);
      f->findChild<QPushButton*>("btn_pdf")->click();
      f->btn_cerrar->click();
      return f->result();
    }
    if (auto* f = qobject_cast<QFileDialog*>(&d)) {
      if (f->objectName() == "elegir_carpeta") {
        inicial_carpeta = ruta_qt(f->directory().absolutePath());
        f->selectFile(texto_ruta(carpeta));
      } else {
        f->selectFile(texto_ruta(pdf));
      }
      return QDialog::Accepted;
    }
    ADD_FAILURE() << "diálogo inesperado: " << d.metaObject()->className();
    return QDialog::Rejected;
  }

  aplicacion_qt& app = prueba::app_qt();  // before any widget
  prueba::CarpetaTemporal dir;
  interaccion_qt ui;
  pramel oapp{dir.ruta(), ui};
  QMainWindow principal;
  std::unique_ptr<menuppal> menu;
  prueba::registro_cajas cajas;
  fs::path pdf = dir / "comparacion.pdf", carpeta, inicial_carpeta;
  int vistas = 0;
  std::string titulo_vista;
};

TEST_F(Comparacion, LaTeclaComparaConLaUltimaYElInformeDiceLoQueElComandoDeLinea) {
  using prueba::registro_2929, prueba::registro_3055, prueba::registro_9999;
  Tablas antes, ahora;
  antes.con(registro_2929(1), "00000000200");
  for (int r : {1, 2, 3, 4}) antes.con(registro_3055(r), "00000000006");
  antes.con(registro_9999(5, 1, "CASA"));
  // An older presentation and a later one: the later is compared with.
  Tablas().con(registro_3055(9), "00000000006").presentar(dir / "present" / "20251201");
  antes.presentar(dir / "present" / "20260105");
  fs::create_directories(dir / "present" / "20260110");  // a folder left without its files
  // Added 5, withdrawn 2, the amount of 3 changed, the CUIT of 4 changed; an item of Form 9999 added.
  ahora.con(registro_2929(1), "00000000200");
  ahora.con(registro_3055(5), "00000000006");
  ahora.con(registro_3055(4).con(6, prueba::cuit_valido(40)), "00000000006");
  ahora.con(registro_3055(3).con(21, "00000012345"), "00000009876");
  ahora.con(registro_3055(1), "00000000006");
  ahora.con(registro_9999(5, 1, "CASA")).con(registro_9999(6, 1, "GALPON"));
  ahora.presentar(dir / "hoy");  // the same, written, for quelvara-cli
  usar(ahora);

  comparar_con_la_tecla();
  ASSERT_EQ(vistas, 1) << prueba::mostrados(cajas.textos());
  ASSERT_EQ(cajas.cajas.size(), 1u);
  EXPECT_EQ(cajas.cajas[0].texto,
            "La última presentación generada es la del 05/01/2026.\n¿Desea compararla con la que se generaría "
            "hoy?\n\nResponda No para elegir la carpeta de otra presentación.");
  EXPECT_EQ(cajas.cajas[0].por_defecto, QMessageBox::Yes);
  EXPECT_EQ(titulo_vista, "Comparación con la presentación del 05/01/2026");
  ASSERT_TRUE(fs::exists(pdf));
  const std::vector<std::string> paginas = partes(prueba::texto_de_pdf(pdf, true), '\f');
  ASSERT_GE(paginas.size(), 2u);
  EXPECT_NE(paginas[0].find("Totales por fórmula, instrumento y moneda"), std::string::npos) << paginas[0];

  // What quelvara-cli says of the same two presentations.
  const fs::path anterior = dir / "present" / "20260105";
  const prueba::Corrida resumen = prueba::correr_cli({"comparar", "--anterior", anterior.string(), "--actual",
                                                      (dir / "hoy").string(), "--resumen"},
                                                     dir.ruta());
  const prueba::Corrida detalle = prueba::correr_cli({"comparar", "--anterior", anterior.string(), "--actual",
                                                      (dir / "hoy").string()},
                                                     dir.ruta());
  ASSERT_EQ(resumen.estado, 1) << resumen.errores;
  ASSERT_EQ(detalle.estado, 1) << detalle.errores;

  // The totals page: per form its counts, then a row per instrument and
  // currency (the instrument's name on the row's first line).
  std::vector<std::string> esperadas, totales;
  std::map<std::string, std::vector<std::string>> cuentas;  // form: altas, bajas, cambios
  std::map<std::string, std::string> filas;                 // form|inst|mon: the amounts of the row
  std::vector<std::string> orden;
  for (const std::string& l : partes(resumen.salida, '\n')) {
    const std::vector<std::string> c = partes(l, '\t');
    if (c.size() == 3) {
      cuentas[c[0]].push_back(c[2]);
      if (c[1] == "altas") orden.push_back(c[0]);
      continue;
    }
    ASSERT_EQ(c.size(), 7u) << l;
    const std::string k = c[0] + "|" + c[1] + "|" + c[2];
    if (!filas.count(k)) orden.push_back(k);
    filas[k] += " " + c[4] + " " + c[5] + " " + c[6];
  }
  for (const std::string& k : orden) {
    if (cuentas.count(k)) {
      esperadas.push_back("Fórmula " + k + ": " + cuentas[k][0] + " altas, " + cuentas[k][1] + " bajas, " +
                          cuentas[k][2] + " cambios");
      continue;
    }
    const std::vector<std::string> c = partes(k, '|');
    std::string nombre = texto::utf8(datos::descripcion_instrumento(oapp.aforo.get(), c[1][0]));
    // The name's first line in a column of 38 characters.
    if (nombre.size() > 38) nombre = nombre.substr(0, nombre.rfind(' ', 38));
    esperadas.push_back(nombre + " " + texto::utf8(datos::nombre_moneda(c[2][0])) + filas[k]);
  }
  const QRegularExpression fila_total(QStringLiteral("^(Fórmula \\d{4}:|.* (Pesos|Dólares) -?[\\d.]+,\\d\\d)"));
  for (const std::string& l : partes(paginas[0], '\n'))
    if (fila_total.match(QString::fromStdString(simple(l))).hasMatch()) totales.push_back(simple(l));
  EXPECT_EQ(totales, esperadas);
  // The figures of this case, as a check on both.
  EXPECT_NE(std::find(totales.begin(), totales.end(),
                      "Créditos Hipotecarios Pesos 0,28 123,66 123,38 0,24 98,94 98,70"),
            totales.end());

  // The detail: one row per line of quelvara-cli, the CUIT as the listings print it.
  auto cuit = [](const std::string& campo, const std::string& v) {
    return campo == "NROIDEN" && v.size() == 11 ? v.substr(0, 2) + "-" + v.substr(2, 8) + "-" + v.substr(10) : v;
  };
  esperadas.clear();
  for (const std::string& l : partes(detalle.salida, '\n')) {
    const std::vector<std::string> c = partes(l + "\t", '\t');
    ASSERT_GE(c.size(), 5u) << l;
    const std::string& clave = c[1];
    std::string fila = clave.substr(0, 6) + " " + (clave[6] == 'P' ? "Pesos" : "Dólares");
    if (clave.size() > 7) fila += " " + clave.substr(7, 1);
    if (clave.size() > 8) fila += " " + clave.substr(8, 1);
    const std::string novedad = c[2] == "alta" ? "Alta" : c[2] == "baja" ? "Baja" : "Cambio";
    fila += " " + novedad + " " + c[3];
    if (c.size() > 4 && !c[4].empty()) fila += " " + cuit(c[3], c[4]);
    if (c.size() > 5 && !c[5].empty()) fila += " " + cuit(c[3], c[5]);
    esperadas.push_back(simple(fila));
  }
  std::vector<std::string> filas_detalle;
  for (size_t p = 1; p < paginas.size(); ++p)
    for (const std::string& l : partes(paginas[p], '\n'))
      if (QRegularExpression(QStringLiteral("^\\d{6} ")).match(QString::fromStdString(simple(l))).hasMatch())
        filas_detalle.push_back(simple(l));
  EXPECT_EQ(filas_detalle, esperadas);
  EXPECT_EQ(filas_detalle.size(), 11u);  // 3 + 3 for the added and withdrawn, 2 + 1 changed, 2 for the item
}

TEST_F(Comparacion, SinPresentacionAnteriorAvisaYOtraCarpetaSeEligeDelDialogo) {
  Tablas hoy;
  hoy.con(prueba::registro_3055(1), "00000000006");
  Tablas antes;
  antes.con(prueba::registro_3055(2), "00000000006");
  usar(hoy);

  // Only a folder without its files: no earlier presentation.
  fs::create_directories(dir / "present" / "20260110");
  comparar_con_la_tecla();
  EXPECT_EQ(vistas, 0);
  ASSERT_EQ(cajas.cajas.size(), 1u);
  EXPECT_EQ(cajas.cajas[0].texto,
            "No hay una presentación anterior con la cual comparar: todavía no se generó ninguna.");
  EXPECT_EQ(cajas.cajas[0].icono, QMessageBox::Information);

  // With one, No chooses another folder: its presentation is the one compared.
  antes.presentar(dir / "present" / "20260105");
  carpeta = dir / "guardadas" / "enero";
  Tablas().presentar(carpeta);
  cajas.cajas.clear();
  cajas.respuesta = QMessageBox::No;
  comparar_con_la_tecla();
  EXPECT_TRUE(fs::equivalent(inicial_carpeta, dir / "present")) << inicial_carpeta;
  ASSERT_EQ(vistas, 1) << prueba::mostrados(cajas.textos());
  EXPECT_EQ(titulo_vista, "Comparación con la presentación de la carpeta " + carpeta.string());
  const std::string s = simple(prueba::texto_de_pdf(pdf));
  EXPECT_NE(s.find("Fórmula 3055: 1 altas, 0 bajas, 0 cambios"), std::string::npos) << s;
  EXPECT_NE(s.find("Fórmula 2929: 0 altas, 0 bajas, 0 cambios"), std::string::npos) << s;

  // A chosen folder that is no presentation: the file that is missing is named.
  carpeta = dir / "guardadas";
  cajas.cajas.clear();
  comparar_con_la_tecla();
  EXPECT_EQ(vistas, 1);
  ASSERT_EQ(cajas.cajas.size(), 2u);
  EXPECT_EQ(cajas.cajas[1].texto, "No se puede comparar con la presentación de la carpeta " + carpeta.string() +
                                      ":\nNo se puede leer el archivo " + (carpeta / "p2929.txt").string() + ".");
}

}  // namespace
}  // namespace quelvara
