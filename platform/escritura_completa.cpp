// A file that replaces another whole or not at all, on the durable writes and
// the one-step replacement of the platform.
#include <system_error>

#include "platform/plataforma.h"

namespace quelvara::plataforma {

EscrituraCompleta::EscrituraCompleta(const std::filesystem::path& destino) : destino_(destino), temporal_(destino) {
  temporal_ += ".tmp";
  e_ = std::make_unique<Escritura>(temporal_, true);
}

EscrituraCompleta::~EscrituraCompleta() {
  if (!e_) return;
  e_.reset();
  std::error_code ec;
  std::filesystem::remove(temporal_, ec);
}

void EscrituraCompleta::escribir(std::string_view datos) { e_->escribir(datos); }

void EscrituraCompleta::confirmar() {
  e_->sincronizar();
  e_->cerrar();
  reemplazar(temporal_, destino_);
  e_.reset();
}

}  // namespace quelvara::plataforma
