#include "cli/filas.h"

#include <cstdio>

#include "core/comun/texto.h"

namespace quelvara::cli {

std::string escapar(std::string_view s) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string r;
  r.reserve(s.size());
  for (char ch : s) {
    const unsigned char c = static_cast<unsigned char>(ch);
    switch (c) {
      case '\t': r += "\\t"; continue;
      case '\n': r += "\\n"; continue;
      case '\r': r += "\\r"; continue;
      case '\\': r += "\\\\"; continue;
      default: break;
    }
    if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) {
      r += "\\x";
      r += kHex[c >> 4];
      r += kHex[c & 0x0F];
    } else {
      r += ch;
    }
  }
  return r;
}

void formar_fila(const tabla::Tabla& berror, uint32_t n, std::string& linea, std::string& salida) {
  linea.assign(texto::recortar(berror.valor(n, 0)));
  linea += '\t';
  linea += std::to_string(berror.numero(n, 1));
  linea += '\t';
  linea += std::to_string(berror.numero(n, 2));
  linea += '\t';
  linea += escapar(texto::recortar_der(berror.valor(n, 3)));
  texto::anexar_utf8(salida, linea);
  salida += '\n';
}

void imprimir_errores(tabla::Tabla& berror) {
  berror.fijar_orden("arc");
  std::string salida;
  std::string linea;
  for (uint32_t n : berror.recorrido()) {
    formar_fila(berror, n, linea, salida);
    if (salida.size() >= (1u << 20)) {
      std::fwrite(salida.data(), 1, salida.size(), stdout);
      salida.clear();
    }
  }
  std::fwrite(salida.data(), 1, salida.size(), stdout);
  std::fflush(stdout);
}

}  // namespace quelvara::cli
