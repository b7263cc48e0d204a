// quelvara-cli validar: the error rows that the batch import of a file gives,
// by the same reading and scan as the application's import.
#include <cstdio>
#include <exception>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "cli/comandos.h"
#include "cli/filas.h"
#include "platform/rutas.h"
#include "core/app/pramel.h"
#include "core/app/sin_instalacion.h"
#include "core/carga/importacion.h"
#include "core/comun/texto.h"
#include "core/datos/esquemas.h"
#include "core/validacion/campos.h"

namespace quelvara::cli {

namespace {

namespace fs = std::filesystem;
using datos::Formula;

struct Pedido {
  Formula formula = Formula::F3055;
  std::string hasta;
  fs::path archivo;
};

// The call, or the reason it is wrong.
std::optional<Pedido> leer_pedido(const std::vector<std::string>& args, std::string& error) {
  Pedido p;
  std::optional<std::string> formula, hasta, archivo;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--formula" || a == "--hasta") {
      std::optional<std::string>& v = a == "--formula" ? formula : hasta;
      if (v) return error = "la opción " + a + " está repetida", std::nullopt;
      if (i + 1 >= args.size()) return error = "falta el valor de " + a, std::nullopt;
      v = args[++i];
    } else if (a.size() > 1 && a[0] == '-') {
      return error = "opción desconocida: " + a, std::nullopt;
    } else {
      if (archivo) return error = "sobra el argumento " + a + " (se valida un solo archivo)", std::nullopt;
      archivo = a;
    }
  }
  if (!formula) return error = "falta la opción --formula", std::nullopt;
  if (!hasta) return error = "falta la opción --hasta", std::nullopt;
  if (!archivo || archivo->empty()) return error = "falta el archivo del lote", std::nullopt;
  if (*formula == "2929") p.formula = Formula::F2929;
  else if (*formula == "3055") p.formula = Formula::F3055;
  else if (*formula == "9999") p.formula = Formula::F9999;
  else return error = "la fórmula debe ser 2929, 3055 o 9999: " + *formula, std::nullopt;
  if (!validacion::fecha_valida(*hasta))
    return error = "la fecha de --hasta no es una fecha AAAAMMDD válida: " + *hasta, std::nullopt;
  p.hasta = *hasta;
  p.archivo = plataforma::ruta_utf8(*archivo);
  return p;
}

}  // namespace

int validar(const std::vector<std::string>& args) {
  std::string error;
  const std::optional<Pedido> p = leer_pedido(args, error);
  if (!p) {
    std::cerr << "quelvara-cli validar: " << error << " (vea quelvara-cli --help)\n";
    return 2;
  }
  std::error_code ec;
  if (!fs::is_regular_file(p->archivo, ec)) {
    std::cerr << "quelvara-cli validar: no se puede leer el archivo " << plataforma::texto_utf8(p->archivo) << "\n";
    return 2;
  }

  SinUsuario ui;
  pramel oapp(fs::temp_directory_path(ec), ui);
  preparar_sin_instalacion(oapp);
  oapp.c_redhas = p->hasta;

  std::unique_ptr<tabla::Tabla> trabajo;
  try {
    trabajo = carga::leer_lote(p->formula, p->archivo);
  } catch (const std::exception&) {
    std::cerr << "quelvara-cli validar: no se puede leer el archivo " << plataforma::texto_utf8(p->archivo) << "\n";
    return 2;
  }
  // Into an empty form table: nothing is written, the stored records are only formed.
  validacion::Contexto c = oapp.contexto_validacion(p->formula);
  carga::importar(c, *trabajo, nullptr);
  trabajo.reset();
  if (oapp.berror->vacia()) return 0;
  imprimir_errores(*oapp.berror);
  return 1;
}

}  // namespace quelvara::cli
