// A piece of work done in a child process and cut short at a random moment,
// for the crash tests, on both systems: the child is a copy of the test
// binary running the same test (see hijo.h), which begins with
//
//   if (prueba::es_hijo()) {
//     ...prepare, from prueba::argumento_hijo()...
//     prueba::avisar_listo();
//     ...the work to be cut...
//     std::_Exit(0);
//   }
#pragma once

#include <chrono>
#include <random>
#include <string>

namespace quelvara::prueba {

// Starts the child with `argumento`, waits until it is at work and kills it
// after a delay drawn from [desde, hasta) (the child may have finished by
// then). Throws std::runtime_error when the child failed on its own.
void matar_al_azar(const std::string& argumento, std::chrono::microseconds hasta, std::mt19937& azar,
                   std::chrono::microseconds desde = std::chrono::microseconds(0));

}  // namespace quelvara::prueba
