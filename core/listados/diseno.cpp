// Report layout files.
//
// A layout is a small text file, <name>.informe in the folder `reports`, in
// UTF-8 or ISO 8859-1. Lines are `clave = valor` grouped in sections; blank
// lines and lines starting with '#' or ';' are ignored; a value may be put in
// double quotes to keep blanks at its ends. Sections:
//
//   [informe]   once: the page and its heading
//     titulo      = text of the title line (a template, see below)
//     subtitulo   = second title line (a template)
//     papel       = a4 | carta | legal                    (a4)
//     orientacion = vertical | horizontal                 (vertical)
//     letra       = font size in points, 5 to 20          (9)
//     margen      = margin on every side in mm, 0 to 50   (12)
//     entidad     = si | no: the line with the entity and the assistance
//                   period                                (si)
//     paginas     = si | no: "Página n de m" at the foot  (si)
//     vacio       = line printed when no row is listed
//   [columna]   one per column, left to right
//     campo       = field name (required)
//     titulo      = heading
//     formato     = texto | fecha | importe | numero | cuit (texto)
//                   fecha: YYYYMMDD shown dd/mm/yyyy; importe: hundredths
//                   shown 1.234,56; numero: the number without padding;
//                   cuit: eleven digits shown 20-12345678-9
//     ancho       = width in characters, 1 to 500         (10)
//     alineacion  = izquierda | derecha | centro          (derecha for
//                   importe and numero, izquierda otherwise)
//     total       = si | no: summed in group footers and the report total
//                   (importe and numero columns only)
//     ajustar     = si | no: a longer text continues on the next lines,
//                   broken at blanks; otherwise it is cut  (no)
//   [grupo]     optional, outermost first
//     campos      = field names separated by commas (required); a new group
//                   starts when any of them changes
//     encabezado  = line before the group's rows (a template)
//     pie         = line after them, with the totals (a template)
//     salto       = si | no: every group starts a new page  (no)
//   [total]     optional: a report total line
//     texto       = its text (a template)                 (Total general)
//
// Templates: text with placeholders {campo} (the value as its column shows
// it, or trimmed when no column shows it), {campo:formato} (fecha, importe,
// numero, texto), {$cantidad} (the number of rows of the group or the
// report) and, in footers and the total, {$total.campo} (the exact sum of the
// field over the group or the report, shown as an amount). Titles take the values of the first row of their page.
#include "core/listados/diseno.h"
#include "platform/rutas.h"

#include <charconv>
#include <cmath>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "core/comun/texto.h"

namespace quelvara::listados {

using texto::latin1;

namespace {

const std::map<std::string, Formato, std::less<>>& formatos() {
  static const std::map<std::string, Formato, std::less<>> m = {{"texto", Formato::Texto},
                                                                {"fecha", Formato::Fecha},
                                                                {"importe", Formato::Importe},
                                                                {"numero", Formato::Numero},
                                                                {"cuit", Formato::Cuit}};
  return m;
}

struct Interprete {
  std::string nombre;
  int linea = 0;

  [[noreturn]] void error(const std::string& m) const {
    throw ErrorDiseno(latin1("Diseño de informe «") + nombre + latin1("», línea ") + std::to_string(linea) + ": " + m);
  }

  bool logico(const std::string& v) const {
    std::string m = texto::mayusculas(v);
    if (m == "SI" || m == latin1("SÍ")) return true;
    if (m == "NO") return false;
    error(latin1("se esperaba «si» o «no» y dice «") + v + latin1("»."));
  }

