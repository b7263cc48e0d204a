// Flushing a file aside while it is still being written. A disk that writes
// its cache out only when told to (a virtual one above all) otherwise takes
// everything in the final flush, after the writing; this way the final flush
// has only the last part left.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/plataforma.h"

namespace quelvara::plataforma {

class VolcadoAparte {
 public:
  // Every `cada` bytes written, a thread of its own flushes the file. Only
  // while the disk keeps up: when more than four times `cada` are written
  // during one flush, and more than all the flushes so far began with, the
  // flushes aside stop and the final flush does the rest, so that writing
  // later thrown away has not kept the disk busy (other files' flushes would
  // wait behind it).
  explicit VolcadoAparte(uint64_t cada);
  ~VolcadoAparte();  // stops; a failed flush no longer matters
  VolcadoAparte(const VolcadoAparte&) = delete;
  VolcadoAparte& operator=(const VolcadoAparte&) = delete;

  // `bytes` more were written to `w`, always the same file until parar().
  // Safe from several threads at once.
  void escrito(Escritura& w, uint64_t bytes);
  // Waits for the flush in course and stops, ready for another round;
  // rethrows what a flush raised (the next flush of the file need not
  // report it again).
  void parar();
  // Whether a flush aside began since the last parar().
  bool en_curso();

 private:
  void volcar(Escritura& w);

  const uint64_t cada_;
  std::thread hilo_;
  std::mutex m_;
  std::condition_variable cv_;
  uint64_t sin_volcar_ = 0;  // bytes written since the last flush began
  uint64_t volcados_ = 0;    // bytes that the flushes so far began with
  bool fin_ = false;
  std::exception_ptr falla_;
};

// Writes handed to a thread of its own, so that the threads that form the
// bytes never wait for the file system: a write can wait tens of
// milliseconds behind a block allocation that reads the disk, or behind a
// flush in course. Each range written is handed to the disk at once
// (Escritura::adelantar) and told to the flush aside.
class EscrituraAparte {
 public:
  // At most `tope` bytes wait to be written; beyond that encolar() waits.
  EscrituraAparte(Escritura& w, VolcadoAparte& volcado, uint64_t tope);
  ~EscrituraAparte();  // what still waits is dropped
  EscrituraAparte(const EscrituraAparte&) = delete;
  EscrituraAparte& operator=(const EscrituraAparte&) = delete;

  // `datos` to be written at `posicion`. Safe from several threads at once.
  // After a failed write nothing more is written.
  void encolar(uint64_t posicion, std::string datos);
  // The threads that form many blocks take their room here and hand it over
  // with entregar(): the same few buffers then go round, at most `tope`
  // bytes of them (bufer() waits beyond that), instead of each thread's
  // allocator keeping for itself the room of the blocks it formed and this
  // writer freed. bufer() gives `n` blanks; entregar() takes that string,
  // filled but not resized, and devolver() gives it back unwritten.
  std::string bufer(size_t n);
  void entregar(uint64_t posicion, std::string datos);
  void devolver(std::string datos);
  // Waits until everything handed over is written; false when a write
  // failed. Ready for more afterwards.
  bool esperar();
  // Drops what still waits and waits for the write in course.
  void descartar();

 private:
  bool escribir(uint64_t posicion, const std::string& datos);  // false: failed
  void trabajar();

  Escritura& w_;
  VolcadoAparte& volcado_;
  const uint64_t tope_;
  std::thread hilo_;
  std::mutex m_;
  std::condition_variable hay_, cabe_;
  std::deque<std::pair<uint64_t, std::string>> cola_;
  uint64_t en_cola_ = 0;             // bytes queued, the write in course included
  uint64_t en_uso_ = 0;              // bytes of buffers given by bufer() and not yet handed over
  std::vector<std::string> libres_;  // buffers written, for bufer()
  bool escribiendo_ = false;
  bool fallida_ = false;
  bool fin_ = false;
};

}  // namespace quelvara::plataforma
