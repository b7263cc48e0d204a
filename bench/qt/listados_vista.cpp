// The preview of large listings: how soon the first page of the Form 3055
// listing of 999,999 records is drawn (from the menu command: counting,
// due-date order, pagination, the page formed and drawn), with how much
// memory, and how long writing the whole listing as a PDF takes; the same
// PDF for the error list report over 999,999 error rows.
//
//   listados_vista generar CARPETA REGISTROS   creates CARPETA/datos with f3055
//   listados_vista medir CARPETA REPORTS [--conservar]
//                                              lists it and prints the figures
//                                              (--conservar keeps the PDF files)
#include <QGuiApplication>
#include <QImage>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <random>
#include <string>

#include "core/app/pramel.h"
#include "core/app/sin_instalacion.h"
#include "core/comun/texto.h"
#include "core/datos/esquemas.h"
#include "core/listados/pdf.h"
#include "core/listados/plan.h"
#include "platform/paralelo.h"
#include "ui/reporte.h"

namespace {

using namespace quelvara;
using reloj = std::chrono::steady_clock;

double desde(reloj::time_point t0) { return std::chrono::duration<double>(reloj::now() - t0).count(); }

// A figure of /proc/self/status in kB (VmHWM: peak resident; RssAnon: the
// process's own memory now, without the mapped table files).
long estado_kb(const char* clave) {
  std::ifstream f("/proc/self/status");
  std::string l;
  while (std::getline(f, l))
    if (l.rfind(clave, 0) == 0) return std::atol(l.c_str() + std::strlen(clave) + 1);
  return -1;
}

// Draws the first page when the preview opens, then writes the PDF.
class Usuario : public SinUsuario {
 public:
  reloj::time_point inicio;
  std::filesystem::path pdf;
  double primera = -1, escritura = -1, un_hilo = -1;
  size_t registros = 0, paginas = 0;
  long anonima_kb = 0;

