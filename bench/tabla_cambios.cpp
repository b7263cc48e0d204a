// Changes of one record on tables of 999,999 records (Forms 3055 and 2929):
// a deletion, a change in place, a mark-and-append replacement, and the two
// changes that write the file anew (a replacement that purges, and a purge
// after one deletion) beside the floor of writing the same bytes with a flush.
//   tabla_cambios FOLDER [RECORDS]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

#include <unistd.h>

#include "bench/tabla_datos.h"
#include "core/datos/esquemas.h"
#include "core/tabla/tabla.h"
#include "platform/paralelo.h"
#include "platform/plataforma.h"

using namespace quelvara;
using reloj = std::chrono::steady_clock;
namespace fs = std::filesystem;

namespace {

double segundos(const std::function<void()>& f) {
  auto t0 = reloj::now();
  f();
  return std::chrono::duration<double>(reloj::now() - t0).count();
}

// The median of a few runs, in milliseconds.
double mediana_ms(int veces, const std::function<void(int)>& f) {
  std::vector<double> t;
  for (int i = 0; i < veces; ++i) t.push_back(1000 * segundos([&] { f(i); }));
  std::sort(t.begin(), t.end());
  return t[t.size() / 2];
}

// Writing `bytes` to a new file in `carpeta` and flushing it.
double piso(const fs::path& carpeta, uint64_t bytes) {
  ::sync();
  const fs::path p = carpeta / "piso.bin";
  const std::string bloque(4u << 20, '\0');
  const double s = segundos([&] {
    plataforma::Escritura w(p, true);
    for (uint64_t hecho = 0; hecho < bytes; hecho += bloque.size())
      w.escribir(std::string_view(bloque.data(), static_cast<size_t>(std::min<uint64_t>(bloque.size(), bytes - hecho))));
    w.sincronizar();
    w.cerrar();
  });
  fs::remove(p);
  return s;
}

// A rewrite of the table beside the floor of writing its bytes with a flush,
// taken in turns three times (medians), as "name: s", "name_disco_mismos_bytes: s"
// and "name_ratio". `preparar(i)` readies run i and returns it.
void comparar(const fs::path& carpeta, const fs::path& archivo, const std::string& nombre,
              const std::function<std::function<void()>(int)>& preparar) {
  std::vector<double> op, suelo;
  for (int i = 0; i < 3; ++i) {
    suelo.push_back(piso(carpeta, fs::file_size(archivo)));
    const std::function<void()> f = preparar(i);
    ::sync();
    op.push_back(segundos(f));
  }
  std::sort(op.begin(), op.end());
  std::sort(suelo.begin(), suelo.end());
  std::printf("%s: %.3f s\n", nombre.c_str(), op[1]);
  std::printf("%s_disco_mismos_bytes: %.3f s\n", nombre.c_str(), suelo[1]);
  std::printf("%s_ratio: %.3f\n", nombre.c_str(), op[1] / suelo[1]);
}

std::vector<std::string> valores_f2929(const std::vector<std::string>& v3055) {
  std::vector<std::string> v(v3055.begin(), v3055.begin() + 12);
  v[0] = "2929";
  for (int i : {19, 20, 21, 22, 23, 24, 25, 28}) v.push_back(v3055[static_cast<size_t>(i)]);
  return v;
}

void formulario(const fs::path& carpeta, const char* nombre, const tabla::Estructura& e, long cantidad,
                bool en_el_lugar) {
  const fs::path archivo = carpeta / (std::string(nombre) + ".dbf");
  std::vector<std::string> v = banco::valores_f3055();
  auto valores = [&](long i) {
    banco::variar_f3055(v, i);
    return e.campos.size() == v.size() ? v : valores_f2929(v);
  };
  {
    auto t = tabla::Tabla::crear(archivo, e);
    tabla::Tabla::Lote lote(*t);
    for (long i = 0; i < cantidad; ++i) lote.agregar(valores(i));
    lote.confirmar();
  }
  auto t = tabla::Tabla::abrir(archivo);
  t->fijar_orden(e.etiquetas.back().nombre);
  (void)t->recorrido();
  const std::string n(nombre);
  if (en_el_lugar) {
    ::sync();
    std::printf("tabla_eliminar_%s: %.2f ms\n", nombre + 1,
                mediana_ms(5, [&](int i) { t->marcar_borrado(static_cast<uint32_t>(1000 + 77777 * i)); }));
    std::printf("tabla_reemplazar_%s: %.2f ms\n", nombre + 1, mediana_ms(5, [&](int i) {
                  t->reemplazar(static_cast<uint32_t>(2000 + 77777 * i), {{6, "OTRO NOMBRE " + std::to_string(i)}});
                }));
    std::printf("tabla_sustituir_%s: %.2f ms\n", nombre + 1, mediana_ms(5, [&](int i) {
                  t->sustituir({static_cast<uint32_t>(3000 + 77777 * i)}, {valores(cantidad + i)});
                }));
    // The purge after one deletion (the earlier ones purged first).
    t->depurar();
    comparar(carpeta, archivo, "tabla_depurar_" + n.substr(1), [&](int i) {
      t->marcar_borrado(static_cast<uint32_t>(4000 + i));
      return [&] { t->depurar(); };
    });
  }
  comparar(carpeta, archivo, "tabla_sustituir_depurando_" + n.substr(1), [&](int i) {
    return [&, i] { t->sustituir({static_cast<uint32_t>(5000 + i)}, {valores(cantidad + 99)}, true); };
  });
  if (t->total() + 0u == 0) std::exit(1);
  t.reset();
  fs::remove(archivo);
}

}  // namespace

int main(int argc, char** argv) {
  const fs::path carpeta = argc > 1 ? argv[1] : ".";
  const long cantidad = argc > 2 ? std::atol(argv[2]) : 999999;
  try {
    std::printf("tabla_cambios_hilos: %u\n", paralelo::hilos(8));
    formulario(carpeta, "f3055", datos::esquema_f3055(), cantidad, true);
    formulario(carpeta, "f2929", datos::esquema_f2929(), cantidad, false);
  } catch (const std::exception& e) {
    std::cerr << "tabla_cambios: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
