// quelvara-cli presentar: the presentation files from batch files, by the
// same import, presentation check and writer as the application.
#include <algorithm>
#include <array>
#include <exception>
#include <filesystem>
#include <iostream>
#include <map>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include "cli/comandos.h"
#include "cli/filas.h"
#include "platform/errores.h"
#include "platform/plataforma.h"
#include "platform/rutas.h"
#include "core/app/pramel.h"
#include "core/app/sin_instalacion.h"
#include "core/carga/importacion.h"
#include "core/comun/texto.h"
#include "core/datos/esquemas.h"
#include "core/presentacion/escritura.h"
#include "core/validacion/campos.h"

namespace quelvara::cli {

namespace {

namespace fs = std::filesystem;
using datos::Formula;

struct Pedido {
  std::string entidad, desde, hasta;
  std::map<Formula, fs::path> archivos;
  fs::path salida;
};

// Why something failed, in Spanish: the system's errors through the platform
// layer's texts, never the system's English.
std::string motivo(const std::exception& e) {
  if (const auto* s = dynamic_cast<const std::system_error*>(&e)) return texto::utf8(plataforma::describir(*s));
  return e.what();
}

class ErrorDeUso : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

bool solo_digitos(const std::string& s) {
  if (s.empty()) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

Pedido leer_pedido(const std::vector<std::string>& args) {
  Pedido p;
  std::map<std::string, std::string> valores;
  static const std::vector<std::string> opciones = {"--entidad", "--desde", "--hasta", "--f2929",
                                                    "--f3055",   "--f9999", "--salida"};
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& o = args[i];
    // The file names are values of their options, taken as written (a name
    // that begins with "-" too); a "--" among the options is allowed.
    if (o == "--") continue;
    if (std::find(opciones.begin(), opciones.end(), o) == opciones.end()) throw ErrorDeUso("opción desconocida: " + o);
    if (i + 1 >= args.size() || args[i + 1].empty()) throw ErrorDeUso("falta el valor de " + o);
    if (valores.count(o)) throw ErrorDeUso("la opción " + o + " está repetida");
    valores[o] = args[++i];
  }
  for (const char* o : {"--entidad", "--desde", "--hasta", "--salida"})
    if (!valores.count(o)) throw ErrorDeUso(std::string("falta la opción ") + o);

  p.entidad = valores["--entidad"];
  if (!solo_digitos(p.entidad) || p.entidad.size() > 5)
    throw ErrorDeUso("el código de entidad debe tener de 1 a 5 dígitos: " + p.entidad);
  // The registration of the entity refuses code 0 too.
  if (p.entidad.find_first_not_of('0') == std::string::npos)
    throw ErrorDeUso("el código de entidad no puede ser cero: " + p.entidad);
  p.entidad = std::string(5 - p.entidad.size(), '0') + p.entidad;
  p.desde = valores["--desde"];
  p.hasta = valores["--hasta"];
  for (const auto& [o, v] : {std::pair{"--desde", p.desde}, std::pair{"--hasta", p.hasta}})
    if (!validacion::fecha_valida(v))
      throw ErrorDeUso(std::string("la fecha de ") + o + " no es una fecha AAAAMMDD válida: " + v);
  if (p.desde > p.hasta) throw ErrorDeUso("la fecha --desde es posterior a la fecha --hasta");
  const std::pair<const char*, Formula> formas[] = {
      {"--f2929", Formula::F2929}, {"--f3055", Formula::F3055}, {"--f9999", Formula::F9999}};
  for (const auto& [o, f] : formas)
    if (valores.count(o)) p.archivos[f] = plataforma::ruta_utf8(valores[o]);
  if (p.archivos.empty()) throw ErrorDeUso("falta al menos un lote: --f2929, --f3055 o --f9999");
  p.salida = plataforma::ruta_utf8(valores["--salida"]);
  return p;
}

}  // namespace

namespace {

int presentar_pedido(const std::vector<std::string>& args) {
  Pedido p;
  try {
    p = leer_pedido(args);
  } catch (const ErrorDeUso& e) {
    std::cerr << "quelvara-cli presentar: " << e.what() << " (vea quelvara-cli --help)\n";
    return 2;
  }

  SinUsuario ui;
  pramel oapp(fs::current_path(), ui);
  oapp.codent = p.entidad;
  oapp.c_reddes = p.desde;
  oapp.c_redhas = p.hasta;
  preparar_sin_instalacion(oapp);
  for (const datos::Formulario* const* f = datos::formularios(); f != datos::formularios() + 3; ++f) {
    oapp.tabla_formulario((*f)->formula) = tabla::Tabla::en_memoria((*f)->esquema());
    oapp.tabla_formulario((*f)->formula)->fijar_orden((*f)->orden_inicial);
  }

  // The imports and the presentation check run here while the writer forms
  // each form's file as soon as its table is imported; the files take their
  // places only when every import and check passed, and otherwise nothing is
  // left behind (the output folders made for them go too).
  int estado = 0;                          // 1: error rows, 2: an unreadable file
  std::exception_ptr falla;                // a failure of the work itself, not of the writing
  std::optional<std::string> sin_carpeta;  // why the output folder could not be made
  std::vector<fs::path> creadas;           // folders made for the files, deepest first
  auto trabajo = [&](presentacion::Entrega& entrega) {
    try {
      for (fs::path c = fs::absolute(p.salida); !c.empty() && !fs::exists(fs::symlink_status(c));
           c = c.parent_path()) {
        creadas.push_back(c);
        if (c == c.parent_path()) break;
      }
      try {
        plataforma::crear_carpetas(p.salida);
      } catch (const std::exception& e) {
        sin_carpeta = motivo(e);
      }
      // Every batch file given is imported, as the application imports it
      // into an empty form table; the errors of all of them are listed
      // together.
      for (const datos::Formulario* const* f = datos::formularios(); f != datos::formularios() + 3; ++f) {
        const Formula formula = (*f)->formula;
        const auto pedido = p.archivos.find(formula);
        if (pedido != p.archivos.end()) {
          const fs::path& archivo = pedido->second;
          std::unique_ptr<tabla::Tabla> lote;
          std::error_code ec;
          try {
            if (fs::is_regular_file(archivo, ec)) lote = carga::leer_lote(formula, archivo);
          } catch (const std::exception&) {
            lote.reset();
          }
          if (!lote) {
            std::cerr << "quelvara-cli presentar: no se puede leer el archivo " << plataforma::texto_utf8(archivo)
                      << "\n";
            estado = 2;
            return false;
          }
          validacion::Contexto c = oapp.contexto_validacion(formula);
          // The table is empty: the import's records are laid out in their
          // places, and their lines can go to the file as they come.
          carga::AlGuardar al_guardar;
          if (!sin_carpeta && oapp.tabla_formulario(formula)->total() == 0)
            al_guardar = entrega.anticipar(static_cast<size_t>(f - datos::formularios()));
          carga::importar(c, *lote, oapp.tabla_formulario(formula).get(), nullptr, al_guardar);
        }
        // From here on the table is only read (the check sets its order,
        // which the writer does not look at).
        if (!sin_carpeta) entrega.entregar(*oapp.tabla_formulario(formula));
      }
      if (!oapp.berror->vacia()) {
        estado = 1;
        return false;
      }
      for (const datos::Formulario* const* f = datos::formularios(); f != datos::formularios() + 3; ++f) {
        if (oapp.tabla_formulario((*f)->formula)->vacia()) continue;
        if (!oapp.verifica_presentacion((*f)->formula)) {
          estado = 1;
          return false;
        }
      }
      return !sin_carpeta;
    } catch (...) {
      falla = std::current_exception();
      return false;
    }
  };

  const presentacion::Sello sello{oapp.codent, oapp.c_reddes, oapp.c_redhas, oapp.version_app};
  std::optional<std::array<fs::path, 3>> escritos;
  try {
    escritos = presentacion::escribir_archivos(sello, p.salida, trabajo);
    if (!escritos && sin_carpeta && !falla && estado == 0) throw std::runtime_error(*sin_carpeta);
  } catch (const std::exception& e) {
    std::cerr << "quelvara-cli presentar: no se pudieron escribir los archivos en " << plataforma::texto_utf8(p.salida)
              << ": " << motivo(e) << "\n";
    estado = 2;
  }
  if (escritos) return 0;
  for (const fs::path& c : creadas) {
    std::error_code ec;
    fs::remove(c, ec);
  }
  if (falla) {
    try {
      std::rethrow_exception(falla);
    } catch (const std::system_error& e) {
      // The writer's files begun during the work (lines formed ahead).
      std::cerr << "quelvara-cli presentar: no se pudieron escribir los archivos en "
                << plataforma::texto_utf8(p.salida) << ": " << motivo(e) << "\n";
      return 2;
    }
  }
  if (estado == 1) imprimir_errores(*oapp.berror);
  return estado;
}

}  // namespace

int presentar(const std::vector<std::string>& args) {
  try {
    return presentar_pedido(args);
  } catch (const std::bad_alloc&) {
    std::cerr << "quelvara-cli presentar: no hay memoria suficiente para los lotes; no se escribió nada\n";
  } catch (const std::exception& e) {
    std::cerr << "quelvara-cli presentar: error inesperado: " << motivo(e) << "\n";
  }
  return 2;
}

}  // namespace quelvara::cli