  void vista_previa(const listados::Plan& plan, std::string_view) override {
    QImage img = reporte::imagen_pagina(plan, 0, 1200 / plan.geometria.ancho_mm);  // a page 1200 pixels wide
    primera = desde(inicio);
    if (img.isNull()) return;
    anonima_kb = estado_kb("RssAnon:");
    registros = plan.registros.size();
    paginas = plan.cantidad_paginas();
    auto t = reloj::now();
    if (reporte::guardar_pdf(plan, QString::fromStdString(pdf.string()))) escritura = desde(t);
    t = reloj::now();
    if (listados::escribir_pdf(plan, pdf, plan.nombre, {}, 1)) un_hilo = desde(t);
  }
};

int generar(const std::filesystem::path& carpeta, long n) {
  std::filesystem::remove_all(carpeta);
  std::filesystem::create_directories(carpeta / "datos");
  SinUsuario ui;
  pramel oapp(carpeta, ui);
  if (!oapp.controlar_archivos()) return 1;
  std::mt19937 azar(42);
  tabla::Tabla::Lote lote(*oapp.f3055);
  std::vector<std::string> r;
  for (long i = 0; i < n; ++i) {
    const long long importe = 100000 + static_cast<long long>(azar() % 900000000);
    r = {"3055",
         texto::ceros(i % 999999 + 1, 6),
         "P",
         "1",
         "H",
         "20" + texto::ceros(10000000 + i % 89999999, 9),
         "DEUDOR NUMERO " + std::to_string(i),
         "CALLE " + std::to_string(i % 1000),
         "123",
         "ROSARIO",
         "21",
         "2000",
         "ESC" + std::to_string(i % 997),
         "F12",
         "REG4",
         "SANTA FE",
         "FR99",
         "20200115",
         "MENSUAL",
         std::to_string(2027 + azar() % 20) + texto::ceros(1 + azar() % 12, 2) + texto::ceros(1 + azar() % 28, 2),
         texto::ceros(importe, 11),
         "01250",
         "FIJA",
         "120",
         "010",
         "OBS",
         "00000000000",
         " ",
         texto::ceros(importe * 4 / 5, 11)};
    lote.agregar(r);
  }
  lote.confirmar();
  return 0;
}

int medir(const std::filesystem::path& carpeta, const std::filesystem::path& reports, bool conservar) {
  Usuario ui;
  pramel oapp(carpeta, ui);
  std::filesystem::remove_all(carpeta / "reports");
  std::filesystem::copy(reports, carpeta / "reports");
  if (!oapp.controlar_archivos()) return 1;
  oapp.codent = "00042";
  oapp.noment = "BANCO DE PRUEBA";
  oapp.c_reddes = "20260101";
  oapp.c_redhas = "20261231";
  ui.pdf = carpeta / "rhipo.pdf";
  ui.inicio = reloj::now();
  oapp.listados_3055("H", "P");
  if (ui.primera < 0 || ui.escritura < 0 || ui.un_hilo < 0 || ui.registros != oapp.f3055->cantidad()) {
    std::fprintf(stderr, "listados_vista: el listado no se dibujo entero\n");
    return 1;
  }
  const long pico_kb = estado_kb("VmHWM:");
  const std::string n = std::to_string(ui.registros);
  std::printf("listado_rhipo_%s_primera_pagina: %.3f s\n", n.c_str(), ui.primera);
  std::printf("listado_rhipo_%s_paginas: %zu paginas\n", n.c_str(), ui.paginas);
  std::printf("listado_rhipo_%s_memoria_propia: %ld MB\n", n.c_str(), ui.anonima_kb / 1024);
  std::printf("listado_rhipo_%s_memoria_pico_con_tabla: %ld MB\n", n.c_str(), pico_kb / 1024);
  std::printf("listado_rhipo_%s_pdf: %.3f s\n", n.c_str(), ui.escritura);
  std::printf("listado_rhipo_%s_pdf_un_hilo: %.3f s\n", n.c_str(), ui.un_hilo);
  std::printf("listado_rhipo_%s_pdf_tamanio: %ld MB\n", n.c_str(),
              static_cast<long>(std::filesystem::file_size(ui.pdf) / 1048576));
  if (!conservar) std::filesystem::remove(ui.pdf);

  // The error list report over as many error rows.
  auto berror = tabla::Tabla::en_memoria(datos::esquema_berror());
  {
    tabla::Tabla::Lote lote(*berror);
    for (size_t i = 0; i < ui.registros; ++i)
      lote.agregar({"3055", std::to_string(ui.registros - i), std::to_string(i % 29),
                    "El campo no es numerico.   Nro. Ref. " + std::to_string(100000 + i % 900000)});
    lote.confirmar();
  }
  berror->fijar_orden("arc");
  auto t0 = reloj::now();
  listados::Opciones o;
  o.codent = oapp.codent;
  o.noment = oapp.noment;
  o.desde = oapp.c_reddes;
  o.hasta = oapp.c_redhas;
  auto plan = listados::armar_plan(listados::cargar_diseno(carpeta / "reports", "lerrores"), *berror, o);
  const auto pdf = carpeta / "lerrores.pdf";
  QImage img = reporte::imagen_pagina(plan, 0, 1200 / plan.geometria.ancho_mm);
  const double primera = desde(t0);
  if (img.isNull() || !reporte::guardar_pdf(plan, QString::fromStdString(pdf.string()))) return 1;
  const double total = desde(t0);
  std::printf("lerrores_%s_primera_pagina: %.3f s\n", n.c_str(), primera);
  std::printf("lerrores_%s_pdf: %.3f s\n", n.c_str(), total - primera);
  std::printf("lerrores_%s_paginas: %zu paginas\n", n.c_str(), plan.cantidad_paginas());
  if (!conservar) std::filesystem::remove(pdf);
  // The first page is formed and drawn on one thread; the PDF pages are
  // formed and compressed on these.
  std::printf("listados_vista_hilos: %u\n", paralelo::hilos(16));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "uso: listados_vista generar CARPETA REGISTROS | medir CARPETA REPORTS\n");
    return 2;
  }
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  try {
    if (std::strcmp(argv[1], "generar") == 0) return generar(argv[2], std::atol(argv[3]));
    return medir(argv[2], argv[3], argc > 4 && std::strcmp(argv[4], "--conservar") == 0);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "listados_vista: %s\n", e.what());
    return 1;
  }
}
