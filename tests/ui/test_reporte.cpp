// The report renderer: a plan drawn to PDF and read back as text.
#include <gtest/gtest.h>

#include <QPrinter>
#include <cstring>
#include <cmath>
#include <optional>

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPdfWriter>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QTemporaryDir>
#include <QWheelEvent>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "apoyo/carpeta_temporal.h"
#include "apoyo/instalacion.h"
#include "apoyo/planilla.h"
#include "tests/ui/apoyo_qt.h"
#include "core/comun/texto.h"
#include "core/comun/valores.h"
#include "core/datos/esquemas.h"
#include "core/listados/plan.h"
#include "core/planilla/libro.h"
#include "ui/aplicacion_qt.h"
#include "ui/fvista_previa.h"
#include "ui/reporte.h"

using namespace quelvara;
using texto::latin1;

namespace {

// Created once and never destroyed: tearing a QApplication down among the
// program's static destructors crashes in Qt's own clean-up.
QApplication& qt() {
  static int argc = 1;
  static char nombre[] = "test_reporte";
  static char* argv[] = {nombre, nullptr};
  static QApplication* app = new QApplication(argc, argv);
  return *app;
}

// The PDF as text, laid out (UTF-8); pages separated by form feeds.
std::string texto_pdf(const std::filesystem::path& pdf) { return prueba::texto_de_pdf(pdf, true); }

// An error list of `n` rows "Fila i fin" of Form 2929, in the arc order.
std::unique_ptr<tabla::Tabla> errores(int n) {
  auto t = tabla::Tabla::en_memoria(datos::esquema_berror());
  for (int i = 1; i <= n; ++i) t->agregar({"2929", std::to_string(i), "1", "Fila " + std::to_string(i) + " fin"});
  t->fijar_orden("arc");
  return t;
}

// The shipped error list layout over a table.
listados::Plan plan_errores(const tabla::Tabla& t, const listados::Opciones& o = {}) {
  return listados::armar_plan(listados::cargar_diseno(std::filesystem::path(QV_DIR_FUENTES) / "reports", "lerrores"),
                              t, o);
}

// Where each text first appears, in order; npos when missing.
std::vector<size_t> posiciones(const std::string& en, const std::vector<std::string>& textos) {
  std::vector<size_t> r;
  for (auto& t : textos) r.push_back(en.find(t));
  return r;
}

}  // namespace

// "Exportar planilla…" (Alt+L) of the preview: the report's rows read back
// from the file; the name proposed as for the PDF; an existing file is
// replaced only when the user agrees.
TEST(Reporte, VistaPreviaExportaPlanilla) {
  qt();
  if (!planilla::disponible()) GTEST_SKIP() << "programa sin exportación a planillas";
  prueba::CarpetaTemporal dir;
  auto t = errores(3);
  auto plan = plan_errores(*t);
  const auto xlsx = dir / "lista.xlsx";
  QString propuesto, boton;
  int preguntas = 0;
  bool reemplazar = true;
  respondedor = [&](QDialog& d) -> int {
    if (auto* f = qobject_cast<fvista_previa*>(&d)) {
      f->show();
      QApplication::processEvents();
      auto* b = f->findChild<QPushButton*>("btn_planilla");
      boton = b->text();
      EXPECT_GE(b->width(), b->sizeHint().width());
      // A hot key presses its button as a click seen on screen, a moment later.
      QTest::keyClick(f->windowHandle(), Qt::Key_L, Qt::AltModifier);
      for (int i = 0; i < 500 && !std::filesystem::exists(xlsx); ++i) QTest::qWait(10);
      reemplazar = false;
      b->click();  // asks, told no, and the dialog is left
      f->btn_cerrar->click();
      return f->result();
    }
    if (auto* g = qobject_cast<QFileDialog*>(&d)) {
      if (preguntas > 0 && !reemplazar) return QDialog::Rejected;
      propuesto = QFileInfo(g->selectedFiles().value(0)).fileName();
      g->selectFile(QString::fromStdString(xlsx.string()));
      return QDialog::Accepted;
    }
    if (qobject_cast<QMessageBox*>(&d)) {
      ++preguntas;
      return reemplazar ? QMessageBox::Yes : QMessageBox::No;
    }
    return QDialog::Rejected;
  };
  reporte::presentar(plan, nullptr, QStringLiteral("Prueba"));
  respondedor = nullptr;
  EXPECT_EQ(boton, QString::fromUtf8("Exportar p&lanilla…"));
  EXPECT_EQ(propuesto, QStringLiteral("lerrores.xlsx"));
  EXPECT_EQ(preguntas, 1);
  const auto h = prueba::leer_planilla(xlsx);
  ASSERT_EQ(h.size(), 1u);
  ASSERT_EQ(h[0].filas.size(), 5u);  // the headings, three rows and the report's total
  EXPECT_EQ(h[0].filas[0][0], "*s:Fórmula");
  EXPECT_EQ(h[0].filas[3], (std::vector<std::string>{"s:2929", "n:3:0", "n:1:0", "s:Fila 3 fin"}));
  EXPECT_EQ(h[0].filas[4][0].substr(0, 3), "*s:");
}

