// quelvara-cli comparar: what changed between two presentation folders, one
// line per difference or only the totals.
#include <array>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "cli/comandos.h"
#include "cli/filas.h"
#include "cli/opciones.h"
#include "core/comun/texto.h"
#include "core/datos/esquemas.h"
#include "core/planilla/libro.h"
#include "core/presentacion/comparacion.h"
#include "core/presentacion/escritura.h"
#include "platform/paralelo.h"
#include "platform/plataforma.h"
#include "platform/rutas.h"

namespace quelvara::cli {

namespace {

namespace fs = std::filesystem;

struct Pedido {
  fs::path anterior, actual;
  bool resumen = false;
  std::optional<fs::path> planilla;  // --xlsx: the rows go to this file
};

std::optional<Pedido> leer_pedido(const std::vector<std::string>& args, std::string& error) {
  Pedido p;
  std::optional<std::string> anterior, actual;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // The folder names are values of their options, taken as written; a "--"
    // among the options is allowed.
    if (a == "--") continue;
    if (a == "--anterior" || a == "--actual") {
      std::optional<std::string>& v = a == "--anterior" ? anterior : actual;
      v = valor_de_opcion(args, i, v.has_value(), error);
      if (!v) return std::nullopt;
    } else if (a == "--resumen") {
      if (p.resumen) return error = "la opción --resumen está repetida", std::nullopt;
      p.resumen = true;
    } else if (a == "--xlsx") {
      const std::optional<std::string> v = valor_de_opcion(args, i, p.planilla.has_value(), error);
      if (!v) return std::nullopt;
      p.planilla = plataforma::ruta_utf8(*v);
    } else if (a.size() > 1 && a[0] == '-') {
      return error = "opción desconocida: " + a, std::nullopt;
    } else {
      return error = "sobra el argumento " + a, std::nullopt;
    }
  }
  if (!anterior) return error = "falta la opción --anterior", std::nullopt;
  if (!actual) return error = "falta la opción --actual", std::nullopt;
  p.anterior = plataforma::ruta_utf8(*anterior);
  p.actual = plataforma::ruta_utf8(*actual);
  return p;
}

void escribir(std::string& salida) {
  std::fwrite(salida.data(), 1, salida.size(), stdout);
  salida.clear();
}

// One line: formula, key, novedad, field, before, after.
void linea(std::string& salida, std::string_view codigo, std::string_view clave, std::string_view novedad,
           std::string_view campo, std::string_view antes, std::string_view ahora) {
  std::string l;
  l.append(codigo).append("\t").append(escapar(clave)).append("\t").append(novedad).append("\t");
  l.append(campo).append("\t").append(escapar(antes)).append("\t").append(escapar(ahora));
  texto::anexar_utf8(salida, l);
  salida += '\n';
  if (salida.size() >= (1u << 20)) escribir(salida);
}

// How a line names the kind of a difference, by Novedad.
constexpr std::string_view kNovedad[] = {"alta", "baja", "cambio"};

void imprimir_diferencias(const presentacion::Presentados& antes, const presentacion::Presentados& ahora,
                          const presentacion::ComparacionFormulario& c, std::string& salida) {
  const std::string_view codigo = datos::formulario(c.formula).codigo;
  presentacion::por_campo(antes, ahora, c, [&](presentacion::CampoDeDiferencia&& k) {
    linea(salida, codigo, k.lado->clave(k.registro), kNovedad[static_cast<size_t>(k.novedad)], k.campo, k.antes,
          k.ahora);
  });
}

// The counts, then per instrument and currency the totals before, now and
// their difference.
void imprimir_resumen(const presentacion::ComparacionFormulario& c, std::string& salida) {
  const std::string codigo(datos::formulario(c.formula).codigo);
  salida += codigo + "\taltas\t" + std::to_string(c.altas) + "\n";
  salida += codigo + "\tbajas\t" + std::to_string(c.bajas) + "\n";
  salida += codigo + "\tcambios\t" + std::to_string(c.cambios) + "\n";
  for (const presentacion::Totales& t : c.totales) {
    const std::string k = codigo + "\t" + escapar(std::string(1, t.instrumen)) + "\t" +
                          escapar(std::string(1, t.moneda)) + "\t";
    std::string l = k + "importe\t" + t.importe_antes.texto() + "\t" + t.importe_ahora.texto() + "\t" +
                    t.importe_diferencia().texto();
    if (c.formula != datos::Formula::F9999)
      l += "\n" + k + "aforo\t" + t.aforo_antes.texto() + "\t" + t.aforo_ahora.texto() + "\t" +
           t.aforo_diferencia().texto();
    texto::anexar_utf8(salida, l);
    salida += '\n';
  }
}

// The same as a spreadsheet: a sheet of the differences (unless only the
// totals are asked for), one row per line that would be printed, with the
// values as stored so that amounts and dates are numbers and dates; then a
// sheet of the counts and totals.
void escribir_planilla(const fs::path& destino, const std::array<std::optional<presentacion::Presentacion>, 2>& lados,
                       const std::array<presentacion::ComparacionFormulario, 3>& comparaciones, bool resumen) {
  using listados::Formato;
  using texto::latin1;
  planilla::Libro libro(destino);
  if (!resumen) {
    libro.hoja("Diferencias", {{latin1("Fórmula"), Formato::Texto, 7},
                               {"Clave", Formato::Texto, 14},
                               {"Novedad", Formato::Texto, 8},
                               {"Campo", Formato::Texto, 10},
                               {"Antes", Formato::Texto, 30},
                               {"Ahora", Formato::Texto, 30}});
    std::vector<std::string> v(6);
    std::vector<Formato> f(6, Formato::Texto);
    for (size_t k = 0; k < 3; ++k) {
      const presentacion::ComparacionFormulario& c = comparaciones[k];
      v[0] = datos::formulario(c.formula).codigo;
      presentacion::por_campo(lados[0]->formulario(k), lados[1]->formulario(k), c,
                              [&](presentacion::CampoDeDiferencia&& d) {
                                v[1] = d.lado->clave(d.registro);
                                v[2] = kNovedad[static_cast<size_t>(d.novedad)];
                                v[4] = std::move(d.guardado_antes);
                                v[5] = std::move(d.guardado_ahora);
                                // Amounts and dates by the field, as the lines show them.
                                switch (presentacion::forma(d.campo)) {
                                  case presentacion::Forma::Importe: f[4] = f[5] = Formato::Importe; break;
                                  case presentacion::Forma::Fecha: f[4] = f[5] = Formato::Fecha; break;
                                  case presentacion::Forma::Texto: f[4] = f[5] = Formato::Texto; break;
                                }
                                v[3] = std::move(d.campo);
                                libro.fila(v, f);
                              });
    }
  }
  libro.hoja("Totales", {{latin1("Fórmula"), Formato::Texto, 7},
                         {"Instrumento", Formato::Texto, 11},
                         {"Moneda", Formato::Texto, 6},
                         {"Concepto", Formato::Texto, 8},
                         {"Antes", Formato::Importe, 18},
                         {"Ahora", Formato::Importe, 18},
                         {"Diferencia", Formato::Importe, 18}});
  for (const presentacion::ComparacionFormulario& c : comparaciones) {
    const std::string codigo(datos::formulario(c.formula).codigo);
    // The counts: a number under "Antes".
    const std::vector<Formato> cuenta = {Formato::Texto, Formato::Texto, Formato::Texto, Formato::Texto,
                                         Formato::Numero};
    for (const auto& [nombre, n] : {std::pair{"altas", c.altas}, {"bajas", c.bajas}, {"cambios", c.cambios}}) {
      const std::vector<std::string> fila = {codigo, "", "", nombre, std::to_string(n)};
      libro.fila(fila, cuenta);
    }
    for (const presentacion::Totales& t : c.totales) {
      const auto centesimos = [](valores::Importe i) { return std::to_string(i.centesimos()); };
      libro.fila(std::vector<std::string>{codigo, std::string(1, t.instrumen), std::string(1, t.moneda), "importe",
                                          centesimos(t.importe_antes), centesimos(t.importe_ahora),
                                          centesimos(t.importe_diferencia())});
      if (c.formula != datos::Formula::F9999)
        libro.fila(std::vector<std::string>{codigo, std::string(1, t.instrumen), std::string(1, t.moneda), "aforo",
                                            centesimos(t.aforo_antes), centesimos(t.aforo_ahora),
                                            centesimos(t.aforo_diferencia())});
    }
  }
  libro.cerrar();
}

}  // namespace

