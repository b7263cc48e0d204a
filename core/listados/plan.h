// The listing plan: a layout run over a table in its current order with a
// record filter, laid out in lines and pages of fixed-pitch characters. The
// renderer only draws what the plan says, so what is listed, in which order,
// with which totals and on which page is decided (and tested) here.
//
// A plan keeps a few bytes per line: which record (or footer) each line of
// each page shows. The texts of a page are formed when the page is asked
// for, so a listing of a million records takes little memory and its first
// page is at hand as soon as the records are counted and paginated. The
// table (and what the computed fields use) must outlive the plan.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/listados/diseno.h"
#include "core/tabla/tabla.h"

namespace quelvara::listados {

enum class TipoLinea {
  Titulo,
  Subtitulo,
  Entidad,
  Blanco,
  Encabezados,  // column headings
  Regla,        // the rule under the headings
  EncabezadoGrupo,
  Detalle,
  PieGrupo,
  Total,
  Vacio,  // "no rows" line
  Pie,    // page number
};

struct Celda {
  int x = 0;      // first character position
  int ancho = 0;  // characters
  Alineacion alineacion = Alineacion::Izquierda;
  std::string texto;  // already cut to `ancho`
};

struct Linea {
  TipoLinea tipo = TipoLinea::Blanco;
  std::vector<Celda> celdas;
  // The whole line as fixed-pitch text (cells placed and aligned), for tests
  // and plain-text output.
  std::string como_texto() const;
};

struct Pagina {
  std::vector<Linea> lineas;
};

struct Plan {
  struct Impl;
  std::string nombre;
  // The file name proposed when the report is saved (no extension, safe on
  // every system); empty: the layout's name.
  std::string archivo;
  Papel papel = Papel::A4;
  Orientacion orientacion = Orientacion::Vertical;
  Geometria geometria;
  double letra = 9;
  double margen = 12;
  std::vector<uint32_t> registros;  // the recnos listed, in order

  size_t cantidad_paginas() const;
  // Page `n` (from 0) with all its lines.
  Pagina pagina(size_t n) const;
  // The lines of every page of the given kind, in order (forms every page:
  // for tests and small listings).
  std::vector<Linea> lineas(TipoLinea tipo) const;

  std::shared_ptr<const Impl> impl;
  // Reports whose pages follow this one's as one report (see anexar).
  std::vector<std::shared_ptr<const Impl>> anexos;
};

// A field the caller computes for each record, e.g. the province name of a
// province code. Its name is used in the layout like a field of the table.
using Calculado = std::function<std::string(const tabla::Tabla&, uint32_t recno)>;

struct Opciones {
  tabla::Tabla::Filtro filtro;  // records listed; all when empty
  std::string codent, noment;   // entity, for the heading
  std::string desde, hasta;     // assistance period, YYYYMMDD
  using Calculados = std::map<std::string, Calculado, std::less<>>;
  Calculados calculados;  // lower-case names
};

// The page number at the foot of each page: "Página n de m".
std::string texto_pagina(size_t n, size_t m);

// Puts the pages of `b` after those of `a`, as one report: every page
// number counts the pages of both.
void anexar(Plan& a, Plan&& b);

// The rows of a report as data, for a spreadsheet: the values as stored
// rather than the texts of the pages.
struct FilaDatos {
  TipoLinea tipo = TipoLinea::Detalle;          // Detalle, EncabezadoGrupo, PieGrupo, Total or Vacio
  std::vector<std::string> valores;             // Detalle: each column's value as stored
  std::string texto;                            // the other kinds: the line's text
  std::vector<std::optional<long long>> sumas;  // PieGrupo, Total: each totalled column's sum
};
// Told of each report of the plan (the plan, then the annexed ones) before its
// rows: its layout and the title of its first page.
using ParteDatos = std::function<void(const Diseno& d, const std::string& titulo)>;
// Walks every report of the plan and its rows in order, one record, heading,
// footer or total at a time (a record's wrapped lines are one row): nothing
// is held but the row at hand.
void recorrer_datos(const Plan& plan, const ParteDatos& parte, const std::function<void(const FilaDatos&)>& fila);

// Runs the layout over the records of the table that pass the filter, in the
// table's current order. Throws ErrorDiseno when the layout names a field
// that is neither in the table nor computed.
Plan armar_plan(const Diseno& d, const tabla::Tabla& t, const Opciones& o);
// The same over the records given, in this order, when the caller has them
// at hand (the table's order and `o.filtro` are not used).
Plan armar_plan(const Diseno& d, const tabla::Tabla& t, const Opciones& o, std::vector<uint32_t> registros);

}  // namespace quelvara::listados
