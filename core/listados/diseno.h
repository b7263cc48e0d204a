// Report layouts: what a listing prints and how its pages look. Layouts are
// text files in the folder `reports` (name + ".informe"); diseno.cpp
// describes the format.
#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "core/listados/formato.h"

namespace quelvara::listados {

// A layout that cannot be read or used. The message is Spanish, ISO 8859-1.
class ErrorDiseno : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

enum class Papel { A4, Carta, Legal };
enum class Orientacion { Vertical, Horizontal };
enum class Alineacion { Izquierda, Derecha, Centro };

// A text with {campo} or {campo:formato} placeholders, and {$cantidad} (the
// rows of the group or report) in footers. Kept parsed.
struct Plantilla {
  struct Parte {
    std::string texto;   // literal text, or the field name of a placeholder
    bool campo = false;  // a placeholder
    bool con_formato = false;
    Formato formato = Formato::Texto;
  };
  std::vector<Parte> partes;
  bool vacia() const { return partes.empty(); }
};

struct Columna {
  std::string campo;   // field name (any case) or a computed field of the caller
  std::string titulo;  // heading
  Formato formato = Formato::Texto;
  int ancho = 10;  // characters
  Alineacion alineacion = Alineacion::Izquierda;
  bool total = false;    // summed in group footers and the report total
  bool ajustar = false;  // a longer text continues on the following lines
};

struct Grupo {
  std::vector<std::string> campos;  // the group changes when any of them changes
  Plantilla encabezado;             // line before the group's rows (none when empty)
  Plantilla pie;                    // footer line with the group's totals
  bool salto_pagina = false;        // each group starts on a new page
};

struct Diseno {
  std::string nombre;
  Papel papel = Papel::A4;
  Orientacion orientacion = Orientacion::Vertical;
  double letra = 9;    // points
  double margen = 12;  // millimetres, on every side
  Plantilla titulo;
  Plantilla subtitulo;
  bool entidad = true;  // heading with the entity and the assistance period
  bool paginas = true;  // "Página n de m" at the foot of each page
  std::string vacio;    // line printed when no row is listed
  std::vector<Columna> columnas;
  std::vector<Grupo> grupos;  // outermost first
  bool total = false;         // report total line
  Plantilla texto_total;
};

// The page grid of a layout: the page in millimetres (orientation applied),
// the character cell in points (a fixed-pitch font: 0.6 em wide, 1.25 em
// high), and how many characters fit across and lines down within the margins.
struct Geometria {
  double ancho_mm = 0, alto_mm = 0;
  double paso_x_pt = 0, paso_y_pt = 0;
  int columnas = 0;
  int lineas = 0;
};
Geometria geometria(const Diseno& d);
// Lines at the head of every page (titles, entity heading, a blank, column
// headings, rule) and at its foot (a blank and the page number).
int lineas_cabecera(const Diseno& d);
int lineas_pie(const Diseno& d);
// Characters the columns take side by side, one blank between two columns.
int ancho_columnas(const Diseno& d);

// Parses a layout; `nombre` names it in messages. Throws ErrorDiseno.
Diseno interpretar_diseno(std::string_view texto, std::string_view nombre);
// Reads <carpeta>/<nombre>.informe. Throws ErrorDiseno.
Diseno cargar_diseno(const std::filesystem::path& carpeta, std::string_view nombre);

}  // namespace quelvara::listados
