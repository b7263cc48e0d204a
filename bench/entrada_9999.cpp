// The Form 9999 entry screen's work on a table of 300,000 items (1,000,000
// records, items of 1 to 5 pieces): opening (the work list built and the
// first item read), paging to the last item, adding, modifying and deleting
// an item, each as the screen does it. Every figure is the median of several
// runs. Usage: entrada_9999 FOLDER
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "core/app/entrada_9999.h"
#include "core/comun/texto.h"
#include "core/datos/esquemas.h"
#include "core/tabla/tabla.h"

using namespace quelvara;
using reloj = std::chrono::steady_clock;

namespace {

constexpr long kItems = 300000;

double mediana_ms(int veces, const std::function<void()>& hacer) {
  std::vector<double> t;
  for (int i = 0; i < veces; ++i) {
    auto t0 = reloj::now();
    hacer();
    t.push_back(std::chrono::duration<double, std::milli>(reloj::now() - t0).count());
  }
  std::sort(t.begin(), t.end());
  return t[t.size() / 2];
}

entrada9999 item(long refer, char moneda, size_t largo) {
  entrada9999 e;
  e.refer = refer;
  e.moneda = moneda;
  e.instrumen.assign(1, 'A');  // (a literal here trips a false -Wrestrict of GCC 12)
  e.importe = valores::Importe(123456);
  e.desc = std::string(largo, 'D');
  return e;
}

}  // namespace

int main(int argc, char** argv) {
  const std::filesystem::path archivo = std::filesystem::path(argc > 1 ? argv[1] : ".") / "f9999.dbf";
  try {
    static constexpr int piezas[] = {1, 2, 3, 4, 5, 5};  // 20 records every 6 items
    long registros = 0;
    {
      auto t = tabla::Tabla::crear(archivo, datos::esquema_f9999());
      tabla::Tabla::Lote lote(*t);
      for (long i = 0; i < kItems; ++i) {
        // References scattered over the table, not in refsec order.
        const entrada9999 e = item(1 + (i * 7919) % 999999, i % 3 ? 'P' : 'D',
                                   static_cast<size_t>(piezas[i % 6]) * kAnchoPieza9999);
        for (const auto& r : registros9999(e)) {
          lote.agregar(r);
          ++registros;
        }
      }
      lote.confirmar();
    }
    // As at start-up: the table opened with its orders built.
    auto t = tabla::Tabla::abrir(archivo);

    std::unique_ptr<a9999> lista;
    std::string desc;
    const double abrir = mediana_ms(5, [&] {
      lista = std::make_unique<a9999>(*t);
      desc = lista->descripcion(0);
    });
    const double ultimo = mediana_ms(5, [&] {
      const size_t u = lista->filas() - 1;
      desc = lista->descripcion(u);
      (void)habilitadesabilita_navegacion(lista->filas(), u);
    });
    if (lista->filas() != static_cast<size_t>(kItems)) {
      std::cerr << "entrada_9999: la lista no tiene un item por referencia y moneda\n";
      return 1;
    }
    // References not stored yet, as the check of "Grabar" would demand.
    std::vector<long> libres;
    for (long r = 999999; libres.size() < 7; --r)
      if (!lista->buscar(texto::ceros(r, 6), 'D')) libres.push_back(r);
    size_t nueva = 0;
    const double agregar = mediana_ms(7, [&] {
      lista->agregar(registros9999(item(libres[nueva++], 'D', 3 * kAnchoPieza9999)));
    });
    const size_t medio = lista->filas() / 2;
    int v = 0;
    const double modificar = mediana_ms(7, [&] {
      entrada9999 e = item(texto::valor_numerico(lista->refer(medio)), lista->moneda(medio),
                           static_cast<size_t>(2 + v++ % 3) * kAnchoPieza9999);
      lista->modificar(medio, registros9999(e));
    });
    const double eliminar = mediana_ms(7, [&] { lista->eliminar(lista->filas() / 3); });

    if (a9999(*t).filas() != lista->filas()) {
      std::cerr << "entrada_9999: la lista no siguio a la tabla\n";
      return 1;
    }
    std::printf("entrada_9999_items: %ld items\n", kItems);
    std::printf("entrada_9999_registros: %ld registros\n", registros);
    std::printf("entrada_9999_hilos: 1 hilos (de %u)\n", std::thread::hardware_concurrency());
    std::printf("entrada_9999_abrir: %.1f ms\n", abrir);
    std::printf("entrada_9999_ir_al_ultimo: %.1f us\n", ultimo * 1000);
    std::printf("entrada_9999_agregar: %.1f ms\n", agregar);
    std::printf("entrada_9999_modificar: %.1f ms\n", modificar);
    std::printf("entrada_9999_eliminar: %.1f ms\n", eliminar);
  } catch (const std::exception& e) {
    std::cerr << "entrada_9999: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
