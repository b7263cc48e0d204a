// The application object's life and its start-up table check.
#include <filesystem>
#include <stdexcept>

#include "core/app/pramel.h"
#include "platform/exclusivo.h"
#include "platform/rutas.h"
#include "core/carga/detalle.h"
#include "core/comun/texto.h"
#include "core/datos/catalogos.h"
#include "core/datos/esquemas.h"
#include "core/tabla/vaciado.h"

namespace quelvara {

pramel::pramel(std::filesystem::path carpeta_, Interaccion& ui_) : carpeta(std::move(carpeta_)), ui(ui_) {}

pramel::~pramel() = default;

namespace {

struct TablaDelSistema {
  const char* nombre;
  const tabla::Estructura& (*esquema)();
  std::unique_ptr<tabla::Tabla> pramel::*miembro;
  bool siempre;  // treated even after an earlier table failed
};

const TablaDelSistema kTablas[] = {
    {"estado", datos::esquema_estado, &pramel::estado, true},
    {"errores", datos::esquema_errores, &pramel::errores, false},
    {"berror", datos::esquema_berror, &pramel::berror, true},
    {"f3055", datos::esquema_f3055, &pramel::f3055, false},
    {"f2929", datos::esquema_f2929, &pramel::f2929, false},
    {"f9999", datos::esquema_f9999, &pramel::f9999, false},
};

}  // namespace

bool pramel::controlar_archivos() {
  const std::filesystem::path carpeta_datos = datos();
  std::error_code ec;
  if (!std::filesystem::is_directory(carpeta_datos, ec))
    throw tabla::ErrorTabla("No se encuentra la carpeta de datos: " +
                            texto::latin1(plataforma::texto_utf8(carpeta_datos)));

  completar_presentaciones();
  bool ok = true;
  ui.aviso("Controlando tablas del sistema ....");
  struct QuitarAviso {
    Interaccion& ui;
    ~QuitarAviso() { ui.aviso(""); }
  } quitar_aviso{ui};
  bool berror_nueva = false;
  detalle_danio.clear();
  auto daniada = [&](const tabla::TablaDaniada& x) {
    ok = false;
    if (detalle_danio.empty()) detalle_danio = x.what();
  };
  for (const auto& t : kTablas) {
    if (!t.siempre && !ok) continue;
    const std::filesystem::path archivo = carpeta_datos / (std::string(t.nombre) + ".dbf");
    std::unique_ptr<tabla::Tabla>& destino = this->*t.miembro;
    destino.reset();
    if (plataforma::clase_de(archivo) == plataforma::Clase::Ninguna) {
      destino = tabla::Tabla::crear(archivo, t.esquema());
      if (t.miembro == &pramel::berror) berror_nueva = true;
      continue;
    }
    // A table in use elsewhere raises; a file that is not a readable table
    // fails the check and is left exactly as found.
    try {
      destino = tabla::Tabla::abrir(archivo);
    } catch (const tabla::TablaDaniada& x) {
      daniada(x);
      continue;
    }
    if (!tabla::misma_estructura(destino->estructura().campos, t.esquema().campos)) ok = false;
  }

  if (ok) provincias = datos::crear_provincias();
  aforo = datos::crear_aforo();

  if (ok) {
    // A new presentation cut short by a crash empties the rest of the forms now.
    try {
      tabla::completar_vaciado(vaciado_pendiente(), {f3055.get(), f2929.get(), f9999.get()});
    } catch (const tabla::TablaDaniada& x) {
      daniada(x);
    }
  }
  if (ok) {
    f9999->fijar_orden("refsec");
    f2929->fijar_orden("refmonsit");
    f3055->fijar_orden("refmonsiti");
  }
  if (berror_nueva && berror) berror->fijar_orden("arc");
  return ok;
}

std::unique_ptr<tabla::Tabla>& pramel::tabla_formulario(datos::Formula f) {
  switch (f) {
    case datos::Formula::F2929: return f2929;
    case datos::Formula::F3055: return f3055;
    case datos::Formula::F9999: return f9999;
  }
  throw std::logic_error("formulario desconocido");
}

tabla::Tabla& pramel::tabla_abierta(datos::Formula f) {
  auto& t = tabla_formulario(f);
  if (!t) throw std::logic_error("la tabla del formulario no está abierta");
  return *t;
}

}  // namespace quelvara
