// The fixed catalogues built in memory at start-up: provincias (tag codigo,
// the controlling order) and aforo (the instruments with their coefficients).
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/comun/valores.h"
#include "core/tabla/tabla.h"

namespace quelvara::datos {

// The 24 province rows, ordered by codigo.
std::unique_ptr<tabla::Tabla> crear_provincias();
// The 10 instrument rows, in catalogue order, no order set.
std::unique_ptr<tabla::Tabla> crear_aforo();

// The coefficient naforo of the aforo row whose cinstrumen equals `letra`,
// both without blanks and the letter in upper case, whatever the form, in
// exact hundredths (0 for a text that is no coefficient); none when no row
// matches.
std::optional<valores::Coeficiente> coeficiente_aforo(const tabla::Tabla& aforo, std::string_view letra);

// The description (cdescri, trimmed) of the first aforo row whose cinstrumen
// begins, blanks aside and in any case, with the instrument letter; the
// letter itself when there is no catalogue or no such row.
std::string descripcion_instrumento(const tabla::Tabla* aforo, char instrumen);

// A currency as the listings name it: "Pesos" for P, "Dólares" for any other.
std::string nombre_moneda(char moneda);

// True when a province row has exactly this 2-character code (tag codigo).
bool provincia_valida(const tabla::Tabla& provincias, std::string_view codprov);

// The province name of a code (descprov at full width), empty when unknown.
std::string_view nombre_provincia(const tabla::Tabla& provincias, std::string_view codprov);

}  // namespace quelvara::datos
