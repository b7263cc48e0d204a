#include "core/presentacion/carpeta.h"

#include "platform/plataforma.h"

#include <cstdio>
#include <vector>

namespace quelvara::presentacion {

namespace fs = std::filesystem;

namespace {

bool es_separador(char c) { return c == '\\' || c == '/'; }

char mayuscula_ascii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

bool iguales_sin_caso(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (mayuscula_ascii(a[i]) != mayuscula_ascii(b[i])) return false;
  return true;
}

bool empieza_con_disk(const fs::path& entrada) {
  const std::string nombre = entrada.filename().string();
  return nombre.size() >= 4 && iguales_sin_caso(std::string_view(nombre).substr(0, 4), "DISK");
}

}  // namespace

std::optional<std::string> carpeta_base(std::string_view ruta) {
  size_t inicio = 0;
  while (inicio <= ruta.size()) {
    size_t fin = inicio;
    while (fin < ruta.size() && !es_separador(ruta[fin])) ++fin;
    if (iguales_sin_caso(ruta.substr(inicio, fin - inicio), nombre_instalacion)) return std::string(ruta.substr(0, fin));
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
  std::snprintf(b, sizeof b, "%04d%02d%02d", fecha.tm_year + 1900, fecha.tm_mon + 1, fecha.tm_mday);
  return b;
}

std::string fecha_de_hoy() {
  const std::time_t ahora = std::time(nullptr);
  return fecha_carpeta(plataforma::hora_local(ahora));
}

void limpiar_carpeta_del_dia(const fs::path& carpeta) {
  // The entries are listed first: removing while iterating leaves the
  // iteration unspecified.
  std::vector<fs::path> entradas;
  for (const fs::directory_entry& e : fs::directory_iterator(carpeta)) entradas.push_back(e.path());

  for (const fs::path& p : entradas) {
    if (!empieza_con_disk(p)) continue;
    const fs::file_status st = fs::symlink_status(p);
    if (st.type() == fs::file_type::directory)
      fs::remove_all(p);  // removes links inside as links, never their targets
    else if (st.type() != fs::file_type::regular && st.type() != fs::file_type::not_found)
      fs::remove(p);  // a link (or junction) goes itself, whatever it points to
  }

  for (const fs::path& p : entradas) {
    const fs::file_status st = fs::symlink_status(p);
    if (st.type() == fs::file_type::not_found || st.type() == fs::file_type::directory) continue;
    if (st.type() != fs::file_type::regular) {
      // A link to a folder counts as a folder and stays; a link to a file,
      // or a broken one, is a file entry and goes as a link.
      std::error_code ec;
      if (fs::is_directory(fs::status(p, ec))) continue;
    }
    fs::remove(p);
  }
}

fs::path preparar_carpeta_del_dia(const fs::path& base, std::string_view fecha) {
  const fs::path dia = base / "present" / std::string(fecha);
  if (fs::exists(fs::symlink_status(dia)))
    limpiar_carpeta_del_dia(dia);
  else
    fs::create_directories(dia);
  return dia;
}

}  // namespace quelvara::presentacion
