// Imports a Form 3055 batch file with errors through the application's own
// command and times how long the error list screen takes to open over the
// rows left in berror: built, shown and painted once.
//
//   abrir_ferrores CARPETA LOTE      (QT_QPA_PLATFORM=offscreen without a display)
//
// CARPETA becomes an installation (its datos folder is made anew). Prints the
// time of the import (the explanation of the rows included), the time to
// open the screen, and the rows.
#include <QApplication>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "bench/usuario_lote.h"
#include "core/app/pramel.h"
#include "ui/ferrores.h"

namespace {

using namespace quelvara;
using reloj = std::chrono::steady_clock;

class UsuarioDelBanco : public banco::UsuarioDelLote {
 public:
  UsuarioDelBanco(std::filesystem::path lote, pramel*& oapp) : UsuarioDelLote(std::move(lote)), oapp_(oapp) {}
  double apertura = -1;
  reloj::time_point fin_validacion;

  void lista_errores(std::string_view formula) override {
    fin_validacion = reloj::now();
    const auto t0 = reloj::now();
    ferrores f(*oapp_, QString::fromLatin1(formula.data(), static_cast<qsizetype>(formula.size())));
    f.show();
    f.repaint();
    QApplication::processEvents();
    apertura = std::chrono::duration<double>(reloj::now() - t0).count();
  }

 private:
  pramel*& oapp_;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "uso: abrir_ferrores CARPETA LOTE\n");
    return 2;
  }
  QApplication app(argc, argv);
  std::filesystem::path carpeta = argv[1];
  std::filesystem::remove_all(carpeta / "datos");
  std::filesystem::create_directories(carpeta / "datos");

  pramel* p = nullptr;
  UsuarioDelBanco ui(std::filesystem::absolute(argv[2]), p);
  pramel oapp(carpeta, ui);
  p = &oapp;
  if (!oapp.controlar_archivos()) {
    std::fprintf(stderr, "las tablas de %s no pasan el control\n", carpeta.c_str());
    return 2;
  }
  oapp.c_reddes = "20260101";
  oapp.c_redhas = "20261231";

  const auto t0 = reloj::now();
  oapp.valida_lote3055();
  if (ui.apertura < 0) {
    std::fprintf(stderr, "el lote no tuvo errores\n");
    return 1;
  }
  std::printf("segundos_importacion: %.3f\n", std::chrono::duration<double>(ui.fin_validacion - t0).count());
  std::printf("segundos_apertura: %.3f\n", ui.apertura);
  std::printf("filas: %u\n", oapp.berror->cantidad());
  return 0;
}
