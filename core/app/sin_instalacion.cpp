/*
 * Assigns three members of the caller's object, a table and two catalogues, and leaves the rest
 * untouched.
 */
#include "core/app/sin_instalacion.h"

#include "core/app/pramel.h"
#include "core/datos/catalogos.h"
#include "core/datos/esquemas.h"

namespace quelvara {

void preparar_sin_instalacion(pramel& oapp) {
  oapp.berror = tabla::Tabla::en_memoria(datos::esquema_berror());
  oapp.provincias = datos::crear_provincias();
  oapp.aforo = datos::crear_aforo();
}

}  // namespace quelvara
