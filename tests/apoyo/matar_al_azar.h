// A piece of work done in a child process and cut short by SIGKILL at a
// random moment, for the crash tests.
#pragma once

#include <chrono>
#include <functional>
#include <random>

namespace quelvara::prueba {

// In a child process, runs `preparar` and then `obra`; the parent waits for
// `preparar` to end and kills the child with SIGKILL after a delay drawn from
// [0, hasta) (the child may have finished by then). Exceptions in the child
// are failures. Throws std::runtime_error when the child cannot be run or
// does not end by the kill or by finishing its work.
void matar_al_azar(const std::function<void()>& preparar, const std::function<void()>& obra,
                   std::chrono::microseconds hasta, std::mt19937& azar);

}  // namespace quelvara::prueba
