// A listing of Form 3055 (the shipped layout rhipo) over ROWS records in
// memory, laid out and, unless told --sin-exportar (the floor: everything
// else the run does), exported to the spreadsheet file OUT.
// Usage: planilla_exportar REPORTS_FOLDER ROWS OUT [--sin-exportar]
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>

#include "core/comun/texto.h"
#include "core/datos/esquemas.h"
#include "core/listados/plan.h"
#include "core/planilla/planilla.h"

using namespace quelvara;

int main(int argc, char** argv) {
  if (argc < 4) {
    std::cerr << "uso: planilla_exportar CARPETA_REPORTS FILAS SALIDA [--sin-exportar]\n";
    return 2;
  }
  const long filas = std::atol(argv[2]);
  const bool exportar = !(argc > 4 && std::strcmp(argv[4], "--sin-exportar") == 0);
  try {
    const tabla::Estructura& e = datos::esquema_f3055();
    auto t = tabla::Tabla::en_memoria(e);
    {
      std::vector<std::string> r(e.campos.size());
      const auto poner = [&](const char* campo, std::string v) {
        r[static_cast<size_t>(e.posicion(campo))] = std::move(v);
      };
      tabla::Tabla::Lote lote(*t);
      for (long i = 0; i < filas; ++i) {
        poner("refer", texto::ceros(i % 1000000, 6));
        poner("nroiden", "20" + texto::ceros(i % 100000000, 8) + "3");
        poner("nombre", "DEUDOR NUMERO " + std::to_string(i));
        poner("vencto", "2026" + texto::ceros(1 + i % 12, 2) + texto::ceros(1 + i % 28, 2));
        poner("importe", texto::ceros(100000 + i, 11));
        poner("impafor", texto::ceros(80000 + i, 11));
        poner("totcuotas", std::to_string(12 + i % 100));
        lote.agregar(r);
      }
      lote.confirmar();
    }
    listados::Opciones o{nullptr, "00042", "Banco", "20260101", "20261231", {}};
    for (const char* c : {"nominstr", "nommoneda", "nomsit"})
      o.calculados[c] = [](const tabla::Tabla&, uint32_t) { return std::string("Prueba"); };
    const listados::Plan p = listados::armar_plan(listados::cargar_diseno(argv[1], "rhipo"), *t, o);
    if (p.registros.size() != static_cast<size_t>(filas)) {
      std::cerr << "planilla_exportar: resultado inesperado\n";
      return 1;
    }
    if (exportar) planilla::exportar(p, argv[3]);
  } catch (const std::exception& x) {
    std::cerr << "planilla_exportar: " << texto::utf8(x.what()) << "\n";
    return 1;
  }
  return 0;
}