TEST(Reporte, ListaDeErroresEnPdfConLasFilasEnOrden) {
  qt();
  prueba::CarpetaTemporal dir;
  auto t = tabla::Tabla::en_memoria(datos::esquema_berror());
  using Fila = std::tuple<std::string, std::string, std::string>;
  for (auto [reg, campo, msj] :
       {Fila{"10", "2", "Error diez"}, Fila{"9", "0", "Error nueve"}, Fila{"1", "12", "Error uno doce"},
        Fila{"1", "2", latin1("Situación uno dos")}, Fila{"11", "2", "Error once"}})
    t->agregar({"3055", reg, campo, msj});
  t->fijar_orden("arc");
  listados::Opciones o{nullptr, "00042", latin1("Banco Núñez"), "20240301", "20240331", {}};
  auto plan = plan_errores(*t, o);
  auto pdf = dir / "lerrores.pdf";
  ASSERT_TRUE(reporte::guardar_pdf(plan, QString::fromStdString(pdf.string())));
  std::string s = texto_pdf(pdf);

  EXPECT_NE(s.find("Errores de la fórmula 3055"), std::string::npos) << s;
  EXPECT_NE(s.find("00042 Banco Núñez - Periodo de Asistencia: 01/03/2024 - 31/03/2024"), std::string::npos) << s;
  EXPECT_NE(s.find("Mensaje de error"), std::string::npos);
  EXPECT_NE(s.find("Página 1 de 1"), std::string::npos);
  // Rows in the arc order, each with its record and field on one line.
  std::vector<std::string> filas;
  std::istringstream lineas(s);
  for (std::string l; std::getline(lineas, l);)
    if (l.find("3055 ") == 0 || l.find(" 3055 ") != std::string::npos) {
      std::istringstream p(l);
      std::string f, r, c;
      p >> f >> r >> c;
      if (f == "3055" && !r.empty() && std::isdigit(static_cast<unsigned char>(r[0]))) filas.push_back(r + "/" + c);
    }
  EXPECT_EQ(filas, (std::vector<std::string>{"1/2", "1/12", "9/0", "10/2", "11/2"})) << s;
  auto pos = posiciones(s, {"Situación uno dos", "Error uno doce", "Error nueve", "Error diez", "Error once"});
  EXPECT_TRUE(std::is_sorted(pos.begin(), pos.end()) && pos.back() != std::string::npos) << s;
}

TEST(Reporte, VariasPaginasNumeradas) {
  qt();
  prueba::CarpetaTemporal dir;
  auto t = errores(120);
  auto plan = plan_errores(*t);
  ASSERT_GT(plan.cantidad_paginas(), 1u);
  auto pdf = dir / "largo.pdf";
  ASSERT_TRUE(reporte::guardar_pdf(plan, QString::fromStdString(pdf.string())));
  std::string s = texto_pdf(pdf);
  size_t m = plan.cantidad_paginas();
  size_t cortes = static_cast<size_t>(std::count(s.begin(), s.end(), '\f'));
  EXPECT_GE(cortes + 1, m);
  for (size_t p = 1; p <= m; ++p)
    EXPECT_NE(s.find("Página " + std::to_string(p) + " de " + std::to_string(m)), std::string::npos) << p;
  // Every row once, in order, across the pages.
  std::vector<std::string> marcas;
  for (int i = 1; i <= 120; ++i) marcas.push_back("Fila " + std::to_string(i) + " fin");
  auto pos = posiciones(s, marcas);
  EXPECT_TRUE(std::find(pos.begin(), pos.end(), std::string::npos) == pos.end());
  EXPECT_TRUE(std::is_sorted(pos.begin(), pos.end()));
}

