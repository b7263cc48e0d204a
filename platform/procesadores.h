// Where the threads of one job run: the processors the process may use, and
// a thread that starts beside another of its job moved to a free one.
#pragma once

#include <atomic>
#include <memory>
#include <vector>

namespace quelvara::plataforma {

// The processors the process may run on, the one the calling thread is on
// first; empty where the system does not tell.
std::vector<int> procesadores();

// The processor the calling thread is on; -1 where the system does not tell.
int procesador_actual() noexcept;

// Moves the calling thread to processor `p` (one of procesadores()) and
// leaves the system free to move it again later. Only a hint; where the
// system cannot, nothing happens.
void situar_hilo(int p) noexcept;

// The processors held by the threads of one job. Left to itself, the system
// may start a new thread on the processor of the thread that started it, or
// of another of the job, and leave a processor idle for tens of milliseconds
// (on a virtual machine, often). Each thread, as it starts, takes the
// processor it is on when no other thread of the job holds it, and otherwise
// the first one that none holds, to which it is then moved.
class Reparto {
 public:
  // `lista`: procesadores() as the caller saw it; the caller holds the first.
  explicit Reparto(std::vector<int> lista);
  // For a thread starting on processor `actual`: -1 when it stays there (it
  // now holds it, or it is not one of the list, or every one is held), or
  // the processor it is to move to (which it now holds).
  int tomar(int actual);

 private:
  bool tomar_en(size_t i) { return !tomado_[i].exchange(true); }
  std::vector<int> lista_;
  std::unique_ptr<std::atomic<bool>[]> tomado_;
};

}  // namespace quelvara::plataforma
