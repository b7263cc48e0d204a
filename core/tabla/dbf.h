// The DBF file header as this engine writes it: version byte 0x30, code-page
// mark 0x03 (Windows-1252) at offset 29, table flags 0 at offset 28, and a
// 263-byte backlink area after the field descriptors' terminator; no memo
// fields. Version 0x03 files (no backlink area) are read too.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/tabla/estructura.h"

namespace quelvara::tabla::dbf {

constexpr unsigned char kVersion = 0x30;
constexpr unsigned char kCodigoPagina = 0x03;
constexpr char kFinArchivo = 0x1A;
constexpr int kBacklink = 263;

struct Cabecera {
  std::vector<Campo> campos;
  uint32_t registros = 0;
  uint32_t largo_cabecera = 0;
  uint32_t largo_registro = 0;
};

// Checks that a layout can be written: names of 1 to 10 letters, digits or
// '_' beginning with a letter, C 1..254, N 1..20 with fewer decimals than
// width, D 8. Throws ErrorTabla.
void validar_campos(const std::vector<Campo>& campos);

// Header bytes (descriptors, terminator and backlink included) for the layout
// and record count, stamped with today's date.
std::string cabecera(const std::vector<Campo>& campos, uint32_t registros);

// The 7 bytes at offset 1: date of last update and record count.
std::string fecha_y_cantidad(uint32_t registros);

// Reads and checks a whole header against the file size; throws TablaDaniada
// naming `nombre` for anything a reader could not trust.
Cabecera leer(const char* datos, uint64_t tamanio, const std::string& nombre);

}  // namespace quelvara::tabla::dbf