// Without a test presenter, a report opens the preview window: large, at
// page width, page by page, closed by "Cerrar" (or Escape); it saves the
// listing as a PDF through the save dialog.
TEST(Reporte, VistaPreviaPaginaPorPagina) {
  qt();
  prueba::CarpetaTemporal dir;
  auto t = errores(200);
  auto plan = plan_errores(*t);
  ASSERT_GT(plan.cantidad_paginas(), 3u);
  const auto pdf = dir / "guardado.pdf";
  struct Visto {
    bool ventana = false, grande = false, ancho = false, cerrar = false, sin_defecto = true;
    size_t tras_siguiente = 0, tras_ultima = 0, tras_anterior = 0, tras_rueda = 0;
    bool guardado = false;
  } v;
  respondedor = [&](QDialog& d) -> int {
    if (auto* f = qobject_cast<fvista_previa*>(&d)) {
      v.ventana = true;
      f->show();
      QApplication::processEvents();
      const QRect pantalla = f->screen()->availableGeometry();
      v.grande = f->width() >= pantalla.width() * 8 / 10 && f->height() >= pantalla.height() * 8 / 10;
      // At page width the drawn page fills the viewport across.
      auto* hoja = f->findChild<QLabel*>("hoja");
      auto* area = f->findChild<QScrollArea*>("area");
      v.ancho = hoja->width() > area->viewport()->width() * 8 / 10 && hoja->width() <= area->viewport()->width();
      for (auto* b : f->findChildren<QPushButton*>()) v.sin_defecto = v.sin_defecto && !b->autoDefault();
      v.cerrar = f->btn_cerrar->isVisible() && f->btn_cerrar->text() == "Cerrar";
      f->findChild<QPushButton*>("btn_siguiente")->click();
      v.tras_siguiente = f->pagina();
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_End, Qt::ControlModifier);
      v.tras_ultima = f->pagina();
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_PageUp);
      v.tras_anterior = f->pagina();
      // The wheel past the foot of the page turns to the next one.
      QScrollBar* barra = area->verticalScrollBar();
      barra->setValue(barra->maximum());
      QWheelEvent rueda(QPointF(10, 10), area->viewport()->mapToGlobal(QPointF(10, 10)), QPoint(), QPoint(0, -120),
                        Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
      QApplication::sendEvent(area->viewport(), &rueda);
      v.tras_rueda = f->pagina();
      f->findChild<QPushButton*>("btn_pdf")->click();
      f->btn_cerrar->click();
      return f->result();
    }
    if (auto* g = qobject_cast<QFileDialog*>(&d)) {
      g->selectFile(QString::fromStdString(pdf.string()));
      return QDialog::Accepted;
    }
    return QDialog::Rejected;
  };
  reporte::fijar_presentador(nullptr);
  reporte::presentar(plan, nullptr, QStringLiteral("Prueba"));
  // Without a caption, the report's title line names the window.
  QString titulo;
  respondedor = [&](QDialog& d) {
    titulo = d.windowTitle();
    return int(QDialog::Rejected);
  };
  reporte::presentar(plan, nullptr);
  respondedor = nullptr;
  EXPECT_EQ(titulo, QString::fromUtf8("Errores de la fórmula 2929"));
  EXPECT_TRUE(v.ventana);
  EXPECT_TRUE(v.grande);
  EXPECT_TRUE(v.ancho);
  EXPECT_TRUE(v.cerrar);
  EXPECT_TRUE(v.sin_defecto);
  EXPECT_EQ(v.tras_siguiente, 1u);
  EXPECT_EQ(v.tras_ultima, plan.cantidad_paginas() - 1);
  EXPECT_EQ(v.tras_anterior, plan.cantidad_paginas() - 2);
  EXPECT_EQ(v.tras_rueda, plan.cantidad_paginas() - 1);
  std::string s = texto_pdf(pdf);
  EXPECT_NE(s.find("Fila 200"), std::string::npos) << s.substr(0, 400);
  EXPECT_NE(s.find("Página " + std::to_string(plan.cantidad_paginas())), std::string::npos);
}

