// quelvara-cli validar: the error rows that the batch import of a file gives,
// by the same reading and scan as the application's import; with
// --presentacion, those that the presentation check gives the records the
// import forms of it.
#include <algorithm>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "cli/comandos.h"
#include "cli/filas.h"
#include "cli/opciones.h"
#include "platform/paralelo.h"
#include "platform/rutas.h"
#include "core/app/pramel.h"
#include "core/app/sin_instalacion.h"
#include "core/carga/detalle.h"
#include "core/carga/importacion.h"
#include "core/comun/texto.h"
#include "core/datos/esquemas.h"
#include "core/planilla/planilla.h"
#include "core/validacion/campos.h"

namespace quelvara::cli {

namespace {

namespace fs = std::filesystem;
using datos::Formula;

// What is printed besides (or instead of) the rows.
enum class Salida { Filas, Detalle, Resumen };

struct Pedido {
  Formula formula = Formula::F3055;
  std::string hasta;
  fs::path archivo;
  Salida salida = Salida::Filas;
  bool presentacion = false;         // the records as stored, checked as the presentation checks them
  std::optional<fs::path> planilla;  // --xlsx: the rows go to this file
};

// The call, or the reason it is wrong.
std::optional<Pedido> leer_pedido(const std::vector<std::string>& args, std::string& error) {
  Pedido p;
  std::optional<std::string> formula, hasta, archivo;
  bool opciones = true;  // until "--": what follows it is the file, whatever it begins with
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (opciones && a == "--") {
      opciones = false;
    } else if (!opciones) {
      if (archivo) return error = "sobra el argumento " + a + " (se valida un solo archivo)", std::nullopt;
      archivo = a;
    } else if (a == "--formula" || a == "--hasta") {
      std::optional<std::string>& v = a == "--formula" ? formula : hasta;
      if (v) return error = "la opción " + a + " está repetida", std::nullopt;
      if (i + 1 >= args.size()) return error = "falta el valor de " + a, std::nullopt;
      v = args[++i];
    } else if (a == "--detalle" || a == "--resumen") {
      const Salida s = a == "--detalle" ? Salida::Detalle : Salida::Resumen;
      if (p.salida == s) return error = "la opción " + a + " está repetida", std::nullopt;
      if (p.salida != Salida::Filas) return error = "las opciones --detalle y --resumen no van juntas", std::nullopt;
      p.salida = s;
    } else if (a == "--presentacion") {
      if (p.presentacion) return error = "la opción " + a + " está repetida", std::nullopt;
      p.presentacion = true;
    } else if (a == "--xlsx") {
      const std::optional<std::string> v = valor_de_opcion(args, i, p.planilla.has_value(), error);
      if (!v) return std::nullopt;
      p.planilla = plataforma::ruta_utf8(*v);
    } else if (a.size() > 1 && a[0] == '-') {
      return error = "opción desconocida: " + a, std::nullopt;
    } else {
      if (archivo) return error = "sobra el argumento " + a + " (se valida un solo archivo)", std::nullopt;
      archivo = a;
    }
  }
  if (p.planilla && p.salida != Salida::Filas)
    return error = "la opción --xlsx no va con --detalle ni con --resumen", std::nullopt;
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

// The same row followed by the field's name, its first and last column, the
// text found and the expected shape (see carga::Detalle), all tab-separated.
void formar_fila_detalle(const tabla::Tabla& berror, uint32_t n, const carga::Descriptor& descriptor,
                         const tabla::Tabla& registros, std::string& linea, carga::Detalle& d, std::string& salida) {
  formar_fila(berror, n, linea, salida);
  salida.pop_back();
  const int campo = static_cast<int>(berror.numero(n, 2));
  const uint32_t reg = static_cast<uint32_t>(std::max(0LL, berror.numero(n, 1)));
  descriptor.describir(campo, berror.valor(n, 3), carga::Descriptor::texto_de(registros, reg, campo), d);
  linea.clear();
  linea += '\t';
  linea += d.nombre;
  linea += '\t';
  if (d.desde > 0) linea += std::to_string(d.desde);
  linea += '\t';
  if (d.hasta > 0) linea += std::to_string(d.hasta);
  linea += '\t';
  linea += d.hallado;
  linea += '\t';
  linea += d.esperado;
  texto::anexar_utf8(salida, linea);
  salida += '\n';
}

void escribir(std::string& salida) {
  std::fwrite(salida.data(), 1, salida.size(), stdout);
  salida.clear();
}

// The same with the explanation of each row, the found texts taken from
// `registros` (the work table, or the stored records checked). The rows are
// formed on several threads, a stretch of the order each, and written in order.
void imprimir_detalle(tabla::Tabla& berror, const carga::Descriptor& descriptor, const tabla::Tabla& registros) {
  berror.fijar_orden("arc");
  const std::vector<uint32_t> orden = berror.recorrido();
  const unsigned hilos = paralelo::hilos(16);
  constexpr size_t kPorHilo = 32768;  // rows a thread forms before they are written
  std::vector<std::string> partes(hilos);
  for (size_t desde = 0; desde < orden.size(); desde += kPorHilo * hilos) {
    paralelo::en_hilos(hilos, [&](unsigned h) {
      std::string linea;
      carga::Detalle d;
      std::string& salida = partes[h];
      const size_t i0 = std::min(orden.size(), desde + kPorHilo * h);
      const size_t i1 = std::min(orden.size(), i0 + kPorHilo);
      for (size_t i = i0; i < i1; ++i) formar_fila_detalle(berror, orden[i], descriptor, registros, linea, d, salida);
    });
    for (std::string& p : partes) escribir(p);
  }
  std::fflush(stdout);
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
  // Into an empty form table: nothing is written, the stored records are only
  // formed. For the presentation's check every line is formed as the import
  // stores a record, into an in-memory form table whose record numbers are
  // the lines' (the non-blank ones, in file order), and checked there.
  const tabla::Tabla* registros = trabajo.get();
  if (p->presentacion) {
    std::unique_ptr<tabla::Tabla>& almacen = oapp.tabla_formulario(p->formula);
    almacen = tabla::Tabla::en_memoria(datos::formulario(p->formula).esquema());
    carga::formar_registros(p->formula, oapp.busquedas(), *trabajo, *almacen);
    oapp.verifica_presentacion(p->formula);
    registros = almacen.get();
  } else {
    validacion::Contexto c = oapp.contexto_validacion(p->formula);
    carga::importar(c, *trabajo, nullptr);
  }
  const bool con_errores = !oapp.berror->vacia();
  switch (p->salida) {
    case Salida::Filas:
      trabajo.reset();
      if (p->planilla) {
        try {
          oapp.berror->fijar_orden("arc");
          planilla::exportar_errores(*oapp.berror, *p->planilla);
        } catch (const planilla::ErrorPlanilla& e) {
          std::cerr << "quelvara-cli validar: " << texto::utf8(e.what()) << "\n";
          return 2;
        }
      } else if (con_errores) {
        imprimir_errores(*oapp.berror);
      }
      break;
    case Salida::Detalle:
      if (con_errores) {
        // The warnings about the whole file first, apart from the rows.
        for (const std::string& a : carga::examinar_lote(p->formula, p->archivo).advertencias)
          std::cerr << texto::utf8(a) << "\n";
        std::cerr.flush();
        const carga::Descriptor descriptor(p->formula, p->hasta);
        imprimir_detalle(*oapp.berror, descriptor, *registros);
      }
      break;
    case Salida::Resumen: {
      std::string salida;
      for (const std::string& a : carga::examinar_lote(p->formula, p->archivo).advertencias) salida += a + "\n";
      for (const std::string& l : carga::lineas_resumen(carga::resumir(*oapp.berror, trabajo->cantidad())))
        salida += l + "\n";
      std::cout << texto::utf8(salida) << std::flush;
      break;
    }
  }
  return con_errores ? 1 : 0;
}

}  // namespace quelvara::cli
