#include "apoyo/interaccion_guionada.h"

#include <gtest/gtest.h>

#include "core/comun/texto.h"
#include "core/listados/plan.h"

namespace quelvara::prueba {

using texto::utf8;

void InteraccionGuionada::mensaje(std::string_view t, std::string_view ti, Icono i) {
  eventos.push_back({"mensaje", utf8(t), utf8(ti), i});
}

Respuesta InteraccionGuionada::pregunta(std::string_view t, std::string_view ti, Botones b, Respuesta d) {
  eventos.push_back({"pregunta", utf8(t), utf8(ti), Icono::Pregunta, b, d});
  if (respuestas.empty()) {
    ADD_FAILURE() << "pregunta sin respuesta preparada: " << utf8(t);
    return Respuesta::Cancelar;
  }
  Respuesta r = respuestas.front();
  respuestas.pop_front();
  return r;
}

namespace {

// The next path the test prepared for a dialog, which `evento` records.
std::optional<std::filesystem::path> siguiente(InteraccionGuionada& ui, InteraccionGuionada::Evento evento,
                                               const char* dialogo) {
  ui.eventos.push_back(evento);
  if (ui.rutas.empty()) {
    ADD_FAILURE() << "dialogo de " << dialogo << " sin respuesta preparada: " << evento.titulo;
    return std::nullopt;
  }
  auto r = ui.rutas.front();
  ui.rutas.pop_front();
  return r;
}

}  // namespace

std::optional<std::filesystem::path> InteraccionGuionada::abrir_archivo(std::string_view ti, std::string_view tipo,
                                                                        std::string_view etiqueta) {
  return siguiente(*this, {"abrir", utf8(tipo) + "|" + utf8(etiqueta), utf8(ti)}, "apertura");
}

std::optional<std::filesystem::path> InteraccionGuionada::guardar_archivo(std::string_view ti, std::string_view nombre,
                                                                          std::string_view ext) {
  return siguiente(*this, {"guardar", utf8(nombre) + "." + utf8(ext), utf8(ti)}, "guardado");
}

std::optional<std::filesystem::path> InteraccionGuionada::elegir_carpeta(std::string_view ti,
                                                                         const std::filesystem::path& inicial) {
  return siguiente(*this, {"carpeta", inicial.string(), utf8(ti)}, "carpeta");
}

void InteraccionGuionada::aviso(std::string_view t) { eventos.push_back({"aviso", utf8(t), ""}); }

bool InteraccionGuionada::progreso(uint64_t hecho, uint64_t) {
  ++llamadas_progreso;
  return !(cancelar_en && hecho >= *cancelar_en);
}

void InteraccionGuionada::lista_errores(std::string_view f) {
  eventos.push_back({"errores", utf8(f), ""});
  if (al_lista_errores) al_lista_errores(f);
}

bool InteraccionGuionada::periodo(bool blanquear) {
  eventos.push_back({"periodo", blanquear ? "B" : "", ""});
  if (al_periodo) return al_periodo(blanquear);
  if (periodos.empty()) {
    ADD_FAILURE() << "pantalla de periodo sin respuesta preparada";
    return false;
  }
  bool r = periodos.front();
  periodos.pop_front();
  return r;
}

void InteraccionGuionada::mensaje_con_detalle(std::string_view t, std::string_view d, std::string_view ti, Icono i) {
  Evento e{"mensaje", utf8(t), utf8(ti), i};
  e.detalle = utf8(d);
  eventos.push_back(std::move(e));
}

void InteraccionGuionada::vista_previa(const listados::Plan& plan, std::string_view titulo) {
  Evento e{"vista", utf8(plan.nombre), utf8(titulo)};
  e.registros = plan.registros.size();
  eventos.push_back(e);
  if (al_vista_previa) al_vista_previa(plan);
}

std::vector<std::string> InteraccionGuionada::vistas() const {
  std::vector<std::string> r;
  for (const auto& e : de_tipo("vista")) r.push_back(e.texto + "|" + e.titulo + "|" + std::to_string(e.registros));
  return r;
}

std::vector<InteraccionGuionada::Evento> InteraccionGuionada::de_tipo(const std::string& tipo) const {
  std::vector<Evento> r;
  for (const auto& e : eventos)
    if (e.tipo == tipo) r.push_back(e);
  return r;
}

std::vector<std::string> InteraccionGuionada::mensajes() const {
  std::vector<std::string> r;
  for (const auto& e : eventos)
    if (e.tipo == "mensaje") r.push_back(e.texto);
  return r;
}

std::string mostrados(const std::vector<std::string>& mensajes) {
  if (mensajes.empty()) return "\nmensajes mostrados: ninguno";
  std::string r = "\nmensajes mostrados:";
  for (const std::string& m : mensajes) r += "\n  " + m;
  return r;
}

}  // namespace quelvara::prueba
