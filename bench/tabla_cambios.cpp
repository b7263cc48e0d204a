// Changes of one record on tables of 999,999 records (Forms 3055 and 2929):
// a deletion, a change in place and a mark-and-append replacement, taken in
// turns with their floor, one 4 KiB write and flush in the same folder (its
// median over 100); and the two changes that write the file anew (a
// replacement that purges, and a purge after one deletion) beside the floor
// of writing the bytes they leave anew with one flush.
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

// Writing the bytes of `archivo` (read beforehand, so from memory) to a new
// file in `carpeta` and flushing it once.
double piso(const fs::path& carpeta, const fs::path& archivo) {
  std::string bytes;
  {
    plataforma::Mapa m(archivo);
    bytes.assign(m.datos(), m.tamanio());
  }
  ::sync();
  const fs::path p = carpeta / "piso.bin";
  const double s = segundos([&] {
    plataforma::Escritura w(p, true);
    w.escribir(bytes);
    w.sincronizar();
    w.cerrar();
  });
  fs::remove(p);
  return s;
}

// One block of 4 KiB written over the start of a file of that size and
// flushed: the least a durable change of one record can cost on this disk.
class Bloque {
 public:
  explicit Bloque(const fs::path& carpeta) : p_(carpeta / "bloque.bin"), w_(p_, true), datos_(4096, 'x') {
    w_.escribir(datos_);
    w_.sincronizar();
  }
  ~Bloque() {
    w_.cerrar();
    fs::remove(p_);
  }
  double ms(int i) {
    datos_[0] = static_cast<char>('a' + i % 26);
    return 1000 * segundos([&] {
             w_.escribir_en(0, datos_);
             w_.sincronizar();
           });
  }

 private:
  fs::path p_;
  plataforma::Escritura w_;
  std::string datos_;
};

double mediana(std::vector<double> t) {
  std::sort(t.begin(), t.end());
  return t.size() % 2 ? t[t.size() / 2] : (t[t.size() / 2 - 1] + t[t.size() / 2]) / 2;
}

// A rewrite of the table beside the floor of writing its bytes with a flush,
// taken in turns five times (medians), as "name: s", "name_disco_mismos_bytes: s"
// and "name_ratio" (the median of the five rounds' ratios). `preparar(i)`
// readies run i and returns it.
void comparar(const fs::path& carpeta, const fs::path& archivo, const std::string& nombre,
              const std::function<std::function<void()>(int)>& preparar) {
  std::vector<double> op, suelo, razon;
  for (int i = 0; i < 5; ++i) {
    const std::function<void()> f = preparar(i);
    ::sync();
    op.push_back(segundos(f));
    suelo.push_back(piso(carpeta, archivo));
    razon.push_back(op.back() / suelo.back());
  }
  std::printf("%s: %.3f s\n", nombre.c_str(), mediana(op));
  std::printf("%s_disco_mismos_bytes: %.3f s\n", nombre.c_str(), mediana(suelo));
  std::printf("%s_ratio: %.3f\n", nombre.c_str(), mediana(razon));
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
    // 100 floors, and every fifth round the three changes, one after another.
    Bloque bloque(carpeta);
    std::vector<double> suelo, eliminar, reemplazar, sustituir;
    for (int i = 0; i < 100; ++i) {
      suelo.push_back(bloque.ms(i));
      if (i % 5) continue;
      const uint32_t j = static_cast<uint32_t>(i / 5);
      eliminar.push_back(1000 * segundos([&] { t->marcar_borrado(1000 + 37777 * j); }));
      reemplazar.push_back(1000 * segundos([&] {
                             t->reemplazar(2000 + 37777 * j, {{6, "OTRO NOMBRE " + std::to_string(j)}});
                           }));
      sustituir.push_back(1000 * segundos([&] { t->sustituir({3000 + 37777 * j}, {valores(cantidad + j)}); }));
    }
    const double piso_ms = mediana(suelo);
    std::printf("tabla_bloque_4k_y_volcado: %.2f ms\n", piso_ms);
    for (auto [que, m] : {std::pair{"eliminar", &eliminar}, {"reemplazar", &reemplazar}, {"sustituir", &sustituir}}) {
      std::printf("tabla_%s_%s: %.2f ms\n", que, nombre + 1, mediana(*m));
      std::printf("tabla_%s_%s_ratio: %.2f\n", que, nombre + 1, mediana(*m) / piso_ms);
    }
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
