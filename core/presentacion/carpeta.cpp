/*
 * Locates the dated folder that holds a presentation's files and clears out what an earlier run
 * left in it. A path text yields the base folder, the date is added under it, and the cleaning
 * works on the resulting folder in two passes. The search for the latest presentation goes the
 * other way, reading the dated folders back from disk. No state is kept between calls.
 */
#include "core/presentacion/carpeta.h"
#include "platform/rutas.h"

#include "platform/enlaces.h"
#include "platform/plataforma.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "core/comun/texto.h"
#include "core/datos/esquemas.h"
#include "core/presentacion/escritura.h"
#include "platform/hora.h"

namespace quelvara::presentacion {

namespace fs = std::filesystem;

namespace {

bool es_separador(char c) { return c == '\\' || c == '/'; }

bool empieza_con_disk(const fs::path& entrada) {
  const std::string nombre = plataforma::texto_utf8(entrada.filename());
  return nombre.size() >= 4 && texto::iguales_sin_caso(std::string_view(nombre).substr(0, 4), "DISK");
}

}  // namespace

std::optional<std::string> carpeta_base(std::string_view ruta) {
  size_t inicio = 0;
  // The limit is inclusive because a path ending in a separator leaves an empty last piece
  // starting at size(). For "D:\Quelvara_nordo\bin" the pieces "D:" and "Quelvara_nordo" are
  // tried, and the first 17 characters are returned.
  while (inicio <= ruta.size()) {
    size_t fin = inicio;
    while (fin < ruta.size() && !es_separador(ruta[fin])) ++fin;
    if (texto::iguales_sin_caso(ruta.substr(inicio, fin - inicio), nombre_instalacion))
      return std::string(ruta.substr(0, fin));
    inicio = fin + 1;
  }
  return std::nullopt;
}

std::string unidad(std::string_view base) {
  const bool con_letra = base.size() >= 2 && base[1] == ':' &&
                         ((base[0] >= 'A' && base[0] <= 'Z') || (base[0] >= 'a' && base[0] <= 'z'));
  return std::string(con_letra ? base.substr(0, 2) : base);
}

std::string fecha_carpeta(const std::tm& fecha) {
  char b[40];
  // tm_year counts from 1900 and tm_mon from 0, so 124, 2 and 5 give "20240305".
  std::snprintf(b, sizeof b, "%04d%02d%02d", fecha.tm_year + 1900, fecha.tm_mon + 1, fecha.tm_mday);
  return b;
}

std::string fecha_de_hoy() { return fecha_carpeta(plataforma::hora_local()); }

void limpiar_carpeta_del_dia(const fs::path& carpeta, const std::set<std::string>& conservar) {
  // The entries are listed first: removing while iterating leaves the
  // iteration unspecified.
  std::vector<fs::path> entradas;
  for (const fs::directory_entry& e : fs::directory_iterator(carpeta)) entradas.push_back(e.path());

  for (const fs::path& p : entradas) {
    if (!empieza_con_disk(p)) continue;
    // A DISK folder goes with everything in it, links inside removed as links;
    // a DISK link (or junction) goes itself, whatever it points to.
    const fs::file_status st = fs::symlink_status(p);
    if (plataforma::es_enlace(p) || st.type() == fs::file_type::directory) plataforma::quitar_sin_seguir_enlaces(p);
    else if (st.type() != fs::file_type::regular && st.type() != fs::file_type::not_found) fs::remove(p);
  }

  for (const fs::path& p : entradas) {
    const fs::file_status st = fs::symlink_status(p);
    // The list was taken before the first pass, so entries removed there are still in it.
    if (st.type() == fs::file_type::not_found) continue;
    // Names are matched exactly, letter case included, and only for regular files: a link bearing
    // a kept name is not spared.
    if (st.type() == fs::file_type::regular && conservar.count(plataforma::texto_utf8(p.filename()))) continue;
    if (plataforma::es_enlace(p)) {
      // A link to a folder counts as a folder and stays; a link to a file,
      // or a broken one, is a file entry and goes as a link.
      std::error_code ec;
      if (fs::is_directory(fs::status(p, ec))) continue;
      plataforma::quitar_sin_seguir_enlaces(p);
      continue;
    }
    if (st.type() == fs::file_type::directory) continue;
    plataforma::borrar_archivo(p);
  }
}

fs::path carpeta_del_dia(const fs::path& base, std::string_view fecha) {
  const fs::path dia = base / "present" / std::string(fecha);
  // symlink_status sees the entry itself, so even a broken link at this path counts as existing
  // and nothing is created.
  if (!fs::exists(fs::symlink_status(dia))) plataforma::crear_carpetas(dia);
  return dia;
}

bool es_carpeta_del_dia(std::string_view n) {
  return n.size() == 8 && std::all_of(n.begin(), n.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::optional<fs::path> ultima_presentacion(const fs::path& base) {
  std::error_code ec;
  std::optional<fs::path> r;
  std::string ultima;
  // With `ec` given, a missing base/present yields an empty iteration instead of an exception.
  for (const fs::directory_entry& e : fs::directory_iterator(base / "present", ec)) {
    const std::string nombre = plataforma::texto_utf8(e.path().filename());
    // Names of eight digits sort as text in date order, and the empty initial `ultima` is below
    // them all.
    if (!es_carpeta_del_dia(nombre) || nombre <= ultima || e.symlink_status(ec).type() != fs::file_type::directory)
      continue;
    bool completa = true;
    for (size_t i = 0; i < 3 && completa; ++i)
      completa = fs::symlink_status(e.path() / nombre_archivo(*datos::formularios()[i]), ec).type() ==
                 fs::file_type::regular;
    // An incomplete folder never replaces the result: if 20240305 lacks a file, a complete
    // 20240301 remains the answer.
    if (!completa) continue;
    ultima = nombre;
    r = e.path();
  }
  return r;
}

}  // namespace quelvara::presentacion
