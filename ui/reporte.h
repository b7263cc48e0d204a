// Reports on paper: a listing plan drawn with QPainter page by page, each
// page formed only when it is drawn, in the preview window (ui/fvista_previa)
// and on the printer; saved as PDF by the core's writer.
#pragma once

#include <QImage>
#include <QPageLayout>
#include <QString>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/listados/plan.h"

class QPagedPaintDevice;
class QPainter;
class QWidget;

namespace quelvara {

class pramel;

namespace reporte {

// Told after each page drawn (how many so far); false stops the drawing.
using Seguir = std::function<bool(size_t hechas)>;

// The paper, orientation and (zero) margins of the plan's pages.
QPageLayout disposicion(const listados::Plan& plan);

// Draws page `n` with its corner at the painter's origin, `escala` device
// pixels to the point.
void dibujar_pagina(const listados::Plan& plan, size_t n, QPainter& p, double escala);

// Draws pages [desde, hasta) of the plan on a printer or PDF writer, setting
// its page layout first. False when the device cannot be painted on or
// `seguir` stopped it.
bool dibujar(const listados::Plan& plan, QPagedPaintDevice& destino, size_t desde, size_t hasta,
             const Seguir& seguir = {});

// Writes the plan as a PDF file, page by page (listados::escribir_pdf).
// False when the file cannot be written or `seguir` stopped it (no file is
// left then).
// `titulo` is the document's title (the layout's name when empty).
bool guardar_pdf(const listados::Plan& plan, const QString& archivo, const Seguir& seguir = {},
                 const QString& titulo = {});

// Page `n` as an image, `px_por_mm` pixels to the millimetre, white paper.
QImage imagen_pagina(const listados::Plan& plan, size_t n, double px_por_mm);

// The modal preview window of the plan; returns when it is closed.
void vista_previa(const listados::Plan& plan, const QString& titulo, QWidget* parent);

// What showing a report does: the preview unless a test replaced it.
using Presentador = std::function<void(const listados::Plan&, QWidget* parent)>;
void fijar_presentador(Presentador p);  // an empty function restores the preview
// The window is captioned `titulo`, or else the report's title line.
void presentar(const listados::Plan& plan, QWidget* parent, const QString& titulo = {});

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
