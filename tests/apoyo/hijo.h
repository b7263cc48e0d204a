// Helper processes for the tests that kill a writer at a random moment, on
// both systems and without fork: the test binary starts a copy of itself that
// runs only the current test, marked as the child; the test's body begins by
// asking es_hijo() and, in the child, does the child's part and never returns.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "platform/proceso.h"

namespace quelvara::prueba {

// True in the copy started by iniciar_hijo().
bool es_hijo();
// What the parent handed to the child (for instance a folder).
std::string argumento_hijo();

// Starts the copy running the current test with `argumento`, and waits until
// it calls avisar_listo() (or ends), so that a random delay after this counts
// from the moment the child is at work.
std::unique_ptr<plataforma::Proceso> iniciar_hijo(const std::string& argumento);
// Called by the child when it is about to start the work that will be cut.
void avisar_listo();

}  // namespace quelvara::prueba
