// Valid batch records of the three forms for tests, built field by field so
// that a test changes only what it is about. Texts are ISO 8859-1.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "core/datos/esquemas.h"

namespace quelvara::prueba {

// Last day of the assistance period the records are valid for: every
// maturity date of the builders lies after it.
inline constexpr std::string_view periodo_desde = "20260101";
inline constexpr std::string_view periodo_hasta = "20261231";

// A batch line as its fields; field numbers are 1-based as in the error rows.
struct Registro {
  datos::Formula formula;
  std::vector<std::string> campos;  // each at its full width

  // Sets field `nro` to `valor`, cut or blank-padded to the field's width.
  Registro& con(int nro, std::string_view valor);
  const std::string& campo(int nro) const { return campos.at(static_cast<size_t>(nro - 1)); }
  // The fields joined: a full batch line without line end.
  std::string linea() const;
};

// Widths of the fields of a form's batch line.
const std::vector<int>& anchos_lote(datos::Formula f);

// Eleven digits with a valid check digit, different for each `semilla`.
std::string cuit_valido(int semilla);

// Valid records. Names, streets and other text fields are in lower case (with
// an accented letter) so that the upper-casing of the stored record shows.
Registro registro_2929(int refer, char instrumen = 'G');  // amount 00000000300
Registro registro_3055(int refer, char instrumen = 'H');  // amount 00000000007
Registro registro_9999(int refer, int nrosec = 1, std::string_view desc = "tractor usado");

// Writes the lines, each followed by `fin` (CR LF by default), as the file.
void escribir_lote(const std::filesystem::path& archivo, const std::vector<std::string>& lineas,
                   std::string_view fin = "\r\n");
// The records' batch lines, each followed by CR LF, as the file.
void escribir_lote(const std::filesystem::path& archivo, const std::vector<Registro>& registros);
// The lines of a file without their CR LF / LF ends.
std::vector<std::string> leer_lineas(const std::filesystem::path& archivo);
// The whole file as it is.
std::string leer_archivo(const std::filesystem::path& archivo);
// Writes the bytes as the whole file.
void escribir_archivo(const std::filesystem::path& archivo, const std::string& bytes);

}  // namespace quelvara::prueba
