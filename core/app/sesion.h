// The rules of the access screen (registration of the entity at the first
// start, the password at every later one) and of the period screen, kept apart
// from the widgets so that the screens only read their boxes, call these and
// move the focus where they are told.
#pragma once

#include <string>
#include <string_view>

#include "core/validacion/campos.h"

namespace quelvara {

class pramel;

// Where a screen puts the focus after "Aceptar", and whether it stays open.
enum class foco { ninguno, codigo, nombre, clave, rclave, desde, hasta };

struct paso {
  bool cerrar = false;  // close the screen
  foco enfocar = foco::ninguno;
};

// The access screen `fclave`.
class acceso {
 public:
  explicit acceso(pramel& oapp) : oapp_(oapp) {}

  // Opening: false (message shown, lsalir set) when the cipher is not usable,
  // the screen then is not shown. Otherwise chooses the mode; in later-run mode
  // loads the entity and the period from estado into oapp.
  bool abrir();

  // "Aceptar" with the texts of the boxes (ISO 8859-1): the code as typed
  // (digits), the name, the password and its re-entry.
  paso aceptar(std::string_view codigo, std::string_view nombre, std::string_view clave, std::string_view rclave);

  // "Salir".
  void salir();

  bool lprimeravez = false;
  int nintentos = 0;

 private:
  pramel& oapp_;
  std::string clave_guardada_;
};

// The period screen `ffechas`. Dates are YYYYMMDD texts, empty when not given.
class periodo_asistencia {
 public:
  explicit periodo_asistencia(pramel& oapp) : oapp_(oapp) {}

  // Opening; `blanquear` is the parameter "B": the stored period is blanked at
  // once. Fills desde and hasta from estado (empty when blank).
  void abrir(bool blanquear);
  paso aceptar(std::string_view fdesde, std::string_view fhasta);

  std::string desde, hasta;
  bool resultado = false;

 private:
  pramel& oapp_;
};

// True when the text is a calendar date YYYYMMDD (years 0001 to 9999): the
// same check as the record rules'.
using validacion::fecha_valida;

// Closes every table and catalogue of the application object.
void cerrar_tablas(pramel& oapp);

}  // namespace quelvara
