// Form 9999 rules. An item is the run of records that share reference and
// currency; the sequence rule groups the records that share reference,
// currency and amount. Fields: 1 formula, 2 refer, 3 instrumen, 4 moneda,
// 5 importe, 6 nrosec, 7 desc.
#include <initializer_list>
#include <vector>

#include "core/comun/texto.h"
#include "core/validacion/reglas.h"

namespace quelvara::validacion {

namespace {

using namespace prueba;
using texto::latin1;
constexpr Enlace N = Enlace::Nueva, L = Enlace::Luego;
constexpr Aplica todos{};

bool mismos(const Caso& c, std::initializer_list<int> campos) {
  for (int n : campos)
    if (c.campo(n) != c.anterior(n)) return false;
  return true;
}

bool anterior_en_blanco(const Caso& c) {
  for (std::string_view e : c.ant)
    if (!texto::en_blanco(e)) return false;
  return true;
}

// Reference, instrument, currency, amount and description equal the previous record's.
bool repetida(const Caso& c, const Regla&) { return mismos(c, {2, 3, 4, 5, 7}); }

// Within one item (reference and currency of a non-blank previous record) the
// amount differs from the previous record's.
bool importe_cambiado(const Caso& c, const Regla&) {
  return mismos(c, {2, 4}) && !anterior_en_blanco(c) && c.campo(5) != c.anterior(5);
}

bool mismo_grupo(const Caso& c) { return mismos(c, {2, 4, 5}); }

bool no_correlativo(const Caso& c, const Regla& r) {
  return mismo_grupo(c) && texto::valor_numerico(c.campo(r.campo)) != texto::valor_numerico(c.anterior(r.campo)) + 1;
}

bool no_es_uno(const Caso& c, const Regla& r) {
  return !mismo_grupo(c) && texto::valor_numerico(c.campo(r.campo)) != 1;
}

}  // namespace

const Reglamento& reglas_9999() {
  static const std::vector<Regla> reglas = {
      {1, N, 1, todos, distinto, "9999", 0, latin1("Código de fórmula erróneo."), "9999"},
      {2, N, 2, todos, blanco, "", 0, latin1("Nro.Referencia no informado."), forma::kReferencia},
      {2, L, 2, todos, no_numerico, "", 0, latin1("Nro.Referencia no numérico."), forma::kReferencia},
      {2, L, 2, todos, cero, "", 0, latin1("Nro.Referencia no puede ser cero."), forma::kReferencia},
      {2, L, 2, todos, repetida, "", 0, latin1("Nro.Referencia repetido."), "no repetir la línea anterior"},
      {3, N, 3, todos, ninguno_de, "AI", 0, latin1("Tipo de Instrumento inválido."), "una de: A, I"},
      {4, N, 4, todos, ninguno_de, "PD", 0, latin1("Moneda errónea."), forma::kMoneda},
      // No record is exempt from this test, whatever its description holds.
      {4, L, 5, todos, importe_cambiado, "", 0, latin1("Moneda distinta para el mismo Nro. de Referencia."),
       "el mismo importe en todas las líneas del bien"},
      {5, N, 5, todos, no_numerico, "", 0, latin1("Importe no numérico."), forma::kImporte},
      {5, L, 5, todos, cero, "", 0, latin1("Importe no puede ser ceros."), forma::kImporte},
      {6, N, 6, todos, blanco, "", 0, latin1("Nro. de Secuencia no informado."), "2 dígitos desde 01"},
      {6, L, 6, todos, no_numerico, "", 0, latin1("Nro. de Secuencia no numérico."), "2 dígitos desde 01"},
      {6, L, 6, todos, igual, "00", 0, latin1("Nro. de Secuencia no debe ser ceros."), "2 dígitos desde 01"},
      {6, L, 6, todos, no_correlativo, "", 0, latin1("Nro. de Secuencia no correlativo."),
       "el número siguiente al de la línea anterior del bien"},
      {6, L, 6, todos, no_es_uno, "", 0, latin1("Nro. de Secuencia debe ser 01."), "01"},
      {7, N, 7, todos, blanco, "", 0, latin1("Descripción no informado."), forma::kNoBlanco},
  };
  static const Reglamento r{"9999", 0, reglas};
  return r;
}

}  // namespace quelvara::validacion
