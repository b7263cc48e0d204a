// The user of the import benchmarks: answers the file dialog with the batch
// file and every question with yes; shows nothing and never cancels.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

#include "core/app/sin_instalacion.h"

namespace quelvara::banco {

class UsuarioDelLote : public SinUsuario {
 public:
  explicit UsuarioDelLote(std::filesystem::path lote) : lote_(std::move(lote)) {}

  Respuesta pregunta(std::string_view, std::string_view, Botones, Respuesta) override { return Respuesta::Si; }
  std::optional<std::filesystem::path> abrir_archivo(std::string_view, std::string_view, std::string_view) override {
    return lote_;
  }

 private:
  std::filesystem::path lote_;
};

}  // namespace quelvara::banco
