// Form 3055 rules. Credit instruments are H, M, P and N; E is the trust
// securities instrument. Rows for different instruments exclude each other.
#include <vector>

#include "core/comun/texto.h"
#include "core/validacion/campos.h"
#include "core/validacion/reglas.h"

namespace quelvara::validacion {

namespace {

using namespace prueba;
using texto::latin1;
constexpr Enlace N = Enlace::Nueva, L = Enlace::Luego;
constexpr Aplica todos{};
constexpr Aplica credito{"HMPN"};
constexpr Aplica no_credito{"HMPN", true};
constexpr Aplica hm{"HM"}, pn{"PN"}, p{"P"}, e{"E"}, en{"EN"}, pne{"PNE"};

// Cancelled instalments not below the instalments, when these are numeric.
bool canceladas_no_menores(const Caso& c, const Regla& r) {
  const std::string_view total = c.campo(r.otro);
  return valida_numero(total) && texto::valor_numerico(c.campo(r.campo)) >= texto::valor_numerico(total);
}

}  // namespace

const Reglamento& reglas_3055() {
  static const std::vector<Regla> reglas = {
      {1, N, 1, todos, distinto, "3055", 0, latin1("Código de fórmula erróneo."), "3055"},
      {2, N, 2, todos, blanco, "", 0, latin1("Nro. Referencia no informado."), forma::kReferencia},
      {2, L, 2, todos, no_numerico, "", 0, latin1("Nro. Referencia no numérico."), forma::kReferencia},
      {2, L, 2, todos, cero, "", 0, latin1("Nro. Referencia no puede ser cero."), forma::kReferencia},
      {2, L, 2, todos, referencia_repetida, "", 0, latin1("Nro. Referencia repetido."), forma::kReferenciaDistinta},
      {3, N, 3, todos, ninguno_de, "PD", 0, latin1("Moneda errónea."), forma::kMoneda},
      {4, N, 4, todos, distinto, "1", 0, latin1("Situación errónea."), "1"},
      {5, N, 5, todos, ninguno_de, "HEPMN", 0, latin1("Tipo de Instrumento inválido."), "una de: H, E, P, M, N"},
      {6, N, 6, todos, cuit_erroneo, "", 0, latin1("Nro. Cuit/Cuil/CDI erróneo."), forma::kCuit},
      {7, N, 7, todos, blanco, "", 0, latin1("Nombre no informado."), forma::kNoBlanco},
      {8, N, 8, todos, blanco, "", 0, latin1("Domicilio Legal Calle no informada."), forma::kNoBlanco},
      {9, N, 10, todos, blanco, "", 0, latin1("Domicilio Legal Localidad no informada."), forma::kNoBlanco},
      {10, N, 11, todos, provincia_erronea, "", 0, latin1("Domicilio Legal provincia errónea."), forma::kProvincia},
      {11, N, 12, todos, codpos_erroneo, "", 0, latin1("Domicilio Legal Código Postal erróneo."),
       forma::kCodigoPostal},
      {12, N, 13, hm, blanco, "", 0, latin1("Nro. de Escritura no informado."), forma::kNoBlanco},
      {12, N, 13, pn, blanco, "", 0, latin1("Nro. de Inscripción no informado."), forma::kNoBlanco},
      {12, N, 13, e, no_blanco, "", 0, latin1("Nro. de Instrumento debe ser blancos para Fideicomisos."),
       forma::kBlanco},
      {13, N, 14, hm, blanco, "", 0, latin1("Folio no informado."), forma::kNoBlanco},
      {13, N, 14, p, blanco, "", 0, latin1("Patente errónea."), forma::kNoBlanco},
      {13, N, 14, en, no_blanco, "", 0,
       latin1("Folio debe ser informado en blanco para fideicomisos u Otros Creditos."), forma::kBlanco},
      {14, N, 15, credito, blanco, "", 0, latin1("Registro no informado."), forma::kNoBlanco},
      {14, N, 15, e, no_blanco, "", 0, latin1("Registro debe ser blancos para fideicomisos."), forma::kBlanco},
      {15, N, 16, credito, blanco, "", 0, latin1("Localidad o Provincia del bien no informada."), forma::kNoBlanco},
      {16, N, 17, hm, blanco, "", 0, latin1("Folio Real o Matrícula no informada."), forma::kNoBlanco},
      {16, N, 17, pne, no_blanco, "", 0,
       latin1("Folio Real o Matrícula debe ser blancos para Prendas, Otros Creditos y Fideicomisos."), forma::kBlanco},
      {17, N, 18, credito, blanco, "", 0, latin1("Fecha de Constitución no informada."), forma::kFecha},
      {17, L, 18, credito, fecha_erronea, "", 0, latin1("Fecha de Constitución errónea."), forma::kFecha},
      {17, N, 18, no_credito, no_blanco, "", 0,
       latin1("Fecha de Constitución debe ser blancos para prendas y fideicomisos."), forma::kBlanco},
      {18, N, 19, credito, blanco, "", 0, latin1("Periodicidad de Amortización no informado."), forma::kNoBlanco},
      {18, N, 19, e, no_blanco, "", 0, latin1("Periodicidad de Amortización debe ser blancos para fideicomisos."),
       forma::kBlanco},
      {19, N, 20, credito, blanco, "", 0, latin1("Fecha de Vencimiento no informada."), forma::kFecha},
      {19, L, 20, credito, fecha_erronea, "", 0, latin1("Fecha de Vencimiento errónea."), forma::kFecha},
      {19, L, 20, credito, no_posterior, "", 0,
       latin1("Fecha de Vencimiento debe ser mayor a la Fecha Hasta de la Asistencia."), forma::kPosterior},
      {20, N, 21, todos, no_numerico, "", 0, latin1("Importe no numérico."), forma::kImporte},
      {20, L, 21, todos, cero, "", 0, latin1("Importe no puede ser ceros."), forma::kImporte},
      {21, N, 22, credito, blanco, "", 0, latin1("Tasa no informada."), forma::kTasa},
      {21, L, 22, credito, no_numerico, "", 0, latin1("Tasa no numérica."), forma::kTasa},
      {21, L, 22, credito, cero, "", 0, latin1("Tasa no puede ser ceros."), forma::kTasa},
      {21, N, 22, e, ni_arg_ni_blanco, "00000", 0, latin1("Tasa debe ser ceros para fideicomisos."),
       forma::kCerosOBlanco5},
      {22, N, 23, credito, blanco, "", 0, latin1("Tipo de Tasa no informada."), forma::kNoBlanco},
      {22, N, 23, e, no_blanco, "", 0, latin1("Tipo de Tasa debe ser blancos para fideicomisos."), forma::kBlanco},
      {23, N, 24, credito, blanco, "", 0, latin1("Cantidad de Cuotas no informada."), forma::kCuotas},
      {23, L, 24, credito, no_numerico, "", 0, latin1("Cantidad de Cuotas no numérica."), forma::kCuotas},
      {23, L, 24, credito, igual, "000", 0, latin1("Cantidad de Cuotas no informada."), forma::kCuotas},
      {23, N, 24, e, ni_arg_ni_blanco, "000", 0, latin1("Cantidad de Cuotas debe ser ceros para fideicomisos."),
       forma::kCerosOBlanco3},
      {24, N, 25, credito, blanco, "", 0, latin1("Cuotas Canceladas no informada."), forma::kCanceladas},
      {24, L, 25, credito, no_numerico, "", 0, latin1("Cuotas Canceladas no numérica."), forma::kCanceladas},
      {24, L, 25, credito, canceladas_no_menores, "", 24,
       latin1("Cuotas Canceladas debe ser menor a Cantidad de Cuotas."), forma::kCanceladas},
      {24, N, 25, e, ni_arg_ni_blanco, "000", 0, latin1("Cuotas Canceladas debe ser ceros para fideicomisos."),
       forma::kCerosOBlanco3},
      {25, N, 29, todos, aforo_modificado, "", 21, latin1("Importe Aforado modificado."), forma::kAforado},
  };
  static const Reglamento r{"3055", 5, reglas};
  return r;
}

}  // namespace quelvara::validacion
