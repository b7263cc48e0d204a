// The report layouts on arbitrary text: the input is a layout file, parsed;
// when it parses, it is run over a few records of each form's table, every
// page is formed and the whole is written to a PDF file. A layout may be
// refused (ErrorDiseno), but nothing may crash, and a plan's pages must be
// formed and written whole.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/datos/esquemas.h"
#include "core/listados/diseno.h"
#include "core/listados/pdf.h"
#include "core/listados/plan.h"
#include "core/tabla/tabla.h"
#include "comun.h"

using namespace quelvara;

namespace {

// A few records with every field filled, some repeated so that groups and
// totals have something to add up; the second one deleted.
std::unique_ptr<tabla::Tabla> tabla_de(const tabla::Estructura& e) {
  auto t = tabla::Tabla::en_memoria(e);
  for (int r = 0; r < 4; ++r) {
    std::vector<std::string> v;
    for (const tabla::Campo& c : e.campos) {
      if (c.tipo == tabla::Tipo::Fecha) v.push_back(r % 2 ? "20260131" : "20251231");
      else if (c.tipo == tabla::Tipo::Numerico) v.push_back(std::to_string(100 * (r % 3) + 7));
      else v.push_back(std::string(static_cast<size_t>(c.ancho < 3 ? c.ancho : 3), static_cast<char>('A' + r % 2)));
    }
    t->agregar(v);
  }
  t->marcar_borrado(2);
  return t;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* datos, size_t largo) {
  static const std::unique_ptr<tabla::Tabla> tablas[] = {
      tabla_de(datos::esquema_f2929()), tabla_de(datos::esquema_f3055()), tabla_de(datos::esquema_f9999())};
  const std::string_view texto(reinterpret_cast<const char*>(datos), largo);
  listados::Diseno d;
  try {
    d = listados::interpretar_diseno(texto, "fuzz");
  } catch (const listados::ErrorDiseno&) {
    return 0;  // a layout refused, with its message: the expected answer
  }
  listados::Opciones o;
  o.codent = "00001";
  o.noment = "Entidad";
  o.desde = "20260101";
  o.hasta = "20261231";
  o.calculados["provincia"] = [](const tabla::Tabla&, uint32_t) { return std::string("Buenos Aires"); };
  for (const auto& t : tablas) {
    listados::Plan p;
    try {
      p = listados::armar_plan(d, *t, o);
    } catch (const listados::ErrorDiseno&) {
      continue;  // names a field this table lacks
    }
    const size_t paginas = p.cantidad_paginas();
    if (paginas > 10000) std::abort();  // four records cannot fill that many
    for (size_t n = 0; n < paginas; ++n) (void)p.pagina(n);
    if (!listados::escribir_pdf(p, fuzz::carpeta() / "informe.pdf", "fuzz", nullptr, 1)) std::abort();
    // The rows as data (a spreadsheet's): every record listed once.
    size_t detalles = 0;
    listados::recorrer_datos(
        p, [](const listados::Diseno&, const std::string&) {},
        [&](const listados::FilaDatos& f) { detalles += f.tipo == listados::TipoLinea::Detalle; });
    if (detalles != p.registros.size()) std::abort();
  }
  return 0;
}
