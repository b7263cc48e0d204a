// Index keys: the key expression of a tag over the fields of a record, and
// the sort that puts records in key order (equal keys in recno order).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/tabla/estructura.h"

namespace quelvara::tabla {

// A key expression: parts joined by '+', each a field name, ALLTRIM(field)
// or STR(field,width). Keys have a fixed width (the sum of the widest parts)
// and are blank-filled on the right, which is the same as comparing the
// shorter key extended with blanks.
class Expresion {
 public:
  // Throws ErrorTabla for an expression it does not understand.
  Expresion(std::string_view texto, const Estructura& e);

  size_t ancho() const { return ancho_; }
  // Writes the key of the record (pointing at its deletion mark) into
  // destino[0..ancho()).
  void clave(const char* registro, char* destino) const;
  // When every part is a plain field, the runs of the record that make the
  // key (offset and width, in key order; fields next to each other in the
  // record make one run); otherwise empty.
  struct Tramo {
    int desplazamiento;
    int ancho;
  };
  const std::vector<Tramo>& tramos() const { return tramos_; }

 private:
  enum class Clase { Campo, Recortado, Numero };
  struct Parte {
    Clase clase;
    int desplazamiento;  // within the record
    int ancho_campo;
    int ancho;  // width in the key
  };
  std::vector<Parte> partes_;
  std::vector<Tramo> tramos_;
  size_t ancho_ = 0;
};

// Room kept past an order's `n` entries, so that the records added one at a
// time after it is built (an entry screen's) go in without the whole order
// being copied to a larger block.
inline size_t con_holgura(size_t n) { return n + n / 64 + 64; }

// The recnos desde..hasta (1-based, record 1 at `base`) sorted by key and then
// by recno, with room for con_holgura's entries. Keys of up to 16 bytes over at least kOrdenPorBytes records are
// sorted by stable passes over their bytes, others by comparisons; from
// kOrdenEnHilos records the work is shared among threads.
inline constexpr size_t kOrdenPorBytes = 2048;
inline constexpr size_t kOrdenEnHilos = 100000;
std::vector<uint32_t> ordenar(const char* base, size_t largo_registro, const Expresion& x, uint32_t desde,
                              uint32_t hasta);

}  // namespace quelvara::tabla
