// The report renderer: a plan drawn to PDF and read back as text.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPrintPreviewDialog>
#include <QTimer>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "apoyo/carpeta_temporal.h"
#include "core/comun/texto.h"
#include "core/datos/esquemas.h"
#include "core/listados/plan.h"
#include "ui/reporte.h"

using namespace quelvara;
using texto::latin1;

namespace {

// Created once and never destroyed: tearing a QApplication down among the
// program's static destructors crashes in Qt's own clean-up.
QApplication& aplicacion_qt() {
  static int argc = 1;
  static char nombre[] = "test_reporte";
  static char* argv[] = {nombre, nullptr};
  static QApplication* app = new QApplication(argc, argv);
  return *app;
}

// The PDF as text, laid out (UTF-8); pages separated by form feeds.
std::string texto_pdf(const std::filesystem::path& pdf) {
  auto txt = pdf;
  txt.replace_extension(".txt");
  std::string orden = "pdftotext -layout '" + pdf.string() + "' '" + txt.string() + "'";
  if (std::system(orden.c_str()) != 0) return "<pdftotext falló>";
  std::ifstream f(txt);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

// Where each text first appears, in order; npos when missing.
std::vector<size_t> posiciones(const std::string& en, const std::vector<std::string>& textos) {
  std::vector<size_t> r;
  for (auto& t : textos) r.push_back(en.find(t));
  return r;
}

}  // namespace

TEST(Reporte, ListaDeErroresEnPdfConLasFilasEnOrden) {
  aplicacion_qt();
  prueba::CarpetaTemporal dir;
  auto t = tabla::Tabla::en_memoria(datos::esquema_berror());
  using Fila = std::tuple<std::string, std::string, std::string>;
  for (auto [reg, campo, msj] : {Fila{"10", "2", "Error diez"}, Fila{"9", "0", "Error nueve"},
                                 Fila{"1", "12", "Error uno doce"}, Fila{"1", "2", latin1("Situación uno dos")},
                                 Fila{"11", "2", "Error once"}})
    t->agregar({"3055", reg, campo, msj});
  t->fijar_orden("arc");
  listados::Opciones o{nullptr, "00042", latin1("Banco Núñez"), "20240301", "20240331", {}};
  auto plan = listados::armar_plan(
      listados::cargar_diseno(std::filesystem::path(QV_DIR_FUENTES) / "reports", "lerrores"), *t, o);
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
  aplicacion_qt();
  prueba::CarpetaTemporal dir;
  auto t = tabla::Tabla::en_memoria(datos::esquema_berror());
  for (int i = 1; i <= 120; ++i) t->agregar({"2929", std::to_string(i), "1", "Fila " + std::to_string(i) + " fin"});
  t->fijar_orden("arc");
  auto plan = listados::armar_plan(
      listados::cargar_diseno(std::filesystem::path(QV_DIR_FUENTES) / "reports", "lerrores"), *t, {});
  ASSERT_GT(plan.paginas.size(), 1u);
  auto pdf = dir / "largo.pdf";
  ASSERT_TRUE(reporte::guardar_pdf(plan, QString::fromStdString(pdf.string())));
  std::string s = texto_pdf(pdf);
  size_t m = plan.paginas.size();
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

// Without a test presenter, a report opens the print preview, which draws
// the plan and returns when closed.
TEST(Reporte, PresentarAbreLaVistaPrevia) {
  aplicacion_qt();
  auto t = tabla::Tabla::en_memoria(datos::esquema_berror());
  t->agregar({"9999", "1", "5", "uno"});
  auto plan = listados::armar_plan(
      listados::cargar_diseno(std::filesystem::path(QV_DIR_FUENTES) / "reports", "lerrores"), *t, {});
  bool vista = false;
  QTimer::singleShot(0, [&] {
    auto* d = qobject_cast<QPrintPreviewDialog*>(QApplication::activeModalWidget());
    vista = d != nullptr;
    if (auto* w = QApplication::activeModalWidget()) qobject_cast<QDialog*>(w)->reject();
  });
  reporte::fijar_presentador(nullptr);
  reporte::presentar(plan, nullptr);
  EXPECT_TRUE(vista);
}
