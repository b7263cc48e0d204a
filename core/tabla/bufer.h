// The bytes of a work table's records: a growable buffer that, unlike a
// std::string, can grow without writing the new bytes, so that the room for
// a large batch is blanked on several threads rather than by one fill; a
// large one's pages also go back to the system on several threads.
// Private to core/tabla.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <string_view>
#include <utility>

#include "platform/paralelo.h"
#include "platform/plataforma.h"

namespace quelvara::tabla {

class Bufer {
 public:
  Bufer() = default;
  Bufer(const Bufer&) = delete;
  Bufer& operator=(const Bufer&) = delete;
  ~Bufer() { soltar(std::move(p_), cap_); }

  char* data() { return p_.get(); }
  const char* data() const { return p_.get(); }
  size_t size() const { return n_; }
  bool empty() const { return n_ == 0; }
  char& operator[](size_t i) { return p_[i]; }

  void reserve(size_t c) {
    if (c <= cap_) return;
    auto q = std::make_unique_for_overwrite<char[]>(c);
    if (n_ > 0) std::memcpy(q.get(), p_.get(), n_);
    soltar(std::exchange(p_, std::move(q)), cap_);
    cap_ = c;
  }
  // Grows to `n` bytes; the new ones hold nothing yet and are the caller's
  // to write before anything reads them.
  void agrandar_sin_escribir(size_t n) {
    if (n > cap_) reserve(std::max(n, cap_ * 2));
    n_ = std::max(n_, n);
  }
  // Shrinks to `n` bytes, or grows to them with `c` in the new ones.
  void resize(size_t n, char c = ' ') {
    const size_t antes = n_;
    agrandar_sin_escribir(n);
    if (n > antes) std::memset(p_.get() + antes, c, n - antes);
    n_ = n;
  }
  void append(const char* s, size_t k) {
    agrandar_sin_escribir(n_ + k);
    if (k > 0) std::memcpy(p_.get() + n_ - k, s, k);
  }
  Bufer& operator+=(std::string_view s) {
    append(s.data(), s.size());
    return *this;
  }
  void push_back(char c) { append(&c, 1); }
  void clear() { n_ = 0; }
  // Gives the memory back when empty.
  void shrink_to_fit() {
    if (n_ == 0) {
      soltar(std::move(p_), cap_);
      cap_ = 0;
    }
  }
  void swap(Bufer& o) noexcept {
    std::swap(p_, o.p_);
    std::swap(n_, o.n_);
    std::swap(cap_, o.cap_);
  }

 private:
  // Frees `p` (`cap` bytes). A large buffer's pages go back to the system
  // first on several threads, a stretch each at a time: one thread alone
  // takes tens of milliseconds for a table of a million records.
  static void soltar(std::unique_ptr<char[]> p, size_t cap) noexcept {
    constexpr size_t kEnHilos = size_t{64} << 20, kTramo = size_t{4} << 20;
    // A few threads: each stretch given back interrupts the others (their
    // address translations are flushed), so that many gain nothing.
    constexpr unsigned kHilos = 4;
    if (!p || cap < kEnHilos) return;
    try {
      paralelo::en_partes(paralelo::hilos(kHilos), (cap + kTramo - 1) / kTramo, [&](size_t t) {
        plataforma::soltar_memoria(p.get() + t * kTramo, std::min(kTramo, cap - t * kTramo));
      });
    } catch (...) {
      // Freed below all the same.
    }
  }

  std::unique_ptr<char[]> p_;
  size_t n_ = 0, cap_ = 0;
};

}  // namespace quelvara::tabla
