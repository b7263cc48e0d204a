// The frame shared by the rules of the three forms: a form's rules are a table
// of rows (field, instruments, test, message, expected shape) that one
// function applies to a record array against the previous record.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/tabla/tabla.h"
#include "core/validacion/contexto.h"

namespace quelvara::validacion {

// What the rules read besides the two records.
struct Entorno {
  const Busquedas& busquedas;
  std::string_view c_redhas;  // last day of the assistance period, YYYYMMDD
  Modo modo = Modo::lote;
  valores::Coeficiente* ncoef_aforo = nullptr;  // where the haircut check leaves its coefficient
};

// A record as the rules see it: element i is field i+1 at its full width.
using Campos = std::span<const std::string_view>;

// One record under test: the two records and what the rules read besides them.
struct Caso {
  Campos r;    // record under validation
  Campos ant;  // previous record
  const Entorno& e;

  // Field `nro` (1-based) of the record / of the previous record; empty when
  // the record has no such field.
  std::string_view campo(int nro) const { return elemento(r, nro); }
  std::string_view anterior(int nro) const { return elemento(ant, nro); }
  static std::string_view elemento(Campos a, int nro) {
    return nro >= 1 && static_cast<size_t>(nro) <= a.size() ? a[static_cast<size_t>(nro - 1)] : std::string_view();
  }
};

struct Regla;
// True when the rule fails for the record.
using Prueba = bool (*)(const Caso&, const Regla&);

// How a row relates to the row above it: Nueva starts a test of its own;
// Luego ("then") continues the chain above and is tried only while no test of
// that chain has failed.
enum class Enlace : uint8_t { Nueva, Luego };

// Which records a row applies to, by the one-character instrument field.
struct Aplica {
  std::string_view letras;  // empty: every record
  bool excepto = false;     // true: records whose instrument is none of the letters
};
// Whether a row applies to a record whose instrument is the one character `ins`.
bool aplica_a(const Aplica& a, char ins);

struct Regla {
  int orden;  // the rule's number in its form's table (rows of one rule share it)
  Enlace enlace;
  int campo;  // field number of the error row
  Aplica aplica;
  Prueba prueba;
  std::string_view arg;  // the text the test compares with, when it needs one
  int otro;              // a second field that the test reads, 0 when none
  std::string mensaje;   // ISO 8859-1
  // What the field must hold for the rule to pass, as the error help shows it
  // (UTF-8 source text; "{hasta}" stands for the last day of the assistance
  // period). Rows of one field with the same message have the same shape.
  std::string_view esperado;
};

// The expected shapes that rows of several fields or forms share.
namespace forma {
inline constexpr std::string_view kNoBlanco = "no en blanco";
inline constexpr std::string_view kBlanco = "en blanco";
inline constexpr std::string_view kFecha = "8 dígitos AAAAMMDD";
inline constexpr std::string_view kPosterior = "AAAAMMDD posterior al {hasta}";
inline constexpr std::string_view kReferencia = "hasta 6 dígitos, distinto de cero";
inline constexpr std::string_view kReferenciaDistinta =
    "referencia, moneda, situación e instrumento distintos del registro anterior";
inline constexpr std::string_view kMoneda = "una de: P, D";
inline constexpr std::string_view kCuit = "11 dígitos de CUIT/CUIL/CDI con dígito verificador válido";
inline constexpr std::string_view kProvincia = "código de provincia de 2 caracteres";
inline constexpr std::string_view kCodigoPostal = "4 dígitos (1000 a 9999), o letra, 4 dígitos y 3 letras";
inline constexpr std::string_view kImporte = "11 dígitos, distinto de cero";
inline constexpr std::string_view kTasa = "5 dígitos, distinto de cero";
inline constexpr std::string_view kCuotas = "3 dígitos, distinto de 000";
inline constexpr std::string_view kCanceladas = "3 dígitos, menor que la cantidad de cuotas";
inline constexpr std::string_view kCerosOBlanco3 = "000 o en blanco";
inline constexpr std::string_view kCerosOBlanco5 = "00000 o en blanco";
inline constexpr std::string_view kAforado = "importe dividido por el coeficiente del instrumento, al centésimo";
}  // namespace forma

// The frame's own check, before every row: a record equal to the previous one
// (field 0). Only its field, message and shape are read.
const Regla& regla_duplicado();

// A form's table and, taken from it once, the rows that apply to each
// instrument, so that the frame does not ask every row for every record.
class Reglamento {
 public:
  Reglamento(std::string_view codigo, int campo_instrumento, std::span<const Regla> reglas);

