// A scripted stand-in for the user: answers come from queues filled by the
// test, and everything shown is recorded in order.
#pragma once

#include <deque>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/app/interaccion.h"

namespace quelvara::prueba {

class InteraccionGuionada : public Interaccion {
 public:
  struct Evento {
    // "mensaje", "pregunta", "abrir", "guardar", "carpeta", "aviso", "errores", "periodo", "vista"
    std::string tipo;
    std::string texto;   // UTF-8, for readable assertions
    std::string titulo;  // UTF-8
    Icono icono = Icono::Ninguno;
    Botones botones = Botones::Aceptar;
    Respuesta por_defecto = Respuesta::Aceptar;
    std::string detalle = {};  // UTF-8: the informative text of a message
    size_t registros = 0;      // "vista": the records the listing holds (texto: its layout)
  };

  std::vector<Evento> eventos;
  std::deque<Respuesta> respuestas;                        // for pregunta()
  std::deque<std::optional<std::filesystem::path>> rutas;  // for abrir_archivo(), guardar_archivo(), elegir_carpeta()
  std::deque<bool> periodos;                               // for periodo() when al_periodo is not set
  std::function<bool(bool blanquear)> al_periodo;
  std::function<void(std::string_view formula)> al_lista_errores;
  // Called with each preview's plan while it is "open".
  std::function<void(const listados::Plan& plan)> al_vista_previa;
  // progreso() answers false (cancel) once hecho reaches this value.
  std::optional<uint64_t> cancelar_en;
  uint64_t llamadas_progreso = 0;

  void mensaje(std::string_view texto, std::string_view titulo, Icono icono) override;
  Respuesta pregunta(std::string_view texto, std::string_view titulo, Botones botones, Respuesta por_defecto) override;
  std::optional<std::filesystem::path> abrir_archivo(std::string_view titulo, std::string_view tipo,
                                                     std::string_view etiqueta) override;
  std::optional<std::filesystem::path> guardar_archivo(std::string_view titulo, std::string_view nombre,
                                                       std::string_view extension) override;
  std::optional<std::filesystem::path> elegir_carpeta(std::string_view titulo,
                                                      const std::filesystem::path& inicial) override;
  void aviso(std::string_view texto) override;
  bool progreso(uint64_t hecho, uint64_t total) override;
  void lista_errores(std::string_view formula) override;
  bool periodo(bool blanquear) override;
  void mensaje_con_detalle(std::string_view texto, std::string_view detalle, std::string_view titulo,
                           Icono icono) override;
  void vista_previa(const listados::Plan& plan, std::string_view titulo) override;

  // The events of one kind, in order.
  std::vector<Evento> de_tipo(const std::string& tipo) const;
  // The previews shown, in order, each as "layout|title|records" (UTF-8).
  std::vector<std::string> vistas() const;
  // The texts of the message boxes, in order (UTF-8).
  std::vector<std::string> mensajes() const;
};

// The messages shown, for an assertion to give the reason an operation
// stopped on (a layout that does not fit, a table that cannot be opened):
// `EXPECT_TRUE(...) << prueba::mostrados(ui.mensajes())`.
std::string mostrados(const std::vector<std::string>& mensajes);

}  // namespace quelvara::prueba