  double numero(const std::string& v, double min, double max) const {
    double n = 0;
    const auto [fin, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
    if (v.empty() || ec != std::errc() || fin != v.data() + v.size() || !std::isfinite(n))
      error(latin1("se esperaba un número y dice «") + v + latin1("»."));
    if (n < min || n > max)
      error(latin1("el valor ") + v + latin1(" está fuera del rango admitido (") +
            std::to_string(static_cast<int>(min)) + " a " + std::to_string(static_cast<int>(max)) + ").");
    return n;
  }

  template <class T>
  T palabra(const std::string& v, const std::map<std::string, T, std::less<>>& opciones) const {
    const std::string m = texto::minusculas(v);
    auto it = opciones.find(m);
    if (it != opciones.end()) return it->second;
    std::string lista;
    for (auto& [k, _] : opciones) lista += (lista.empty() ? "" : ", ") + k;
    error(latin1("valor «") + v + latin1("» no admitido; se admite: ") + lista + ".");
  }

  Plantilla plantilla(const std::string& v) const {
    Plantilla p;
    size_t i = 0;
    while (i < v.size()) {
      size_t a = v.find('{', i);
      if (a == std::string::npos) {
        p.partes.push_back({v.substr(i)});
        break;
      }
      if (a > i) p.partes.push_back({v.substr(i, a - i)});
      size_t c = v.find('}', a);
      if (c == std::string::npos) error(latin1("falta la llave de cierre en «") + v + latin1("»."));
      std::string dentro(texto::recortar(std::string_view(v).substr(a + 1, c - a - 1)));
      Plantilla::Parte parte;
      parte.campo = true;
      size_t dp = dentro.find(':');
      if (dp != std::string::npos) {
        parte.con_formato = true;
        parte.formato = palabra(std::string(texto::recortar(std::string_view(dentro).substr(dp + 1))), formatos());
        dentro = std::string(texto::recortar(std::string_view(dentro).substr(0, dp)));
      }
      if (dentro.empty()) error(latin1("hay un campo sin nombre entre llaves en «") + v + latin1("»."));
      parte.texto = dentro;
      p.partes.push_back(parte);
      i = c + 1;
    }
    return p;
  }
};

// Blanks and tabs removed at both ends.
std::string sin_blancos(std::string_view s) {
  size_t a = s.find_first_not_of(" \t");
  if (a == std::string_view::npos) return {};
  size_t b = s.find_last_not_of(" \t");
  return std::string(s.substr(a, b - a + 1));
}

using texto::minusculas;

}  // namespace

Geometria geometria(const Diseno& d) {
  static const std::map<Papel, std::pair<double, double>> tamanos = {
      {Papel::A4, {210.0, 297.0}}, {Papel::Carta, {215.9, 279.4}}, {Papel::Legal, {215.9, 355.6}}};
  auto [a, h] = tamanos.at(d.papel);
  if (d.orientacion == Orientacion::Horizontal) std::swap(a, h);
  Geometria g;
  g.ancho_mm = a;
  g.alto_mm = h;
  g.paso_x_pt = d.letra * 0.6;
  g.paso_y_pt = d.letra * 1.25;
  const double pt = 72.0 / 25.4;
  g.columnas = static_cast<int>(std::floor((a - 2 * d.margen) * pt / g.paso_x_pt + 1e-9));
  g.lineas = static_cast<int>(std::floor((h - 2 * d.margen) * pt / g.paso_y_pt + 1e-9));
  return g;
}

int ancho_columnas(const Diseno& d) {
  int n = 0;
  for (auto& c : d.columnas) n += c.ancho;
  return d.columnas.empty() ? 0 : n + static_cast<int>(d.columnas.size()) - 1;
}

int lineas_cabecera(const Diseno& d) {
  return (d.titulo.vacia() ? 0 : 1) + (d.subtitulo.vacia() ? 0 : 1) + (d.entidad ? 1 : 0) + 3;
}

int lineas_pie(const Diseno& d) { return d.paginas ? 2 : 0; }

Diseno interpretar_diseno(std::string_view fuente, std::string_view nombre) {
  Interprete in;
  in.nombre = std::string(nombre);
  Diseno d;
  d.nombre = std::string(nombre);
  d.texto_total = in.plantilla("Total general");

  enum class Seccion { Ninguna, Informe, Columna, Grupo, Total } sec = Seccion::Ninguna;
  bool hubo_informe = false;
  std::set<std::string>* vistas = nullptr;
  std::set<std::string> claves_seccion;

  std::string todo = latin1(fuente);
  std::istringstream entrada(todo);
  std::string crudo;
  while (std::getline(entrada, crudo)) {
    ++in.linea;
    if (!crudo.empty() && crudo.back() == '\r') crudo.pop_back();
    std::string l = sin_blancos(crudo);
    if (l.empty() || l[0] == '#' || l[0] == ';') continue;
    if (l[0] == '[') {
      if (l.back() != ']') in.error(latin1("falta el corchete de cierre en «") + l + latin1("»."));
      std::string s = minusculas(texto::recortar(std::string_view(l).substr(1, l.size() - 2)));
      if (s == "informe") {
        if (hubo_informe) in.error(latin1("la sección [informe] aparece dos veces."));
        hubo_informe = true;
        sec = Seccion::Informe;
      } else if (s == "columna") {
        d.columnas.emplace_back();
        sec = Seccion::Columna;
      } else if (s == "grupo") {
        d.grupos.emplace_back();
        sec = Seccion::Grupo;
      } else if (s == "total") {
        if (d.total) in.error(latin1("la sección [total] aparece dos veces."));
        d.total = true;
        sec = Seccion::Total;
      } else {
        in.error(latin1("sección [") + s +
                 latin1("] desconocida; se admiten [informe], [columna], [grupo] y [total]."));
      }
      claves_seccion.clear();
      vistas = &claves_seccion;
      continue;
    }
    size_t igual = l.find('=');
    if (igual == std::string::npos) in.error(latin1("se esperaba «clave = valor» y dice «") + l + latin1("»."));
    std::string clave = minusculas(sin_blancos(std::string_view(l).substr(0, igual)));
    std::string valor = sin_blancos(std::string_view(l).substr(igual + 1));
    if (valor.size() >= 2 && valor.front() == '"' && valor.back() == '"') valor = valor.substr(1, valor.size() - 2);
    if (sec == Seccion::Ninguna) in.error(latin1("la clave «") + clave + latin1("» está fuera de toda sección."));
    if (!vistas->insert(clave).second)
      in.error(latin1("la clave «") + clave + latin1("» aparece dos veces en la sección."));

    auto desconocida = [&](const char* seccion) {
      in.error(latin1("clave «") + clave + latin1("» desconocida en la sección [") + seccion + "].");
    };
    switch (sec) {
      case Seccion::Informe:
        if (clave == "titulo") d.titulo = in.plantilla(valor);
        else if (clave == "subtitulo") d.subtitulo = in.plantilla(valor);
        else if (clave == "papel")
          d.papel = in.palabra(valor, std::map<std::string, Papel, std::less<>>{
                                          {"a4", Papel::A4}, {"carta", Papel::Carta}, {"legal", Papel::Legal}});
        else if (clave == "orientacion")
          d.orientacion = in.palabra(valor, std::map<std::string, Orientacion, std::less<>>{
                                                {"vertical", Orientacion::Vertical},
                                                {"horizontal", Orientacion::Horizontal}});
        else if (clave == "letra") d.letra = in.numero(valor, 5, 20);
        else if (clave == "margen") d.margen = in.numero(valor, 0, 50);
        else if (clave == "entidad") d.entidad = in.logico(valor);
        else if (clave == "paginas") d.paginas = in.logico(valor);
        else if (clave == "vacio") d.vacio = valor;
        else desconocida("informe");
        break;
      case Seccion::Columna: {
        Columna& c = d.columnas.back();
        if (clave == "campo") c.campo = valor;
        else if (clave == "titulo") c.titulo = valor;
        else if (clave == "formato") c.formato = in.palabra(valor, formatos());
        else if (clave == "ancho") c.ancho = static_cast<int>(in.numero(valor, 1, 500));
        else if (clave == "alineacion")
          c.alineacion = in.palabra(valor, std::map<std::string, Alineacion, std::less<>>{
                                               {"izquierda", Alineacion::Izquierda},
                                               {"derecha", Alineacion::Derecha},
                                               {"centro", Alineacion::Centro}});
        else if (clave == "total") c.total = in.logico(valor);
        else if (clave == "ajustar") c.ajustar = in.logico(valor);
        else desconocida("columna");
        if (clave == "formato" && !vistas->count("alineacion"))
          c.alineacion = (c.formato == Formato::Importe || c.formato == Formato::Numero) ? Alineacion::Derecha
                                                                                         : Alineacion::Izquierda;
        break;
      }
      case Seccion::Grupo: {
        Grupo& g = d.grupos.back();
        if (clave == "campos") {
          std::string_view resto = valor;
          while (true) {
            size_t coma = resto.find(',');
            std::string_view campo = texto::recortar(resto.substr(0, coma));
            if (campo.empty()) in.error(latin1("la lista de campos del grupo tiene un nombre vacío."));
            g.campos.emplace_back(campo);
            if (coma == std::string_view::npos) break;
            resto.remove_prefix(coma + 1);
          }
        } else if (clave == "encabezado") g.encabezado = in.plantilla(valor);
        else if (clave == "pie") g.pie = in.plantilla(valor);
        else if (clave == "salto") g.salto_pagina = in.logico(valor);
        else desconocida("grupo");
        break;
      }
      case Seccion::Total:
        if (clave == "texto") d.texto_total = in.plantilla(valor);
        else desconocida("total");
        break;
      case Seccion::Ninguna: break;
    }
  }

  // Checks of the whole layout.
  in.linea = 0;
  auto error = [&](const std::string& m) {
    throw ErrorDiseno(latin1("Diseño de informe «") + in.nombre + latin1("»: ") + m);
  };
  if (!hubo_informe) error(latin1("falta la sección [informe]."));
  if (d.columnas.empty()) error(latin1("no tiene ninguna sección [columna]."));
  for (size_t i = 0; i < d.columnas.size(); ++i) {
    const Columna& c = d.columnas[i];
    std::string cual = latin1("la columna ") + std::to_string(i + 1);
    if (texto::en_blanco(c.campo)) error(cual + latin1(" no dice qué campo muestra (clave «campo»)."));
    if (c.total && c.formato != Formato::Importe && c.formato != Formato::Numero)
      error(cual + latin1(" pide total, y sólo se suman columnas de formato importe o numero."));
  }
  for (size_t i = 0; i < d.grupos.size(); ++i)
    if (d.grupos[i].campos.empty())
      error(latin1("el grupo ") + std::to_string(i + 1) + latin1(" no dice sus campos (clave «campos»)."));
  Geometria g = geometria(d);
  if (ancho_columnas(d) > g.columnas)
    error(latin1("las columnas ocupan ") + std::to_string(ancho_columnas(d)) +
          latin1(" caracteres y la página admite ") + std::to_string(g.columnas) + ".");
  if (g.lineas < lineas_cabecera(d) + lineas_pie(d) + 3)
    error(latin1("la página es demasiado pequeña para la letra y los márgenes elegidos."));
  return d;
}

Diseno cargar_diseno(const std::filesystem::path& carpeta, std::string_view nombre) {
  std::filesystem::path archivo = carpeta / (std::string(nombre) + ".informe");
  std::ifstream f(archivo, std::ios::binary);
  if (!f)
    throw ErrorDiseno(latin1("No se encuentra el diseño de informe «") + latin1(plataforma::texto_utf8(archivo)) +
                      latin1("»."));
  std::ostringstream s;
  s << f.rdbuf();
  if (f.bad())
    throw ErrorDiseno(latin1("No se puede leer el diseño de informe «") + latin1(plataforma::texto_utf8(archivo)) +
                      latin1("»."));
  return interpretar_diseno(s.str(), latin1(std::string(nombre)));
}

}  // namespace quelvara::listados
