// Reports on paper: a listing plan drawn with QPainter, in the print preview
// from which the user prints (or saves a PDF), or straight to a PDF file.
#pragma once

#include <QString>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/listados/plan.h"

class QPagedPaintDevice;
class QWidget;

namespace quelvara {

class pramel;

namespace reporte {

// Draws every page of the plan on a printer or PDF writer, setting its page
// size, orientation and margins first.
void dibujar(const listados::Plan& plan, QPagedPaintDevice& destino);

// Writes the plan as a PDF file. False when the file cannot be written.
bool guardar_pdf(const listados::Plan& plan, const QString& archivo);

// The modal print preview of the plan.
void vista_previa(const listados::Plan& plan, QWidget* parent);

// What showing a report does: the print preview unless a test replaced it.
using Presentador = std::function<void(const listados::Plan&, QWidget* parent)>;
void fijar_presentador(Presentador p);  // an empty function restores the preview
void presentar(const listados::Plan& plan, QWidget* parent);

// Runs the layout <working folder>/reports/<nombre> over the table in its
// current order with the filter, with the entity and the period of `oapp` in
// the heading, and shows it. A layout that cannot be read or used is reported
// to the user with the error icon; false then.
bool ejecutar(pramel& oapp, std::string_view nombre, const tabla::Tabla& t, const listados::Opciones& extra,
              QWidget* parent);

// Several layouts, each over its table, shown as one report: the pages of
// each part after those of the part before, numbered through.
struct Parte {
  std::string nombre;
  const tabla::Tabla* tabla = nullptr;
  listados::Opciones extra;
  // What the caller adds to the layout read (a heading of the run, columns
  // it computes); nothing when empty.
  std::function<void(listados::Diseno&)> ajuste;
};
bool ejecutar(pramel& oapp, const std::vector<Parte>& partes, QWidget* parent);

}  // namespace reporte
}  // namespace quelvara
