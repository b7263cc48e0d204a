#include "apoyo/matar_al_azar.h"

#include <algorithm>
#include <stdexcept>
#include <thread>

#include "apoyo/hijo.h"

namespace quelvara::prueba {

void matar_al_azar(const std::string& argumento, std::chrono::microseconds hasta, std::mt19937& azar,
                   std::chrono::microseconds desde) {
  auto hijo = iniciar_hijo(argumento);
  const auto tope = static_cast<unsigned long long>(std::max<long long>(1, (hasta - desde).count()));
  std::this_thread::sleep_for(desde + std::chrono::microseconds(azar() % tope));
  hijo->matar();
  const int estado = hijo->esperar();
  if (estado != -1 && estado != 0) throw std::runtime_error("el proceso hijo falló con " + std::to_string(estado));
}

}  // namespace quelvara::prueba
