// Where the threads of one job run: the processors the process may use, and
// a thread that starts beside another of its job moved to a free one.
#pragma once

#include <atomic>
#include <filesystem>
#include <memory>
#include <string_view>
#include <vector>

namespace quelvara::plataforma {

// The processors the process may run on, the one the calling thread is on
// first; empty where the system does not tell.
std::vector<int> procesadores();

// How many processors the process may keep busy, at least 1: those it may
// run on (procesadores()), fewer where its control group holds it to a
// smaller CPU quota (cuota_cgroup); the processor count of the machine where
// the system tells neither.
unsigned procesadores_disponibles();

// The CPU quota of the control group whose membership `propio` describes
// (the text of /proc/self/cgroup), in whole processors rounded up, with the
// control-group folders mounted at `montaje`: the smallest quota of the group
// and of the groups above it, version 2 (cpu.max) or version 1
// (cpu.cfs_quota_us over cpu.cfs_period_us). 0 where there is none.
// Linux only.
unsigned cuota_cgroup(const std::filesystem::path& montaje, std::string_view propio);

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
