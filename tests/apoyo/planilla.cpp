#include "apoyo/planilla.h"

#include <gtest/gtest.h>

#include "apoyo/registros.h"
#include "platform/proceso.h"
#include "platform/rutas.h"

namespace quelvara::prueba {

std::vector<HojaLeida> leer_planilla(const std::filesystem::path& archivo) {
  const std::filesystem::path salida = archivo.parent_path() / "celdas.txt";
  const std::filesystem::path errores = archivo.parent_path() / "celdas_errores.txt";
  auto p = plataforma::Proceso::iniciar(QV_PYTHON, {QV_LEER_PLANILLA, plataforma::texto_utf8(archivo)},
                                        salida, errores);
  const int estado = p->esperar();
  std::vector<HojaLeida> hojas;
  if (estado != 0) {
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
