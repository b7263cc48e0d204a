// A listing plan as a PDF document. The plan's character grid is 0.6 em wide,
// which is the advance of the standard Courier fonts that every PDF reader
// has, so the pages are plain text operators in Courier (bold for titles,
// headings and totals) with no font embedded: a million-record listing is
// written in seconds. Pages are formed and compressed on several threads and
// written in order as they come, so memory stays bounded.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string_view>

#include "core/listados/plan.h"

namespace quelvara::listados {

// Told after each page written (how many so far); false stops the writing.
using SeguirPdf = std::function<bool(size_t hechas)>;

// Writes every page of the plan to `archivo` (replaced whole: a temporary
// file renamed at the end). False when `seguir` stopped it or the file
// cannot be written; nothing is left then. `hilos`: how many threads form
// the pages (0: the processor's).
bool escribir_pdf(const Plan& plan, const std::filesystem::path& archivo, std::string_view titulo,
                  const SeguirPdf& seguir = {}, unsigned hilos = 0);

}  // namespace quelvara::listados
