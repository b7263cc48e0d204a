// The layouts of every table: the six tables of the data folder, the batch
// work tables and the presentation tables; and the three forms described once.
#pragma once

#include <string>
#include <string_view>

#include "core/tabla/estructura.h"

namespace quelvara::datos {

const tabla::Estructura& esquema_estado();
const tabla::Estructura& esquema_errores();
const tabla::Estructura& esquema_berror();  // tag arc
const tabla::Estructura& esquema_f3055();
const tabla::Estructura& esquema_f2929();
const tabla::Estructura& esquema_f9999();
const tabla::Estructura& esquema_provincias();  // tag codigo
const tabla::Estructura& esquema_aforo();

enum class Formula { F2929, F3055, F9999 };

// What differs between the three forms.
struct Formulario {
  Formula formula;
  std::string_view codigo;                        // "2929"
  std::string_view tabla;                         // "f2929"
  std::string_view trabajo;                       // "c_f2929"
  std::string_view presentacion;                  // "p2929"
  std::string_view etiqueta_lote;                 // scan order of the work table: "refmonsit"
  std::string_view etiqueta_presentacion;         // "refer" or "refsec"
  std::string_view orden_inicial;                 // order left by the table check: "refmonsit"
  int campos_lote;                                // fields of a batch line: 19, 28, 7
  int ancho_lote;                                 // characters of a batch line: 224, 319, 275
  int ancho_presentacion;                         // characters of a presentation line: 278, 361, 306
  int bytes_registro;                             // stored record size for the free-space check: 236, 331, 276
  int bytes_presentacion;                         // presentation record size for the estimate: 279, 362, 307
  const tabla::Estructura& (*esquema)();          // stored table
  const tabla::Estructura& (*esquema_trabajo)();  // batch work table (stored less impafor)
  const tabla::Estructura& (*esquema_present)();  // presentation table
};

const Formulario& formulario(Formula f);
// The three forms in presentation order: 2929, 3055, 9999.
const Formulario* const* formularios();

}  // namespace quelvara::datos
