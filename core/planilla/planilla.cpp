/*
 * Turns a listing plan into a spreadsheet by feeding the rows of recorrer_datos() to a Libro, one
 * sheet or more per report. The error listing takes the same path: it builds a layout in code,
 * makes a plan from it and exports that.
 */
#include "core/planilla/planilla.h"

#include "core/comun/texto.h"

namespace quelvara::planilla {

using listados::FilaDatos;
using listados::TipoLinea;

// If anything throws before cerrar(), `libro` is destroyed unfinished and the destination keeps
// its earlier content.
void exportar(const listados::Plan& plan, const std::filesystem::path& destino, uint32_t filas_por_hoja) {
  Libro libro(destino, filas_por_hoja);
  listados::recorrer_datos(
      plan,
      [&](const listados::Diseno& d, const std::string& titulo) {
        std::vector<Columna> columnas;
        for (const listados::Columna& c : d.columnas) columnas.push_back({c.titulo, c.formato, c.ancho});
        // Without a title the sheet takes the layout's name, but the printed page heading stays
        // empty. Reports with the same title get distinct sheet names from Libro.
        libro.hoja(titulo.empty() ? d.nombre : titulo, std::move(columnas), titulo);
      },
      [&](const FilaDatos& f) {
        switch (f.tipo) {
          case TipoLinea::Detalle: libro.fila(f.valores); break;
          case TipoLinea::PieGrupo:
          case TipoLinea::Total: libro.resaltada(f.texto, f.sumas); break;
          // Group headings and the "no rows" line carry only text.
          default: libro.texto(f.texto); break;
        }
      });
  libro.cerrar();
}

// The records are passed explicitly, so armar_plan() uses neither a filter nor the table's current
// order. `berror` must have the four fields named below, or armar_plan() throws ErrorDiseno.
void exportar_errores(const tabla::Tabla& berror, const std::filesystem::path& destino, uint32_t filas_por_hoja) {
  using listados::Formato;
  using listados::Orientacion;
  listados::Diseno d;
  d.nombre = "errores";
  d.orientacion = Orientacion::Horizontal;
  d.entidad = false;
  d.paginas = false;
  d.columnas = {{"archivo", texto::latin1("Fórmula"), Formato::Texto, 8},
                {"nroreg", "Registro", Formato::Numero, 8},
                {"nrocampo", "Campo", Formato::Numero, 6},
                {"mensaje", "Mensaje de error", Formato::Texto, 80}};
  d.titulo.partes = {{texto::latin1("Errores de validación"), false, false, Formato::Texto}};
  exportar(listados::armar_plan(d, berror, {}, berror.recorrido()), destino, filas_por_hoja);
}

}  // namespace quelvara::planilla
