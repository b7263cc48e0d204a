#include "platform/volcado.h"

#include <system_error>
#include <utility>

namespace quelvara::plataforma {

VolcadoAparte::VolcadoAparte(uint64_t cada) : cada_(cada) {}

VolcadoAparte::~VolcadoAparte() {
  try {
    parar();
  } catch (...) {
  }
}

void VolcadoAparte::escrito(Escritura& w, uint64_t bytes) {
  std::lock_guard<std::mutex> l(m_);
  sin_volcar_ += bytes;
  if (fin_ || sin_volcar_ < cada_) return;
  if (hilo_.joinable()) {
    cv_.notify_one();
    return;
  }
  try {
    hilo_ = std::thread([this, &w] { volcar(w); });
  } catch (const std::system_error&) {
    fin_ = true;  // no thread to be had: the final flush does it all
  }
}

void VolcadoAparte::volcar(Escritura& w) {
  std::unique_lock<std::mutex> l(m_);
  for (;;) {
    cv_.wait(l, [this] { return fin_ || sin_volcar_ >= cada_; });
    if (fin_) return;
    volcados_ += sin_volcar_;
    sin_volcar_ = 0;
    l.unlock();
    try {
      w.sincronizar();
    } catch (...) {
      l.lock();
      falla_ = std::current_exception();
      fin_ = true;
      return;
    }
    l.lock();
    if (sin_volcar_ > 4 * cada_ && sin_volcar_ > volcados_) {
      fin_ = true;
      return;
    }
  }
}

void VolcadoAparte::parar() {
  {
    std::lock_guard<std::mutex> l(m_);
    fin_ = true;
  }
  cv_.notify_one();
  if (hilo_.joinable()) hilo_.join();
  std::lock_guard<std::mutex> l(m_);
  fin_ = false;
  sin_volcar_ = 0;
  volcados_ = 0;
  if (falla_) std::rethrow_exception(std::exchange(falla_, nullptr));
}

bool VolcadoAparte::en_curso() {
  std::lock_guard<std::mutex> l(m_);
  return hilo_.joinable();
}

}  // namespace quelvara::plataforma
