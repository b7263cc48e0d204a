#include "platform/volcado.h"

#include <algorithm>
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

namespace quelvara::plataforma {

EscrituraAparte::EscrituraAparte(Escritura& w, VolcadoAparte& volcado, uint64_t tope)
    : w_(w), volcado_(volcado), tope_(tope) {}

EscrituraAparte::~EscrituraAparte() {
  descartar();
  {
    std::lock_guard<std::mutex> l(m_);
    fin_ = true;
  }
  hay_.notify_all();
  if (hilo_.joinable()) hilo_.join();
}

bool EscrituraAparte::escribir(uint64_t posicion, const std::string& datos) {
  try {
    w_.escribir_en(posicion, datos);
    w_.adelantar(posicion, datos.size());
    volcado_.escrito(w_, datos.size());
    return true;
  } catch (...) {
    // Whoever waits learns that the file is not whole, and forms it again.
    return false;
  }
}

void EscrituraAparte::encolar(uint64_t posicion, std::string datos) {
  std::unique_lock<std::mutex> l(m_);
  if (fallida_ || fin_) return;
  if (!hilo_.joinable()) {
    try {
      hilo_ = std::thread([this] { trabajar(); });
    } catch (const std::system_error&) {
      // No thread to be had: written here, as it comes.
      l.unlock();
      const bool escrito = escribir(posicion, datos);
      l.lock();
      fallida_ = fallida_ || !escrito;
      return;
    }
  }
  cabe_.wait(l, [&] { return fin_ || fallida_ || en_cola_ == 0 || en_cola_ + datos.size() <= tope_; });
  if (fallida_ || fin_) return;
  en_cola_ += datos.size();
  cola_.emplace_back(posicion, std::move(datos));
  hay_.notify_one();
}

void EscrituraAparte::trabajar() {
  std::unique_lock<std::mutex> l(m_);
  for (;;) {
    hay_.wait(l, [&] { return fin_ || !cola_.empty(); });
    if (fin_) return;
    std::pair<uint64_t, std::string> x = std::move(cola_.front());
    cola_.pop_front();
    l.unlock();
    const bool escrito = escribir(x.first, x.second);
    l.lock();
    en_cola_ -= x.second.size();
    libres_.push_back(std::move(x.second));
    if (!escrito) {
      fallida_ = true;
      for (const auto& y : cola_) en_cola_ -= y.second.size();
      cola_.clear();
    }
    cabe_.notify_all();
  }
}

std::string EscrituraAparte::bufer(size_t n) {
  std::string b;
  {
    std::unique_lock<std::mutex> l(m_);
    cabe_.wait(l, [&] { return fin_ || fallida_ || en_cola_ + en_uso_ == 0 || en_cola_ + en_uso_ + n <= tope_; });
    en_uso_ += n;
    if (!libres_.empty()) {
      b = std::move(libres_.back());
      libres_.pop_back();
    }
  }
  b.assign(n, ' ');
  return b;
}

void EscrituraAparte::entregar(uint64_t posicion, std::string datos) {
  {
    std::lock_guard<std::mutex> l(m_);
    en_uso_ -= std::min<uint64_t>(en_uso_, datos.size());
    if (!fallida_ && !fin_ && hilo_.joinable()) {
      // Its room was counted by bufer(): it goes in without waiting.
      en_cola_ += datos.size();
      cola_.emplace_back(posicion, std::move(datos));
      hay_.notify_one();
      return;
    }
  }
  cabe_.notify_all();
  encolar(posicion, std::move(datos));  // starts the writer, or finds the writes over
}

void EscrituraAparte::devolver(std::string datos) {
  {
    std::lock_guard<std::mutex> l(m_);
    en_uso_ -= std::min<uint64_t>(en_uso_, datos.size());
    libres_.push_back(std::move(datos));
  }
  cabe_.notify_all();
}

bool EscrituraAparte::esperar() {
  std::unique_lock<std::mutex> l(m_);
  cabe_.wait(l, [&] { return en_cola_ == 0; });
  return !fallida_;
}

void EscrituraAparte::descartar() {
  std::unique_lock<std::mutex> l(m_);
  for (const auto& y : cola_) en_cola_ -= y.second.size();
  cola_.clear();
  cabe_.notify_all();
  cabe_.wait(l, [&] { return en_cola_ == 0; });
}

}  // namespace quelvara::plataforma
