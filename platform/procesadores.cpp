// The processors of one job's threads (Reparto), on both systems.
#include "platform/procesadores.h"

#include <algorithm>
#include <utility>

namespace quelvara::plataforma {

Reparto::Reparto(std::vector<int> lista) : lista_(std::move(lista)), tomado_(new std::atomic<bool>[lista_.size()]) {
  for (size_t i = 0; i < lista_.size(); ++i) tomado_[i] = i == 0;
}

int Reparto::tomar(int actual) {
  const auto donde = std::find(lista_.begin(), lista_.end(), actual);
  if (donde == lista_.end()) return -1;
  if (tomar_en(static_cast<size_t>(donde - lista_.begin()))) return -1;
  for (size_t i = 0; i < lista_.size(); ++i)
    if (tomar_en(i)) return lista_[i];
  return -1;
}

}  // namespace quelvara::plataforma
