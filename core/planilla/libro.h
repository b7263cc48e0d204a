// A spreadsheet file (.xlsx) written row by row: the rows go to the file as
// they come and are not kept, so a listing of millions of rows takes little
// memory. Values are given as stored (dates YYYYMMDD, amounts in hundredths)
// and written by their column's format: amounts as numbers with two
// decimals and thousands, dates as dates, numbers as numbers, texts and
// CUITs as texts. Text is ISO 8859-1 here and UTF-8 in the file.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "core/listados/formato.h"

namespace quelvara::planilla {

// A file that cannot be written, with the reason for the user (Spanish,
// ISO 8859-1).
class ErrorPlanilla : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The rows of a sheet, its heading included.
inline constexpr uint32_t kFilasPorHoja = 1048576;

// False where the program was built without the spreadsheet writer.
bool disponible();

struct Columna {
  std::string titulo;
  listados::Formato formato = listados::Formato::Texto;
  int ancho = 10;  // characters
};

class Libro {
 public:
  // The file is written to a temporary name beside `destino` and put in its
  // place by cerrar(); until then `destino` is as it was. `filas_por_hoja`:
  // rows a sheet takes before the rows go on in a next one, which repeats
  // the headings (at least 2).
  explicit Libro(const std::filesystem::path& destino, uint32_t filas_por_hoja = kFilasPorHoja);
  // Without cerrar(), nothing is left of the file.
  ~Libro();
  Libro(const Libro&) = delete;
  Libro& operator=(const Libro&) = delete;

  // Starts a sheet: its name (cut to what a sheet's name admits and made
  // unique in the file), its columns' headings, and a title printed at the
  // head of its pages.
  void hoja(std::string_view nombre, std::vector<Columna> columnas, std::string_view titulo = {});
  // A row: one value per column as stored; `formatos`, when given, one per
  // value in place of the columns'. A value its format cannot read (a date
  // that is no date, an amount with letters) goes as the text it is.
  void fila(std::span<const std::string> valores, std::span<const listados::Formato> formatos = {});
  // A bold row: a text in the first column and the sums (hundredths for an
  // amount column) under the columns that have one.
  void resaltada(std::string_view texto, std::span<const std::optional<long long>> sumas = {});
  // A row of text alone (a group's heading, the "no rows" line).
  void texto(std::string_view texto);
  // Writes the file and puts it in place. Throws ErrorPlanilla.
  void cerrar();

  // Rows written to the file so far, headings included.
  uint64_t filas() const;

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace quelvara::planilla