  std::string_view codigo;  // "2929"
  int campo_instrumento;    // field tested by Aplica, 0 when every row applies to all
  std::span<const Regla> reglas;

  // The tests of one field that the frame runs itself, without a call, when
  // the record has every field that such rows name; Otra: through the
  // row's function.
  enum class Directa : uint8_t { Otra, Blanco, NoBlanco, NoNumerico, Cero, Distinto, Igual, NingunoDe, FechaErronea };

  // A row that applies, and whether a chain begins with it (it, or a row
  // left out since the row kept before, is Nueva).
  struct Paso {
    const Regla* regla;
    Prueba prueba;         // the row's, at hand without reading the row
    std::string_view arg;  // the row's too
    bool nueva;
    Directa directa;
    uint16_t indice;  // the field of a Directa row, 0-based
  };
  // The rows that apply to a record whose instrument field is the one
  // character `ins`, or is not one character wide (hay_instrumento false).
  std::span<const Paso> pasos(bool hay_instrumento, char ins) const {
    const size_t i = hay_instrumento ? static_cast<unsigned char>(ins) : 256;
    return planes_[clase_[i]];
  }
  // The fields a record must have for the frame to run the Directa rows itself.
  size_t campos_directos() const { return campos_directos_; }

 private:
  std::vector<std::vector<Paso>> planes_;  // the distinct row lists
  std::array<uint8_t, 257> clase_{};       // per instrument (256: none), its list
  size_t campos_directos_ = 0;
};

// A failed rule: its field and its message.
struct Falla {
  int campo;
  const std::string* mensaje;
};

// The frame: the duplicate check first (every element equal to the previous
// record's), then every row of the table in order, a chain stopping at its
// first failed test. Appends the failures to `fallas` in that order; true when
// none was appended.
bool aplicar(const Reglamento& reglamento, const Caso& c, std::vector<Falla>& fallas);

// The rule tables of the three forms.
const Reglamento& reglas_2929();
const Reglamento& reglas_3055();
const Reglamento& reglas_9999();
// The table of a form.
const Reglamento& reglamento(datos::Formula f);

// The tests that the tables are written with, true when the rule fails.
namespace prueba {
bool blanco(const Caso& c, const Regla& r);  // only blanks
bool no_blanco(const Caso& c, const Regla& r);
bool no_numerico(const Caso& c, const Regla& r);  // valida_numero false
bool cero(const Caso& c, const Regla& r);         // numeric value 0
bool distinto(const Caso& c, const Regla& r);     // not exactly arg
bool igual(const Caso& c, const Regla& r);        // exactly arg
bool ninguno_de(const Caso& c, const Regla& r);   // a one-character field that is none of arg's letters
bool ni_arg_ni_blanco(const Caso& c, const Regla& r);
bool cuit_erroneo(const Caso& c, const Regla& r);
bool codpos_erroneo(const Caso& c, const Regla& r);
bool provincia_erronea(const Caso& c, const Regla& r);
bool fecha_erronea(const Caso& c, const Regla& r);  // not a valid date (blank included)
bool no_posterior(const Caso& c, const Regla& r);   // not greater than c_redhas
// Reference, currency, situation and instrument (fields 2 to 5) equal the previous record's.
bool referencia_repetida(const Caso& c, const Regla& r);
// Presentation mode only: importe (field r.otro) divided by the coefficient of
// the instrument (field 5) differs from impafor (field r.campo); leaves the
// coefficient in ncoef_aforo. No check for a letter without a coefficient.
bool aforo_modificado(const Caso& c, const Regla& r);
}  // namespace prueba

}  // namespace quelvara::validacion
