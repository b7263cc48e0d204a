// Where the threads of one job run: the processors the process may use, and
// a thread moved to one of them as it starts.
#pragma once

#include <vector>

namespace quelvara::plataforma {

// The processors the process may run on, the one the calling thread is on
// first; empty where the system does not tell.
std::vector<int> procesadores();

// Moves the calling thread to processor `p` (one of procesadores()) and
// leaves the system free to move it again later: the threads of a job, each
// sent to a processor of its own as it starts, begin side by side rather
// than where the system first puts them (which, on a virtual machine, can be
// the processor of the thread that started them). Only a hint; where the
// system cannot, nothing happens.
void situar_hilo(int p) noexcept;

}  // namespace quelvara::plataforma