// A Form 3055 listing saved as PDF and read back: its rows in due-date order
// over two pages, and the count and exact totals at its end.
TEST(Reporte, ListadoEnPdfEnOrdenDeVencimientoConTotales) {
  qt();
  prueba::Instalacion in;
  std::filesystem::copy(std::filesystem::path(QV_DIR_FUENTES) / "reports", in.dir / "reports");
  // Due dates in an order unlike the references'; amounts 1,01 .. 60,60.
  const int n = 60;
  long long suma = 0, suma_afor = 0;
  for (int i = 1; i <= n; ++i) {
    auto r = prueba::registro_3055(i, 'H');
    r.con(20, "20" + std::to_string(30 + (i * 37) % n % 50) + "0101").con(21, texto::ceros(i * 101, 11));
    auto c = r.campos;
    c.push_back(texto::ceros(i * 80, 11));
    in.oapp->f3055->agregar(c);
    suma += i * 101;
    suma_afor += i * 80;
  }
  const auto pdf = in.dir / "rhipo.pdf";
  in.ui.al_vista_previa = [&](const listados::Plan& p) {
    EXPECT_GT(p.cantidad_paginas(), 1u);
    EXPECT_TRUE(reporte::guardar_pdf(p, QString::fromStdString(pdf.string())));
  };
  in.oapp->listados_3055("H", "P");
  ASSERT_EQ(in.ui.de_tipo("vista").size(), 1u) << prueba::mostrados(in.ui.mensajes());
  const std::string s = texto_pdf(pdf);
  // Each detail line: reference, CUIT, name, then the due date dd/mm/yyyy.
  std::vector<std::string> vencimientos;
  std::istringstream lineas(s);
  for (std::string l; std::getline(lineas, l);) {
    std::istringstream campos(l);
    std::string ref, cuit, fecha;
    campos >> ref >> cuit;
    if (ref.size() != 6 || cuit.size() != 13 || cuit[2] != '-') continue;
    for (std::string w; campos >> w;)
      if (w.size() == 10 && w[2] == '/' && w[5] == '/') {
        fecha = w.substr(6) + w.substr(3, 2) + w.substr(0, 2);
        break;
      }
    vencimientos.push_back(fecha);
  }
  ASSERT_EQ(vencimientos.size(), static_cast<size_t>(n)) << s;
  EXPECT_TRUE(std::is_sorted(vencimientos.begin(), vencimientos.end())) << s;
  const std::string total = "Registros listados: " + std::to_string(n);
  const size_t t = s.find(total);
  ASSERT_NE(t, std::string::npos) << s;
  const std::string linea = s.substr(t, s.find('\n', t) - t);
  EXPECT_NE(linea.find(valores::Importe(suma).texto()), std::string::npos) << linea;
  EXPECT_NE(linea.find(valores::Importe(suma_afor).texto()), std::string::npos) << linea;
}

// A page printed (the printer's path, to a PDF file) reads as the saved PDF
// does, column for column: the same fonts and character grid as the preview.
TEST(Reporte, LaPaginaImpresaTieneLasColumnasDelPdfGuardado) {
  qt();
  prueba::Instalacion in;
  std::filesystem::copy(std::filesystem::path(QV_DIR_FUENTES) / "reports", in.dir / "reports");
  for (int i = 1; i <= 30; ++i) {
    auto r = prueba::registro_3055(i, 'H');
    // Names and amounts that fill their columns to the last character.
    r.con(7, texto::ajustar(latin1("LUCÍA IBÁÑEZ VALENTIN DE LA SANTÍSIMA TRINIDAD MMMM"), 50))
        .con(21, "9" + texto::ceros(i, 10));
    auto c = r.campos;
    c.push_back("88888888888");
    in.oapp->f3055->agregar(c);
  }
  std::optional<listados::Plan> plan;
  in.ui.al_vista_previa = [&](const listados::Plan& p) { plan = p; };
  in.oapp->listados_3055("H", "P");
  ASSERT_TRUE(plan);
  const auto guardado = in.dir / "guardado.pdf", impreso = in.dir / "impreso.pdf";
  ASSERT_TRUE(reporte::guardar_pdf(*plan, QString::fromStdString(guardado.string())));
  {
    QPrinter impresora(QPrinter::HighResolution);
    impresora.setOutputFormat(QPrinter::PdfFormat);
    impresora.setOutputFileName(QString::fromStdString(impreso.string()));
    ASSERT_TRUE(reporte::dibujar(*plan, impresora, 0, 1));
  }
  // Each word of the first page with where it starts, to a tenth of a point.
  auto palabras = [](const std::filesystem::path& pdf) {
    std::vector<std::string> r;
    const QStringList lineas = prueba::salida_de_herramienta_pdf(QV_PDFTOTEXT,
                                                                 {QStringLiteral("-bbox"), QStringLiteral("-f"),
                                                                  QStringLiteral("1"), QStringLiteral("-l"),
                                                                  QStringLiteral("1")},
                                                                 pdf, {QStringLiteral("-")})
                                   .split(QLatin1Char('\n'));
    for (const QString& l : lineas) {
      const std::string linea = l.toStdString();
      double x = 0, y = 0;
      const char* texto = std::strchr(linea.c_str(), '>');
      if (std::sscanf(linea.c_str(), " <word xMin=\"%lf\" yMin=\"%lf\"", &x, &y) != 2 || !texto) continue;
      std::string t(texto + 1);
      t = t.substr(0, t.find("</word>"));
      r.push_back(std::to_string(std::lround(x * 10)) + " " + t);
    }
    return r;
  };
  const auto esperado = palabras(guardado), visto = palabras(impreso);
  ASSERT_GT(esperado.size(), 100u);
  EXPECT_EQ(visto, esperado);
}

