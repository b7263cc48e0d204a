// Imports a Form 3055 batch file through the application's own command, as
// the menu's "Por Lote" does, with a user who only answers the file dialog.
//
//   importar_f3055 CARPETA LOTE [--conservar]
//
// CARPETA becomes an installation (its datos folder is made anew unless
// --conservar keeps the tables of an earlier run). Prints the time of the
// import, the outcome, the records of f3055 afterwards, the peak memory and
// the threads the import's scan takes (as many as the core uses).
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "bench/usuario_lote.h"
#include "core/app/pramel.h"
#include "core/comun/texto.h"
#include "platform/paralelo.h"

namespace {

using namespace quelvara;

class UsuarioDelBanco : public banco::UsuarioDelLote {
 public:
  using UsuarioDelLote::UsuarioDelLote;
  std::string resultado = "ninguno";
  uint64_t avances = 0;

  void mensaje(std::string_view texto, std::string_view, Icono) override {
    resultado = texto == "Lote valido." ? "valido" : "mensaje: " + texto::utf8(texto);
  }
  bool progreso(uint64_t, uint64_t) override {
    ++avances;
    return true;
  }
  void lista_errores(std::string_view) override { resultado = "errores"; }
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "uso: importar_f3055 CARPETA LOTE [--conservar]\n");
    return 2;
  }
  std::filesystem::path carpeta = argv[1];
  bool conservar = argc > 3 && std::strcmp(argv[3], "--conservar") == 0;
  if (!conservar) std::filesystem::remove_all(carpeta / "datos");
  std::filesystem::create_directories(carpeta / "datos");

  UsuarioDelBanco ui(std::filesystem::absolute(argv[2]));
  pramel oapp(carpeta, ui);
  if (!oapp.controlar_archivos()) {
    std::fprintf(stderr, "las tablas de %s no pasan el control\n", carpeta.c_str());
    return 2;
  }
  oapp.c_reddes = "20260101";
  oapp.c_redhas = "20261231";
  uint32_t antes = oapp.f3055->cantidad();

  auto t0 = std::chrono::steady_clock::now();
  oapp.valida_lote3055();
  auto t1 = std::chrono::steady_clock::now();

  struct rusage ru {};
  getrusage(RUSAGE_SELF, &ru);
  std::printf("segundos: %.3f\n", std::chrono::duration<double>(t1 - t0).count());
  std::printf("resultado: %s\n", ui.resultado.c_str());
  std::printf("registros_antes: %u\n", antes);
  std::printf("registros: %u\n", oapp.f3055->cantidad());
  std::printf("avances: %llu\n", static_cast<unsigned long long>(ui.avances));
  std::printf("memoria_pico_kb: %ld\n", ru.ru_maxrss);
  std::printf("hilos: %u\n", paralelo::hilos(16));
  return 0;
}
