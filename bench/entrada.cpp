// The operations of the entry screens of Forms 3055 and 2929 over full
// tables, timed as the screens run them (the core steps, without drawing):
// opening, a search by CUIT/CUIL/CDI, currency and situation, adding a
// record, deleting one, modifying one, and the purge when the screen closes.
//
//   entrada CARPETA LOTE3055 LOTE2929
//
// CARPETA becomes an installation whose f3055 and f2929 hold the batch files'
// records; the application is then started again over them, as a clerk does.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "core/app/entrada.h"
#include "core/app/entrada_2929.h"
#include "core/app/entrada_3055.h"
#include "core/app/pramel.h"
#include "core/app/sin_instalacion.h"
#include "core/comun/texto.h"

namespace {

using namespace quelvara;
using reloj = std::chrono::steady_clock;

double ms(const std::function<void()>& f) {
  const auto t0 = reloj::now();
  f();
  return std::chrono::duration<double, std::milli>(reloj::now() - t0).count();
}

// What the screen's creation step reads: its instrument list, the province
// list, the order refer and the unit over the table.
void abrir(pramel& oapp, tabla::Tabla& t, const char* formula) {
  const auto lista = entrada::instrumentos(*oapp.aforo, formula);
  int filas = 0;
  for (uint32_t r : oapp.provincias->recorrido()) filas += !oapp.provincias->valor(r, 1).empty();
  t.fijar_orden("refer");
  entrada::Unidad u(t, false);
  if (lista.empty() || filas != 24) std::fprintf(stderr, "catalogos incompletos\n");
}

std::string campo(const tabla::Tabla& t, uint32_t r, const char* nombre) {
  return std::string(t.valor(r, t.estructura().posicion(nombre)));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "uso: entrada CARPETA LOTE3055 LOTE2929\n");
    return 2;
  }
  const std::filesystem::path carpeta = argv[1];
  std::filesystem::remove_all(carpeta / "datos");
  std::filesystem::create_directories(carpeta / "datos");
  SinUsuario ui;
  {
    pramel carga(carpeta, ui);
    if (!carga.controlar_archivos()) return 1;
    carga.f3055->agregar_desde_texto(argv[2]);
    carga.f2929->agregar_desde_texto(argv[3]);
  }
  ::sync();  // the load's write-back is not charged to the first change timed
  auto oapp = std::make_unique<pramel>(carpeta, ui);
  if (!oapp->controlar_archivos()) return 1;
  oapp->c_reddes = "20260101";
  oapp->c_redhas = "20261231";
  std::printf("entrada_hilos: %u\n", std::thread::hardware_concurrency());
  std::printf("entrada_registros_f3055: %u\n", oapp->f3055->cantidad());
  std::printf("entrada_registros_f2929: %u\n", oapp->f2929->cantidad());

  // ---- Form 3055
  tabla::Tabla& t3 = *oapp->f3055;
  std::printf("entrada_abrir_f3055: %.2f ms\n", ms([&] { abrir(*oapp, t3, "3055"); }));
  const uint32_t medio = t3.total() / 2;
  const std::string cuit3 = campo(t3, medio, "nroiden");
  const char mon3 = campo(t3, medio, "moneda")[0];
  std::vector<uint32_t> hallados;
  std::printf("entrada_buscar_f3055: %.2f ms\n", ms([&] { hallados = entrada::registros_de(t3, cuit3, mon3, '1'); }));
  if (hallados.empty()) std::fprintf(stderr, "la busqueda no encontro el registro\n");
  // The first search after the table is opened maps its pages in; the next ones find them mapped.
  std::printf("entrada_buscar_otra_f3055: %.2f ms\n",
              ms([&] { entrada::registros_de(t3, cuit3, mon3 == 'P' ? 'D' : 'P', '1'); }));
  entrada::Datos3055 d3 = entrada::leer_3055(t3, medio);
  d3.nroiden = texto::recortar_der(d3.nroiden);
  d3.refer = 999999;
  d3.vencto = "20320131";
  entrada::Unidad u3(t3, false);
  std::printf("entrada_grabar_chequeos_f3055: %.2f ms\n", ms([&] {
                if (entrada::verificar_3055(*oapp, d3, true)) std::fprintf(stderr, "alta 3055 rechazada\n");
              }));
  std::printf("entrada_agregar_f3055: %.2f ms\n", ms([&] { u3.agregar(entrada::registro_3055(d3)); }));
  std::printf("entrada_eliminar_f3055: %.2f ms\n", ms([&] { u3.eliminar(hallados.at(0)); }));
  std::printf("entrada_modificar_f3055: %.2f ms\n", ms([&] {
                if (entrada::verificar_3055(*oapp, d3, false)) std::fprintf(stderr, "cambio 3055 rechazado\n");
                u3.modificar(medio + 1, entrada::registro_3055(d3));
              }));
  std::printf("entrada_cerrar_depurando_f3055: %.3f s\n", ms([&] { u3.cerrar(); }) / 1000);
  std::printf("entrada_bytes_f3055: %llu\n",
              static_cast<unsigned long long>(std::filesystem::file_size(t3.archivo())));

  // ---- Form 2929 (the purge's write-back finished first, as above, and the
  // file it replaced freed: that runs on a thread of its own, closing waits
  // for it, and any flush meanwhile would wait for the file system to free
  // 300 MB)
  t3.cerrar();
  ::sync();
  tabla::Tabla& t2 = *oapp->f2929;
  std::printf("entrada_abrir_f2929: %.2f ms\n", ms([&] { abrir(*oapp, t2, "2929"); }));
  const std::string cuit2 = campo(t2, medio, "nroiden");
  const char mon2 = campo(t2, medio, "moneda")[0];
  std::printf("entrada_buscar_f2929: %.2f ms\n", ms([&] { hallados = entrada::registros_de(t2, cuit2, mon2, '1'); }));
  if (hallados.empty()) std::fprintf(stderr, "la busqueda no encontro el registro\n");
  std::printf("entrada_buscar_otra_f2929: %.2f ms\n",
              ms([&] { entrada::registros_de(t2, cuit2, mon2 == 'P' ? 'D' : 'P', '1'); }));
  entrada::Datos2929 d2 = entrada::leer_2929(t2, medio);
  d2.nroiden = texto::recortar_der(d2.nroiden);
  d2.refer = 999999;
  d2.moneda = 'P';
  entrada::Unidad u2(t2, true);
  // The checks of a new G or T record look its reference up in the whole table.
  std::printf("entrada_grabar_chequeos_f2929: %.2f ms\n", ms([&] {
                if (entrada::verificar_2929(*oapp, d2, true)) std::fprintf(stderr, "alta 2929 rechazada\n");
              }));
  std::printf("entrada_agregar_f2929: %.2f ms\n", ms([&] { u2.agregar(entrada::registro_2929(d2)); }));
  std::printf("entrada_modificar_f2929: %.3f s\n", ms([&] {
                                                     if (entrada::verificar_2929(*oapp, d2, false))
                                                       std::fprintf(stderr, "cambio 2929 rechazado\n");
                                                     u2.modificar(hallados.at(0), entrada::registro_2929(d2));
                                                   }) / 1000);
  std::printf("entrada_bytes_f2929: %llu\n",
              static_cast<unsigned long long>(std::filesystem::file_size(t2.archivo())));
  return 0;
}