// Printing draws only the pages asked for, each formed as it is drawn.
TEST(Reporte, ImprimeSoloLasPaginasPedidas) {
  qt();
  prueba::CarpetaTemporal dir;
  auto t = errores(200);
  auto plan = plan_errores(*t);
  const size_t m = plan.cantidad_paginas();
  ASSERT_GT(m, 3u);
  const auto pdf = dir / "impreso.pdf";
  {
    QPdfWriter w(QString::fromStdString(pdf.string()));
    std::vector<size_t> hechas;
    ASSERT_TRUE(reporte::dibujar(plan, w, 1, 3, [&](size_t n) {
      hechas.push_back(n);
      return true;
    }));
    EXPECT_EQ(hechas, (std::vector<size_t>{1, 2}));
  }
  const std::string s = texto_pdf(pdf);
  const std::string de = " de " + std::to_string(m);
  EXPECT_EQ(s.find("Página 1" + de), std::string::npos);
  EXPECT_NE(s.find("Página 2" + de), std::string::npos);
  EXPECT_NE(s.find("Página 3" + de), std::string::npos);
  EXPECT_EQ(s.find("Página 4" + de), std::string::npos);
}

// "Guardar PDF" proposes the report's own name in the folder last used for
// PDF files, and replaces an existing file only once the user says "Sí" (a
// "No" goes back to the file dialog).
TEST(Reporte, GuardarPdfProponeElNombreDelInformeYPreguntaAntesDeReemplazar) {
  qt();
  prueba::Instalacion in;
  std::filesystem::copy(std::filesystem::path(QV_DIR_FUENTES) / "reports", in.dir / "reports");
  in.oapp->f3055->agregar(prueba::registro_3055(1, 'H').campos);
  std::optional<listados::Plan> plan;
  in.ui.al_vista_previa = [&](const listados::Plan& p) { plan = p; };
  in.oapp->listados_3055("H", "P");
  ASSERT_TRUE(plan);
  const QString carpeta = QString::fromStdString(in.dir.ruta().string());
  // The user's settings of this test in a folder of its own: other test
  // programs running at once remember their folders too.
  QTemporaryDir ajustes;
  QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, ajustes.path());
  ajustes_usuario().setValue("carpetas/guardar/PDF", carpeta);
  const std::string nombre = "3055_creditos_hipotecarios_pesos_sit1_2026-12-31.pdf";
  const auto pdf = in.dir / nombre;

  std::vector<std::string> vistos;  // each dialog: the file proposed, or the question asked
  std::vector<int> respuestas;      // what the user answers, in order
  respondedor = [&](QDialog& d) {
    const int r = respuestas.empty() ? int(QDialog::Rejected) : respuestas.front();
    if (!respuestas.empty()) respuestas.erase(respuestas.begin());
    if (auto* m = qobject_cast<QMessageBox*>(&d)) {
      vistos.push_back(m->text().toStdString());
      return r;
    }
    if (auto* f = qobject_cast<QFileDialog*>(&d)) {
      vistos.push_back(f->selectedFiles().value(0).toStdString());
      return r;
    }
    return int(QDialog::Rejected);  // the progress window
  };
  fvista_previa v(*plan, QStringLiteral("Prueba"));
  const std::string propuesto = QDir(carpeta).absoluteFilePath(QString::fromStdString(nombre)).toStdString();
  const std::string pregunta = "El archivo «" + nombre + "» ya existe.\n¿Desea reemplazarlo?";

  respuestas = {QDialog::Accepted};
  v.guardar_pdf();
  EXPECT_EQ(vistos, std::vector<std::string>{propuesto});
  ASSERT_TRUE(std::filesystem::exists(pdf));

  // Exists: "No" leads back to the dialog (cancelled here), the file untouched.
  std::ofstream(pdf, std::ios::binary | std::ios::trunc) << "antes";
  vistos.clear();
  respuestas = {QDialog::Accepted, QMessageBox::No, QDialog::Rejected};
  v.guardar_pdf();
  EXPECT_EQ(vistos, (std::vector<std::string>{propuesto, pregunta, propuesto}));
  EXPECT_EQ(std::filesystem::file_size(pdf), 5u);

  vistos.clear();
  respuestas = {QDialog::Accepted, QMessageBox::Yes};
  v.guardar_pdf();
  EXPECT_EQ(vistos, (std::vector<std::string>{propuesto, pregunta}));
  EXPECT_GT(std::filesystem::file_size(pdf), 5u);
  respondedor = nullptr;
}
