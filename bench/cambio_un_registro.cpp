// One-record changes beside the floor of one 4 KiB write and a flush on the
// same disk.
//   cambio_un_registro preparar FOLDER   a table of 1,000 Form 3055 records
//   cambio_un_registro cambiar FOLDER    one process, one change (a deletion mark toggled)
//   cambio_un_registro piso FOLDER       one process, one 4 KiB write and its flush
//   cambio_un_registro medir FOLDER      both inside one process, in turns, 100 times:
//                                        medians and their ratio
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "bench/tabla_datos.h"
#include "core/datos/esquemas.h"
#include "core/tabla/tabla.h"
#include "platform/plataforma.h"

using namespace quelvara;
namespace fs = std::filesystem;

namespace {

constexpr uint32_t kRegistros = 1000;

void preparar(const fs::path& d) {
  std::vector<std::string> v = banco::valores_f3055();
  auto t = tabla::Tabla::crear(d / "f3055.dbf", datos::esquema_f3055());
  {
    tabla::Tabla::Lote lote(*t);
    for (uint32_t i = 0; i < kRegistros; ++i) {
      banco::variar_f3055(v, i);
      lote.agregar(v);
    }
    lote.confirmar();
  }
  t->marcar_borrado(1, false);
  plataforma::escribir_archivo(d / "piso.bin", std::string(4096, '\0'));
}

void cambiar(tabla::Tabla& t, uint32_t r) { t.marcar_borrado(r, !t.borrado(r)); }

void piso(const fs::path& d) {
  static const std::string bloque(4096, 'p');
  plataforma::Escritura w(d / "piso.bin", false);
  w.escribir_en(0, bloque);
  w.sincronizar();
  w.cerrar();
}

double ms(const std::function<void()>& f) {
  const auto t0 = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

double mediana(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "uso: cambio_un_registro preparar|cambiar|piso|medir CARPETA\n");
    return 2;
  }
  const std::string modo = argv[1];
  const fs::path d = argv[2];
  if (modo == "preparar") {
    preparar(d);
  } else if (modo == "cambiar") {
    auto t = tabla::Tabla::abrir(d / "f3055.dbf");
    cambiar(*t, static_cast<uint32_t>(::getpid()) % kRegistros + 1);
  } else if (modo == "piso") {
    piso(d);
  } else if (modo == "medir") {
    auto t = tabla::Tabla::abrir(d / "f3055.dbf");
    std::vector<double> cambio, suelo;
    for (uint32_t i = 0; i < 100; ++i) {
      suelo.push_back(ms([&] { piso(d); }));
      cambio.push_back(ms([&] { cambiar(*t, i * 7 % kRegistros + 1); }));
    }
    const double c = mediana(cambio), s = mediana(suelo);
    std::printf("tabla_cambio_un_registro: %.3f ms\n", c);
    std::printf("tabla_cambio_un_registro_piso_4k: %.3f ms\n", s);
    std::printf("tabla_cambio_un_registro_ratio: %.2f\n", c / s);
  } else {
    std::fprintf(stderr, "modo desconocido: %s\n", modo.c_str());
    return 2;
  }
  return 0;
}
