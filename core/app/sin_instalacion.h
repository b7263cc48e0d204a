// The application object without an installation, for tools that validate
// batch files: berror and the catalogues in memory, no datos folder, and a
// user who is never asked anything.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>

#include "core/app/interaccion.h"

namespace quelvara {

class pramel;

// Every question gets its default answer; nothing is shown; no file is chosen.
class SinUsuario : public Interaccion {
 public:
  void mensaje(std::string_view, std::string_view, Icono) override {}
  Respuesta pregunta(std::string_view, std::string_view, Botones, Respuesta por_defecto) override {
    return por_defecto;
  }
  std::optional<std::filesystem::path> abrir_archivo(std::string_view, std::string_view, std::string_view) override {
    return std::nullopt;
  }
  std::optional<std::filesystem::path> guardar_archivo(std::string_view, std::string_view, std::string_view) override {
    return std::nullopt;
  }
  std::optional<std::filesystem::path> elegir_carpeta(std::string_view, const std::filesystem::path&) override {
    return std::nullopt;
  }
  void aviso(std::string_view) override {}
  bool progreso(uint64_t, uint64_t) override { return true; }
  void lista_errores(std::string_view) override {}
  bool periodo(bool) override { return false; }
  void vista_previa(const listados::Plan&, std::string_view) override {}
};

// Gives `oapp` an in-memory berror and the catalogues provincias and aforo.
void preparar_sin_instalacion(pramel& oapp);

}  // namespace quelvara
