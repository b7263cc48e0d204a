// Numbers written by the C library (printf and the like) with a decimal
// point whatever the process's locale: a library that writes a file format
// with them (the spreadsheet writer) would otherwise write "1234,56" under
// the users' decimal-comma region, which the application sets at start.
#pragma once

#include <string>

namespace quelvara::plataforma {

// For the calling thread, while it lives: the C locale's numbers. Other
// threads keep theirs.
class NumerosConPunto {
 public:
  NumerosConPunto();
  ~NumerosConPunto();
  NumerosConPunto(const NumerosConPunto&) = delete;
  NumerosConPunto& operator=(const NumerosConPunto&) = delete;

 private:
  void* anterior_ = nullptr;  // POSIX: the thread's locale before
  int modo_ = 0;              // Windows: the thread's locale mode and numbers before
  std::string numerico_;
};

}  // namespace quelvara::plataforma
