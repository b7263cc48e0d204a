#include "core/app/configuracion.h"
#include "platform/rutas.h"

#include "core/comun/texto.h"
#include "platform/propietario.h"

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <system_error>

namespace quelvara {

namespace {

constexpr std::string_view clave_linea = "clavecifrado";
constexpr std::uintmax_t tamanio_maximo = 64 * 1024;  // a settings file, not data

std::string_view sin_espacios(std::string_view s) {
  const auto es_espacio = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
  while (!s.empty() && es_espacio(s.front())) s.remove_prefix(1);
  while (!s.empty() && es_espacio(s.back())) s.remove_suffix(1);
  return s;
}

std::optional<std::string> leer_archivo(const std::filesystem::path& archivo, std::string& problema) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(archivo, ec)) return std::nullopt;
  const auto tamanio = std::filesystem::file_size(archivo, ec);
  if (ec || tamanio > tamanio_maximo) return std::nullopt;
  const std::string nombre = texto::latin1(plataforma::texto_utf8(archivo));
  if (!plataforma::solo_del_propietario(archivo)) {
    problema = "El archivo " + nombre +
               texto::latin1(std::string(" debe ser legible solo por su dueño (") + plataforma::acceso_exigido() +
                             ").");
    return std::nullopt;
  }
  if (!plataforma::del_usuario_actual(archivo)) {
    problema = "El archivo " + nombre + texto::latin1(" debe pertenecer al usuario que ejecuta la aplicación.");
    return std::nullopt;
  }
  std::ifstream f(archivo, std::ios::binary);
  if (!f) return std::nullopt;
  std::string contenido((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  if (f.bad()) return std::nullopt;
  return contenido;
}

}  // namespace

bool clavecifrado_valida(std::string_view valor) {
  if (valor.size() != 8) return false;
  for (char c : valor)
    if (c < 'a' || c > 'z') return false;
  return true;
}

std::optional<std::string> leer_clavecifrado(const std::filesystem::path& carpeta_instalacion, std::string* problema) {
  std::string motivo;
  if (!problema) problema = &motivo;
  problema->clear();

  // A variable set to a wrong value is refused, not replaced by the file.
  if (const char* env = std::getenv(variable_clavecifrado); env && *env) {
    if (!clavecifrado_valida(env)) return std::nullopt;
    return std::string(env);
  }

  auto contenido = leer_archivo(carpeta_instalacion / archivo_configuracion, *problema);
  if (!contenido) return std::nullopt;
  // Lines "name=value", blanks around either allowed; blank lines, lines
  // beginning with '#' and other names are ignored.
  std::optional<std::string> valor;
  std::string_view resto = *contenido;
  while (!resto.empty()) {
    const size_t fin = resto.find('\n');
    std::string_view linea = sin_espacios(resto.substr(0, fin));
    resto = fin == std::string_view::npos ? std::string_view{} : resto.substr(fin + 1);
    if (linea.empty() || linea.front() == '#') continue;
    const size_t igual = linea.find('=');
    if (igual == std::string_view::npos || sin_espacios(linea.substr(0, igual)) != clave_linea) continue;
    if (valor) return std::nullopt;  // two lines: which one is meant is unknown
    valor = std::string(sin_espacios(linea.substr(igual + 1)));
  }
  if (!valor || !clavecifrado_valida(*valor)) return std::nullopt;
  return valor;
}

}  // namespace quelvara
