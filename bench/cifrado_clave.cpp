// Time of the password cipher: the first use of a pass phrase (the key
// derivation, meant to stay under about 50 ms) and a use with the key known.
#include <chrono>
#include <cstdio>
#include <string>

#include "core/cripto/cifrado.h"

int main() {
  using reloj = std::chrono::steady_clock;
  const int frases = 20, usos = 20000;
  double peor = 0, total = 0;
  for (int i = 0; i < frases; ++i) {
    std::string frase = "abcdefgh";
    frase[7] = static_cast<char>('a' + i);
    const auto t0 = reloj::now();
    if (!quelvara::cripto::cifrar("clave1", frase)) return 1;
    const double ms = std::chrono::duration<double, std::milli>(reloj::now() - t0).count();
    total += ms;
    if (ms > peor) peor = ms;
  }
  const auto t0 = reloj::now();
  for (int i = 0; i < usos; ++i)
    if (!quelvara::cripto::cifrar("clave1", "abcdefgt")) return 1;
  const double us = std::chrono::duration<double, std::micro>(reloj::now() - t0).count() / usos;
  std::printf("clave_derivacion_media: %.1f ms\n", total / frases);
  std::printf("clave_derivacion_peor: %.1f ms\n", peor);
  std::printf("clave_cifrado: %.2f us\n", us);
  return 0;
}
