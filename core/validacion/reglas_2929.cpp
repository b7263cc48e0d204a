// Form 2929 rules. The rules on reference, currency, situation, instrument,
// maturity, rate and instalments apply only to records whose instrument is
// not the capital letter F.
#include <vector>

#include "core/comun/texto.h"
#include "core/validacion/reglas.h"

namespace quelvara::validacion {

namespace {

using namespace prueba;
using texto::latin1;
constexpr Enlace N = Enlace::Nueva, L = Enlace::Luego;
constexpr Aplica todos{};
constexpr Aplica no_f{"F", true};

// Cancelled instalments not below the instalments, unless these are 0.
bool canceladas_no_menores(const Caso& c, const Regla& r) {
  const long long total = texto::valor_numerico(c.campo(r.otro));
  return total != 0 && texto::valor_numerico(c.campo(r.campo)) >= total;
}

}  // namespace

const Reglamento& reglas_2929() {
  static const std::vector<Regla> reglas = {
      {1, N, 1, todos, distinto, "2929", 0, latin1("Código de fórmula erróneo."), "2929"},
      {2, N, 14, todos, cero, "", 0, latin1("Importe no puede ser ceros."), forma::kImporte},
      {3, N, 6, todos, cuit_erroneo, "", 0, latin1("Nro. Cuit/Cuil/CDI erróneo."), forma::kCuit},
      {4, N, 7, todos, blanco, "", 0, latin1("Nombre no informado."), forma::kNoBlanco},
      {5, N, 8, todos, blanco, "", 0, latin1("Domicilio Legal: calle no informada."), forma::kNoBlanco},
      {6, N, 10, todos, blanco, "", 0, latin1("Domicilio Legal: localidad no informada."), forma::kNoBlanco},
      {7, N, 11, todos, provincia_erronea, "", 0, latin1("Domicilio Legal: provincia errónea."), forma::kProvincia},
      {8, N, 12, todos, codpos_erroneo, "", 0, latin1("Domicilio Legal: código postal erróneo."),
       forma::kCodigoPostal},
      {9, N, 2, no_f, blanco, "", 0, latin1("Nro.Referencia no informado."), forma::kReferencia},
      {9, L, 2, no_f, no_numerico, "", 0, latin1("Nro.Referencia no numérico."), forma::kReferencia},
      {9, L, 2, no_f, cero, "", 0, latin1("Nro.Referencia no puede ser cero."), forma::kReferencia},
      {9, L, 2, no_f, referencia_repetida, "", 0, latin1("Nro. Referencia repetido."), forma::kReferenciaDistinta},
      {10, N, 3, no_f, ninguno_de, "PD", 0, latin1("Moneda errónea."), forma::kMoneda},
      {11, N, 4, no_f, distinto, "1", 0, latin1("Situación errónea."), "1"},
      {12, N, 5, no_f, ninguno_de, "GT", 0, latin1("Instrumento erróneo."), "una de: F, G, T"},
      {13, N, 13, no_f, fecha_erronea, "", 0, latin1("Fecha de vencimiento errónea."), forma::kFecha},
      {13, L, 13, no_f, no_posterior, "", 0,
       latin1("Fecha de vencimiento debe ser mayor a la fecha hasta de la Asistencia."), forma::kPosterior},
      {14, N, 15, no_f, no_numerico, "", 0, latin1("Porcentaje de Tasa no numérico."), forma::kTasa},
      {14, L, 15, no_f, cero, "", 0, latin1("Porcentaje de Tasa no puede ser ceros."), forma::kTasa},
      {15, N, 16, no_f, blanco, "", 0, latin1("Tipo de Tasa no informada."), forma::kNoBlanco},
      {16, N, 17, no_f, blanco, "", 0, latin1("Cantidad de Cuotas no informada."), forma::kCuotas},
      {16, L, 17, no_f, no_numerico, "", 0, latin1("Cantidad de Cuotas no numérica."), forma::kCuotas},
      {16, L, 17, no_f, igual, "000", 0, latin1("Cantidad de Cuotas debe ser distinto de ceros."), forma::kCuotas},
      {17, N, 18, no_f, blanco, "", 0, latin1("Cuotas Canceladas no informada."), forma::kCanceladas},
      {17, L, 18, no_f, no_numerico, "", 0, latin1("Cuotas Canceladas no numérica."), forma::kCanceladas},
      {17, L, 18, no_f, canceladas_no_menores, "", 17,
       latin1("Cuotas Canceladas debe ser menor a Cantidad de Cuotas."), forma::kCanceladas},
      {18, N, 20, todos, aforo_modificado, "", 14, latin1("Importe Aforado erróneo."), forma::kAforado},
  };
  static const Reglamento r{"2929", 5, reglas};
  return r;
}

}  // namespace quelvara::validacion
