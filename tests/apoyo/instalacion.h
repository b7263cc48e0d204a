// An installation in a temporary folder: a datos folder, the application
// object over it with a scripted user, the tables checked and open, and a
// known assistance period.
#pragma once

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "apoyo/carpeta_temporal.h"
#include "apoyo/interaccion_guionada.h"
#include "apoyo/registros.h"
#include "core/app/pramel.h"
#include "core/comun/texto.h"

namespace quelvara::prueba {

struct Instalacion {
  CarpetaTemporal dir;
  InteraccionGuionada ui;
  std::unique_ptr<pramel> oapp;

  Instalacion() {
    std::filesystem::create_directories(dir / "datos");
    oapp = std::make_unique<pramel>(dir.ruta(), ui);
    if (!oapp->controlar_archivos()) throw std::runtime_error("controlar_archivos fallo");
    oapp->c_reddes = periodo_desde;
    oapp->c_redhas = periodo_hasta;
    ui.eventos.clear();
  }

  // Writes a batch file (CR LF line ends) in the folder.
  std::filesystem::path lote(const std::string& nombre, const std::vector<std::string>& lineas) {
    auto ruta = dir / nombre;
    escribir_lote(ruta, lineas);
    return ruta;
  }

  // One import of `ruta` through a form's command, the dialog answering it.
  void importar(void (pramel::*valida_lote)(), const std::filesystem::path& ruta) {
    ui.rutas.push_back(ruta);
    (oapp.get()->*valida_lote)();
  }

  // Every record not deleted, in physical order, as its fields.
  static std::vector<std::vector<std::string>> contenido(const tabla::Tabla& t) {
    std::vector<std::vector<std::string>> r;
    std::vector<std::string> campos;
    for (uint32_t n = 1; n <= t.total(); ++n) {
      if (t.borrado(n)) continue;
      t.leer(n, campos);
      r.push_back(campos);
    }
    return r;
  }

  // The message boxes that showed `texto` (UTF-8).
  std::vector<InteraccionGuionada::Evento> mensajes_de(const std::string& texto) const {
    std::vector<InteraccionGuionada::Evento> r;
    for (const auto& e : ui.de_tipo("mensaje"))
      if (e.texto == texto) r.push_back(e);
    return r;
  }
};

}  // namespace quelvara::prueba
