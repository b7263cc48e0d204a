#include "apoyo/planilla.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "apoyo/registros.h"
#include "apoyo/ruta_anfitrion.h"
#include "platform/proceso.h"
#include "platform/rutas.h"

namespace quelvara::prueba {

namespace {

// Runs the reader; false when it failed (its messages then in `errores`).
bool leer(const std::filesystem::path& archivo, const std::filesystem::path& salida,
          const std::filesystem::path& errores) {
  if (!bajo_wine()) {
    auto p = plataforma::Proceso::iniciar(QV_PYTHON, {QV_LEER_PLANILLA, plataforma::texto_utf8(archivo)}, salida,
                                          errores);
    return p->esperar() == 0;
  }
  // Under wine the host's shell runs the reader into a file and renames it
  // when the reader is done; the file's appearance is the end of the run.
  const std::string python = std::string(QV_PYTHON).substr(2);  // the host's path, without Z:
  auto p = plataforma::Proceso::iniciar(
      "Z:/bin/sh",
      {"-c", "s=\"$1\"; shift; if \"$@\" >\"$s.p\" 2>&1; then mv \"$s.p\" \"$s\"; else mv \"$s.p\" \"$s.mal\"; fi",
       "sh", ruta_para_el_anfitrion(salida), python, QV_LEER_PLANILLA, ruta_para_el_anfitrion(archivo)});
  std::filesystem::path mal = salida;
  mal += ".mal";
  for (int i = 0; i < 1200 && !std::filesystem::exists(salida) && !std::filesystem::exists(mal); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  if (std::filesystem::exists(mal)) std::filesystem::rename(mal, errores);
  return std::filesystem::exists(salida);
}

}  // namespace

std::vector<HojaLeida> leer_planilla(const std::filesystem::path& archivo) {
  const std::filesystem::path salida = archivo.parent_path() / "celdas.txt";
  const std::filesystem::path errores = archivo.parent_path() / "celdas_errores.txt";
  std::error_code ec;
  std::filesystem::remove(salida, ec);
  std::vector<HojaLeida> hojas;
  if (!leer(archivo, salida, errores)) {
    ADD_FAILURE() << "no se pudo leer la planilla: " << leer_archivo(errores);
    return hojas;
  }
  for (const std::string& l : leer_lineas(salida)) {
    if (l.starts_with("#hoja ")) {
      hojas.push_back({l.substr(6), {}});
      continue;
    }
    if (hojas.empty()) continue;
    std::vector<std::string> celdas;
    size_t desde = 0;
    while (true) {
      const size_t tab = l.find('\t', desde);
      celdas.push_back(l.substr(desde, tab - desde));
      if (tab == std::string::npos) break;
      desde = tab + 1;
    }
    hojas.back().filas.push_back(std::move(celdas));
  }
  return hojas;
}

}  // namespace quelvara::prueba
