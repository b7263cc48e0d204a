// Lays out the error list report over a large berror work table in the arc
// order. Usage: listados_plan REPORTS_FOLDER [ROWS]
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <string>

#include "core/datos/esquemas.h"
#include "core/listados/plan.h"

using namespace quelvara;
using reloj = std::chrono::steady_clock;

int main(int argc, char** argv) {
  if (argc < 2) {
    std::cerr << "uso: listados_plan CARPETA_REPORTS [FILAS]\n";
    return 2;
  }
  const long filas = argc > 2 ? std::atol(argv[2]) : 1000000;
  try {
    auto t = tabla::Tabla::en_memoria(datos::esquema_berror());
    {
      tabla::Tabla::Lote lote(*t);
      for (long i = 0; i < filas; ++i)
        lote.agregar({"3055", std::to_string(filas - i), std::to_string(i % 29),
                      "El campo no es numerico.   Nro. Ref. " + std::to_string(100000 + i % 900000)});
      lote.confirmar();
    }
    t->fijar_orden("arc");
    auto d = listados::cargar_diseno(argv[1], "lerrores");
    auto t0 = reloj::now();
    listados::Plan p = listados::armar_plan(d, *t, {nullptr, "00042", "Banco", "20260101", "20261231", {}});
    double s = std::chrono::duration<double>(reloj::now() - t0).count();
    if (p.registros.size() != static_cast<size_t>(filas)) {
      std::cerr << "listados_plan: resultado inesperado\n";
      return 1;
    }
    std::cout << "listados_plan_lerrores_" << (filas == 1000000 ? std::string("1M") : std::to_string(filas)) << ": "
              << s << " s\n";
    std::cout << "listados_plan_paginas: " << p.cantidad_paginas() << " paginas\n";
  } catch (const std::exception& e) {
    std::cerr << "listados_plan: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
