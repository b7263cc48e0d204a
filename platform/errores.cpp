#include "platform/errores.h"
#include "platform/rutas.h"

#include <cerrno>
#include <filesystem>
#include <string_view>

#include "core/comun/texto.h"

namespace quelvara::plataforma {

namespace {

struct Traduccion {
  std::errc codigo;
  const char* texto;  // UTF-8 literal
};

// The errors a desktop user can meet while the program reads and writes files.
constexpr Traduccion kTextos[] = {
    {std::errc::no_space_on_device, "No hay espacio suficiente en el disco"},
    {std::errc::permission_denied, "Permiso denegado"},
    {std::errc::operation_not_permitted, "Operación no permitida"},
    {std::errc::no_such_file_or_directory, "No existe el archivo o la carpeta"},
    {std::errc::not_a_directory, "Una parte de la ruta no es una carpeta"},
    {std::errc::is_a_directory, "Es una carpeta, no un archivo"},
    {std::errc::read_only_file_system, "El disco es de solo lectura"},
    {std::errc::file_exists, "El archivo ya existe"},
    {std::errc::io_error, "Error de lectura o escritura en el disco"},
    {std::errc::too_many_files_open, "Hay demasiados archivos abiertos"},
    {std::errc::too_many_files_open_in_system, "Hay demasiados archivos abiertos en el sistema"},
    {std::errc::filename_too_long, "El nombre del archivo es demasiado largo"},
    {std::errc::device_or_resource_busy, "El archivo o el dispositivo está en uso"},
    {std::errc::not_enough_memory, "Memoria insuficiente"},
    {std::errc::file_too_large, "El archivo es demasiado grande"},
    {std::errc::too_many_symbolic_link_levels, "Hay demasiados enlaces en la ruta"},
    {std::errc::cross_device_link, "No se puede mover un archivo a otro disco"},
    {std::errc::directory_not_empty, "La carpeta no está vacía"},
    {std::errc::invalid_argument, "Argumento inválido"},
    {std::errc::no_such_device, "No existe la unidad o la carpeta"},
    {std::errc::text_file_busy, "El archivo está en uso por otro programa"},
    {std::errc::interrupted, "La operación fue interrumpida"},
};

}  // namespace

std::string texto_error(const std::error_code& del_sistema) {
  const std::error_code ec = error_generico(del_sistema);
#ifdef EDQUOT
  if (ec == std::error_code(EDQUOT, std::generic_category()) || ec == std::error_code(EDQUOT, std::system_category()))
    return texto::latin1("Se superó la cuota de disco del usuario");
#endif
  for (const auto& t : kTextos)
    if (ec == t.codigo) return texto::latin1(t.texto);
  return texto::latin1("Error del sistema operativo número ") + std::to_string(ec.value());
}

std::string describir(const std::system_error& e) {
  std::string texto = texto_error(e.code());
  std::string archivo;
  if (const auto* f = dynamic_cast<const std::filesystem::filesystem_error*>(&e)) {
    archivo = texto_utf8(f->path1());
  } else {
    // Our platform layer says "<operation> <file>"; the system's own English
    // text after it is left out.
    std::string_view w = e.what();
    const std::string sufijo = ": " + e.code().message();
    if (w.size() >= sufijo.size() && w.substr(w.size() - sufijo.size()) == sufijo) w.remove_suffix(sufijo.size());
    if (const size_t k = w.find(' '); k != std::string_view::npos) archivo = std::string(w.substr(k + 1));
  }
  if (!archivo.empty()) texto += ": " + texto::latin1(archivo);
  return texto;
}

}  // namespace quelvara::plataforma
