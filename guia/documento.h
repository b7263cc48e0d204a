// The operating guide guia_tolmira.pdf: its text is HTML kept in the source
// tree (guia_tolmira.html) with marks for the parts that are generated, so that
// they never disagree with the program: the batch layouts (from the table
// layouts), the catalogues, and pictures of the real screens taken offscreen
// over a throwaway installation. The PDF gets a cover, a table of contents
// with page numbers and a page number on every page.
//
// Marks in the text, each alone in a paragraph:
//   {{indice}}          the table of contents (headings h1 and h2)
//   {{diseno:NNNN}}     the batch layout of form NNNN as a table
//   {{instrumentos}}    the instruments with their form and coefficient
//   {{provincias}}      the province codes
//   {{pantalla:ID}}     the picture ID with its caption
#pragma once

#include <QImage>
#include <QString>
#include <QTextDocument>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/datos/esquemas.h"

namespace quelvara::guia {

struct pantalla {
  const char* id;
  const char* leyenda;  // UTF-8; printed under the picture as "Figura N. leyenda"
};

// Every picture of the guide, in the order of the text.
const std::vector<pantalla>& pantallas();

// The batch layout of a form: field, columns, width and content.
QString diseno_lote(datos::Formula f);

// The pictures of the real screens, by id, over a temporary installation
// loaded with the sample batch files of `ejemplos`, with the report layouts of
// `informes`. Throws std::runtime_error when a sample does not load as expected.
std::map<std::string, QImage> capturar(const std::filesystem::path& ejemplos, const std::filesystem::path& informes);

// The guide's HTML with every mark but {{indice}} filled in, the pictures
// referred to as "pantalla:ID" and sized to fit `util` (the page's text
// area in device pixels). Throws std::runtime_error on an unknown mark,
// a picture missing or a picture left out of the text.
QString completar(const QString& fuente, const std::map<std::string, QImage>& fotos, QSize util);

// The guide laid out in pages as the PDF prints them, its contents filled in:
// what escribir_pdf draws, page by page. No paragraph runs over the end of a
// page; one that would is cut into pieces where the page ends.
std::unique_ptr<QTextDocument> componer(const QString& fuente, const std::map<std::string, QImage>& fotos);

// Writes the PDF from the guide's source text.
void escribir_pdf(const QString& fuente, const std::map<std::string, QImage>& fotos, const QString& destino);

}  // namespace quelvara::guia
