#include "core/presentacion/espacio.h"

#include <utility>

#include "core/comun/texto.h"
#include "core/datos/esquemas.h"

namespace quelvara::presentacion {

using datos::Formula;

uint64_t espacio_necesario(uint64_t a2929, uint64_t b3055, uint64_t c9999) {
  auto bytes = [](Formula f) { return static_cast<uint64_t>(datos::formulario(f).bytes_presentacion); };
  return 2 * (a2929 * bytes(Formula::F2929) + b3055 * bytes(Formula::F3055) + c9999 * bytes(Formula::F9999));
}

uint64_t espacio_a_escribir(uint64_t a2929, uint64_t b3055, uint64_t c9999) {
  constexpr uint64_t kBloque = 64 * 1024;    // rounding of a file: the largest common allocation unit
  constexpr uint64_t kCabecera = 32 * 1024;  // a table's header, with room to spare
  const auto redondear = [](uint64_t b) { return (b + kBloque - 1) / kBloque * kBloque; };
  uint64_t total = 0;
  const std::pair<Formula, uint64_t> formas[] = {
      {Formula::F2929, a2929}, {Formula::F3055, b3055}, {Formula::F9999, c9999}};
  for (const auto& [f, n] : formas) {
    const uint64_t registro = static_cast<uint64_t>(datos::formulario(f).bytes_presentacion);
    total += redondear(kCabecera + n * registro + 1);  // the table
    total += redondear(n * (registro + 1));            // the text file
  }
  return total;
}

std::string cantidad_necesaria(uint64_t bytes) {
  const uint64_t megas = (bytes + 1048576 / 2) / 1048576;
  if (megas > 0) return std::to_string(megas) + " Megabytes.";
  return std::to_string((bytes + 1024 / 2) / 1024) + " Kilobytes.";
}

std::string mensaje_sin_espacio(std::string_view unidad, uint64_t bytes) {
  static const std::string antes = texto::latin1("No hay espacio suficiente en la unidad ");
  static const std::string despues = texto::latin1(" ,para generar la presentación.");
  static const std::string final = texto::latin1("Haga espacio en la unidad y vuelva a generar la presentación.");
  return antes + std::string(unidad) + despues + "\nNecesita " + cantidad_necesaria(bytes) + "\n" + final;
}

}  // namespace quelvara::presentacion
