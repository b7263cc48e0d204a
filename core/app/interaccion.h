// What the operations of the application object ask of the user. The Qt
// screens implement it; tests use a scripted implementation; the command-line
// tool a non-interactive one. Every text is ISO 8859-1.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>

namespace quelvara {

namespace listados {
struct Plan;
}

enum class Icono { Ninguno, Error, Advertencia, Informacion, Pregunta };
enum class Botones { Aceptar, SiNo, SiNoCancelar };
enum class Respuesta { Aceptar, Si, No, Cancelar };

class Interaccion {
 public:
  virtual ~Interaccion() = default;

  // A modal message box with an OK button.
  virtual void mensaje(std::string_view texto, std::string_view titulo, Icono icono) = 0;
  // A modal question; closing the box without choosing answers Cancelar.
  virtual Respuesta pregunta(std::string_view texto, std::string_view titulo, Botones botones,
                             Respuesta por_defecto) = 0;
  // Open-file dialog: title, file type ("TXT"), label of the file-name box.
  virtual std::optional<std::filesystem::path> abrir_archivo(std::string_view titulo, std::string_view tipo,
                                                             std::string_view etiqueta) = 0;
  // Save-file dialog: prompt, default file name, default extension.
  virtual std::optional<std::filesystem::path> guardar_archivo(std::string_view titulo, std::string_view nombre,
                                                               std::string_view extension) = 0;
  // Folder dialog, opening in `inicial`: the folder chosen, none when cancelled.
  virtual std::optional<std::filesystem::path> elegir_carpeta(std::string_view titulo,
                                                              const std::filesystem::path& inicial) = 0;
  // The transient status text of long operations; an empty text removes it.
  virtual void aviso(std::string_view texto) = 0;
  // Progress of the operation under way; false when the user asked to cancel.
  virtual bool progreso(uint64_t hecho, uint64_t total) = 0;
  // The error list screen over berror, for the form code; returns when closed.
  virtual void lista_errores(std::string_view formula) = 0;
  // The period screen; `blanquear` is the parameter "B". True when accepted.
  virtual bool periodo(bool blanquear) = 0;
  // A message box with an OK button and, below its text, an informative text
  // in smaller type. Where nothing can show it apart, the text alone.
  virtual void mensaje_con_detalle(std::string_view texto, std::string_view detalle, std::string_view titulo,
                                   Icono icono) {
    (void)detalle;
    mensaje(texto, titulo, icono);
  }
  // The preview of a listing, from which the user prints it or saves it;
  // returns when it is closed. `titulo` says what is listed (form,
  // instrument, currency, situation).
  virtual void vista_previa(const listados::Plan& plan, std::string_view titulo) = 0;
};

// The transient status text, removed however the operation ends.
class AvisoTemporal {
 public:
  explicit AvisoTemporal(Interaccion& ui) : ui_(ui) {}
  ~AvisoTemporal() {
    try {
      quitar();
    } catch (...) {
    }
  }
  void mostrar(std::string_view texto) {
    activo_ = true;
    ui_.aviso(texto);
  }
  void quitar() {
    if (activo_) {
      activo_ = false;
      ui_.aviso("");
    }
  }

 private:
  Interaccion& ui_;
  bool activo_ = false;
};

}  // namespace quelvara
