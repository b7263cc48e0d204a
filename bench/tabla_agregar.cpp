// Appends 1,000,000 records of the f3055 layout through a Lote, then reopens
// the table with its four tags built. Usage: tabla_agregar FOLDER [RECORDS]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "bench/tabla_datos.h"
#include "core/datos/esquemas.h"
#include "core/tabla/tabla.h"

using namespace quelvara;
using reloj = std::chrono::steady_clock;

int main(int argc, char** argv) {
  std::filesystem::path carpeta = argc > 1 ? argv[1] : ".";
  const long cantidad = argc > 2 ? std::atol(argv[2]) : 1000000;
  const std::filesystem::path archivo = carpeta / "f3055.dbf";
  try {
    std::vector<std::string> valores = banco::valores_f3055();
    auto t0 = reloj::now();
    {
      auto t = tabla::Tabla::crear(archivo, datos::esquema_f3055());
      tabla::Tabla::Lote lote(*t);
      for (long i = 0; i < cantidad; ++i) {
        banco::variar_f3055(valores, i);
        lote.agregar(valores);
      }
      lote.confirmar();
    }
    double agregar = std::chrono::duration<double>(reloj::now() - t0).count();

    auto t1 = reloj::now();
    auto t = tabla::Tabla::abrir(archivo);
    double abrir = std::chrono::duration<double>(reloj::now() - t1).count();
    if (t->total() != static_cast<uint32_t>(cantidad) || !t->tiene_etiqueta("refmonsiti")) {
      std::cerr << "tabla_agregar: resultado inesperado\n";
      return 1;
    }
    // Touch the orders so that nothing could be left for later.
    t->fijar_orden("VTOREF");
    if (t->recorrido().size() != static_cast<size_t>(cantidad)) return 1;
    std::printf("tabla_agregar_1M: %.3f s\n", agregar);
    std::printf("tabla_abrir_4tags_1M: %.3f s\n", abrir);
  } catch (const std::exception& e) {
    std::cerr << "tabla_agregar: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
