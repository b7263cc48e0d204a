#include "apoyo/hijo.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "apoyo/entorno.h"
#include "platform/plataforma.h"

namespace quelvara::prueba {

namespace {

constexpr const char* kMarca = "QUELVARA_PRUEBA_HIJO";   // the argument, in the child
constexpr const char* kListo = "QUELVARA_PRUEBA_LISTO";  // the file the child creates when at work

std::string variable(const char* nombre) {
  const char* v = std::getenv(nombre);
  return v ? v : "";
}

}  // namespace

bool es_hijo() { return std::getenv(kMarca) != nullptr; }

std::string argumento_hijo() { return variable(kMarca); }

void avisar_listo() {
  const std::string listo = variable(kListo);
  if (!listo.empty()) std::ofstream(listo) << "listo";
}

std::unique_ptr<plataforma::Proceso> iniciar_hijo(const std::string& argumento) {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  const std::string filtro = std::string("--gtest_filter=") + info->test_suite_name() + "." + info->name();
  const std::filesystem::path listo = std::filesystem::temp_directory_path() /
                                      ("qv-listo-" + std::to_string(reinterpret_cast<uintptr_t>(info)) + "-" +
                                       std::to_string(std::rand()));
  std::error_code ec;
  std::filesystem::remove(listo, ec);
  fijar_variable(kMarca, argumento.empty() ? std::string("-") : argumento);
  fijar_variable(kListo, listo.string());
  auto p = plataforma::Proceso::iniciar(plataforma::ruta_programa(), {filtro, "--gtest_brief=1"});
  quitar_variable(kMarca);
  quitar_variable(kListo);
  // Until the child says it is at work (at most 30 s: a slow start under an
  // emulator), looked at often, so that a delay counted from here starts
  // close to the child's work.
  const auto hasta = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!std::filesystem::exists(listo, ec) && std::chrono::steady_clock::now() < hasta)
    std::this_thread::sleep_for(std::chrono::microseconds(50));
  std::filesystem::remove(listo, ec);
  return p;
}

}  // namespace quelvara::prueba
