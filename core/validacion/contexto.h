// What a validation run works with besides the rule tables, handed down
// explicitly by its caller (the application object builds it from its
// state): the catalogues, the assistance period, where the error rows go, the
// form's two record arrays and the record number the rows carry. Neither the
// validation nor the import reads anything else.
#pragma once

#include <array>
#include <bitset>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/comun/valores.h"
#include "core/datos/esquemas.h"
#include "core/tabla/tabla.h"

namespace quelvara::validacion {

// The mode of a validation. The letters are those the mode has always been
// written with: batch import, presentation.
enum class Modo : char { lote = 'L', presentacion = 'P' };

// The catalogues the rules read; built at start-up and never changed.
struct Catalogos {
  const tabla::Tabla* provincias = nullptr;  // tag codigo
  const tabla::Tabla* aforo = nullptr;
};

// What the rules look up in the catalogues, taken from them once per run:
// the province codes as a set of two-character keys, and the haircut
// coefficient of every one-character instrument (nothing when the catalogue
// has no such letter). Reading it is safe from several threads.
class Busquedas {
 public:
  Busquedas() = default;
  explicit Busquedas(const Catalogos& k);
  bool provincia(std::string_view codigo) const {
    return codigo.size() == 2 && provincias_[clave(codigo[0], codigo[1])];
  }
  // For an instrument field of one character; otherwise the catalogue is searched.
  std::optional<valores::Coeficiente> coeficiente(std::string_view instrumento) const;

 private:
  static size_t clave(char a, char b) {
    return (static_cast<size_t>(static_cast<unsigned char>(a)) << 8) | static_cast<unsigned char>(b);
  }
  const tabla::Tabla* aforo_ = nullptr;
  std::bitset<65536> provincias_;
  std::array<std::optional<valores::Coeficiente>, 256> coeficientes_{};
};

// Where the error rows go: straight into berror, or, while a scan holds one,
// through one all-or-nothing append on it that the scan confirms at its end.
struct DestinoErrores {
  tabla::Tabla* berror = nullptr;
  tabla::Tabla::Lote* lote = nullptr;

  // One row: archivo, nroreg, nrocampo, mensaje.
  void agregar(const std::vector<std::string>& fila) const {
    if (lote) lote->agregar(fila);
    else if (berror) berror->agregar(fila);
  }
};

// Opens one append on berror for a scan and routes the destination's rows
// through it until confirmed or destroyed (an unconfirmed one adds nothing).
class TandaDeErrores {
 public:
  explicit TandaDeErrores(DestinoErrores& d) : d_(d), lote_(*d.berror), previo_(d.lote) { d_.lote = &lote_; }
  ~TandaDeErrores() { d_.lote = previo_; }
  TandaDeErrores(const TandaDeErrores&) = delete;
  TandaDeErrores& operator=(const TandaDeErrores&) = delete;
  void confirmar() {
    d_.lote = previo_;
    lote_.confirmar();
  }

 private:
  DestinoErrores& d_;
  tabla::Tabla::Lote lote_;
  tabla::Tabla::Lote* previo_;
};

struct Contexto {
  datos::Formula formula;
  Catalogos catalogos;
  const Busquedas& busquedas;  // taken from `catalogos`
  std::string_view c_redhas;   // last day of the assistance period, YYYYMMDD
  DestinoErrores errores;
  std::vector<std::string>& registro;  // the record under validation (element i is field i+1)
  std::vector<std::string>& anterior;  // the previous record
  uint32_t nroreg = 0;                 // the record number of the next error rows
  valores::Coeficiente ncoef_aforo;    // the coefficient the haircut check used last
};

}  // namespace quelvara::validacion
