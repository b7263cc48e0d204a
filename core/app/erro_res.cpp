#include "core/app/erro_res.h"

#include <cerrno>
#include <typeinfo>
#if defined(__GNUG__)
#include <cxxabi.h>
#include <cstdlib>
#endif
#include <filesystem>
#include <new>
#include <system_error>
#include <vector>

#include "core/app/pramel.h"
#include "core/comun/texto.h"
#include "core/datos/esquemas.h"
#include "core/tabla/tabla.h"
#include "platform/plataforma.h"

namespace quelvara {

namespace {

std::string numero_texto(int n) { return std::to_string(n); }

// The pass phrase must never reach the log, whatever a message carries.
std::string sin_frase(std::string s, std::string_view frase) {
  if (frase.empty()) return s;
  for (size_t p = s.find(frase); p != std::string::npos; p = s.find(frase, p + 8))
    s.replace(p, frase.size(), "********");
  return s;
}

// The C++ type of the exception, as the nearest thing to the failing line.
std::string nombre_tipo(const std::type_info& t) {
#if defined(__GNUG__)
  int estado = 0;
  char* n = abi::__cxa_demangle(t.name(), nullptr, nullptr, &estado);
  if (estado == 0 && n) {
    std::string r(n);
    std::free(n);
    return r;
  }
  std::free(n);
#endif
  return t.name();
}

}  // namespace

datos_error describir_error(std::exception_ptr e, std::string_view programa) {
  datos_error d;
  d.programa = std::string(programa);
  try {
    if (e) std::rethrow_exception(e);
    d.numero = 99;
    d.mensaje = "Error desconocido";
  } catch (const tabla::ErrorTabla& x) {
    d.numero = x.sin_espacio() ? error_sin_espacio : 1;
    d.mensaje = x.what();
    d.linea = nombre_tipo(typeid(x));
  } catch (const std::system_error& x) {
    d.numero = plataforma::es_sin_espacio(x.code()) ? error_sin_espacio : 2;
    d.mensaje = texto::latin1(x.what());
    d.linea = nombre_tipo(typeid(x));
  } catch (const std::bad_alloc&) {
    d.numero = 3;
    d.mensaje = "Memoria insuficiente";
  } catch (const std::exception& x) {
    d.numero = 9;
    d.mensaje = texto::latin1(x.what());
    d.linea = nombre_tipo(typeid(x));
  } catch (...) {
    d.numero = 99;
    d.mensaje = "Error desconocido";
  }
  return d;
}

std::string mensaje_error(int numero) {
  static const std::string sin_espacio = texto::latin1("¡ No hay espacio suficiente para guardar ese archivo !");
  static const std::string general = texto::latin1("¡ Error en el Sistema !");
  return numero == error_sin_espacio ? sin_espacio : general;
}

void registrar_error(pramel& oapp, const datos_error& d, std::optional<std::time_t> cuando) {
  std::time_t t = cuando ? *cuando : std::time(nullptr);
  const std::tm tm = plataforma::hora_local(t);
  char fecha[16], hora[16];
  std::strftime(fecha, sizeof fecha, "%Y%m%d", &tm);
  std::strftime(hora, sizeof hora, "%H:%M:%S", &tm);

  if (!oapp.errores) {
    const auto archivo = oapp.datos() / "errores.dbf";
    oapp.errores = std::filesystem::exists(archivo) ? tabla::Tabla::abrir(archivo)
                                                    : tabla::Tabla::crear(archivo, datos::esquema_errores());
  }
  const auto& campos = oapp.errores->estructura().campos;
  auto ancho = [&](const char* nombre) {
    int i = oapp.errores->estructura().posicion(nombre);
    return i < 0 ? size_t{0} : static_cast<size_t>(campos[i].ancho);
  };
  const std::string& frase = oapp.clavecifrado;
  std::vector<std::string> fila = {
      numero_texto(d.numero),
      texto::ajustar(sin_frase(d.mensaje, frase), ancho("e_msg")),
      texto::ajustar(sin_frase(d.linea, frase), ancho("e_linea")),
      numero_texto(d.linno),
      texto::ajustar(sin_frase(d.programa, frase), ancho("e_pgm")),
      fecha,
      hora,
  };
  try {
    oapp.errores->agregar(fila);
  } catch (...) {
    oapp.errores.reset();
    throw;
  }
  // The handler leaves errores closed.
  oapp.errores->cerrar();
  oapp.errores.reset();
}

int ERRO_RES(pramel& oapp, const datos_error& d) {
  try {
    registrar_error(oapp, d);
  } catch (...) {
    // The log could not be written (no data folder, disk full): the user is
    // told all the same and the application ends.
  }
  oapp.ui.mensaje(mensaje_error(d.numero), "Error", Icono::Error);
  return d.numero;
}

}  // namespace quelvara
