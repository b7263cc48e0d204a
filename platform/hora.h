// The local calendar time of the computer, safe to ask from any thread.
#pragma once

#include <ctime>

namespace quelvara::plataforma {

// The local time of `t` (now when omitted); all fields zero but the day
// (1) when the system cannot convert it.
std::tm hora_local(std::time_t t);
std::tm hora_local();

}  // namespace quelvara::plataforma