int comparar(const std::vector<std::string>& args) {
  std::string error;
  const std::optional<Pedido> p = leer_pedido(args, error);
  if (!p) {
    std::cerr << "quelvara-cli comparar: " << error << " (vea quelvara-cli --help)\n";
    return 2;
  }

  // Both folders read and indexed at once, each on a thread.
  std::array<std::optional<presentacion::Presentacion>, 2> carpetas;
  std::array<std::string, 2> fallas;
  const unsigned lados = paralelo::hilos(2);
  paralelo::en_hilos(lados, [&](unsigned h) {
    for (unsigned lado = h; lado < 2; lado += lados) {
      try {
        carpetas[lado].emplace(lado == 0 ? p->anterior : p->actual);
      } catch (const presentacion::ArchivoIlegible& e) {
        fallas[lado] = "no se puede leer el archivo " + plataforma::texto_utf8(e.archivo);
      } catch (const presentacion::LineasInvalidas& e) {
        fallas[lado] = texto::utf8(e.what());
      }
    }
  });
  for (const std::string& f : fallas)
    if (!f.empty()) {
      std::cerr << "quelvara-cli comparar: " << f << "\n";
      return 2;
    }

  const std::array<presentacion::ComparacionFormulario, 3> comparaciones = presentacion::comparar(*carpetas[0],
                                                                                                  *carpetas[1]);
  bool hay = false;
  for (const presentacion::ComparacionFormulario& c : comparaciones) hay = hay || !c.sin_diferencias();
  if (p->planilla) {
    try {
      escribir_planilla(*p->planilla, carpetas, comparaciones, p->resumen);
    } catch (const planilla::ErrorPlanilla& e) {
      std::cerr << "quelvara-cli comparar: " << texto::utf8(e.what()) << "\n";
      return 2;
    }
    return hay ? 1 : 0;
  }
  std::string salida;
  for (size_t k = 0; k < 3; ++k) {
    const presentacion::ComparacionFormulario& c = comparaciones[k];
    if (p->resumen) imprimir_resumen(c, salida);
    else imprimir_diferencias(carpetas[0]->formulario(k), carpetas[1]->formulario(k), c, salida);
  }
  escribir(salida);
  std::fflush(stdout);
  return hay ? 1 : 0;
}

}  // namespace quelvara::cli
