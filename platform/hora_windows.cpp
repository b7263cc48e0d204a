#include "platform/hora.h"

namespace quelvara::plataforma {

std::tm hora_local(std::time_t t) {
  std::tm r{};
  if (localtime_s(&r, &t) != 0) {
    r = std::tm{};
    r.tm_mday = 1;
  }
  return r;
}

std::tm hora_local() { return hora_local(std::time(nullptr)); }

}  // namespace quelvara::plataforma
