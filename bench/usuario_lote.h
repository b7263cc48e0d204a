// The user of the import benchmarks: answers the file dialog with the batch
// file and every question with yes; shows nothing and never cancels.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

#include "core/app/interaccion.h"

namespace quelvara::banco {

class UsuarioDelLote : public Interaccion {
 public:
  explicit UsuarioDelLote(std::filesystem::path lote) : lote_(std::move(lote)) {}

  void mensaje(std::string_view, std::string_view, Icono) override {}
  Respuesta pregunta(std::string_view, std::string_view, Botones, Respuesta) override { return Respuesta::Si; }
  std::optional<std::filesystem::path> abrir_archivo(std::string_view, std::string_view, std::string_view) override {
    return lote_;
  }
  std::optional<std::filesystem::path> guardar_archivo(std::string_view, std::string_view,
                                                       std::string_view) override {
    return std::nullopt;
  }
  void aviso(std::string_view) override {}
  bool progreso(uint64_t, uint64_t) override { return true; }
  void lista_errores(std::string_view) override {}
  bool periodo(bool) override { return false; }
  void vista_previa(const listados::Plan&, std::string_view) override {}

 private:
  std::filesystem::path lote_;
};

}  // namespace quelvara::banco
