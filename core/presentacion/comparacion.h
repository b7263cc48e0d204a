// What changed between two presentations: per form, the records matched by
// the key of the form's tag on reference, currency and situation (Form 2929:
// reference, currency, situation; Form 3055: those and the instrument; Form
// 9999: an item, the records of one reference and currency, with its
// description pieces joined in sequence order). The records of each side are
// sorted by key once and merged, so the work grows as n log n and the memory
// as a few words per record besides the lines themselves.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "core/comun/valores.h"
#include "core/datos/esquemas.h"

namespace quelvara::plataforma {
class Mapa;
}

namespace quelvara::presentacion {

// Lines that cannot be read as a presentation of their form; the message is
// for the user (Spanish, ISO 8859-1).
class LineasInvalidas : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The amount and haircut totals of one instrument and currency.
struct Totales {
  char instrumen;
  char moneda;
  valores::Importe importe_antes, importe_ahora;
  valores::Importe aforo_antes, aforo_ahora;  // zero for Form 9999, which has no haircut
  valores::Importe importe_diferencia() const { return importe_ahora - importe_antes; }
  valores::Importe aforo_diferencia() const { return aforo_ahora - aforo_antes; }
};

struct ComparacionFormulario;
struct CampoCambiado;
struct Diferencia;

// One form's presentation lines, indexed by key: the bytes of a presentation
// file, or the lines the writer formed in memory; each line at the form's
// width, ending in CR LF (LF alone admitted). The bytes are not copied: they
// must outlive the index. `origen` names them in messages ("p3055.txt").
// Throws LineasInvalidas for a line of another width.
class Presentados {
 public:
  Presentados(datos::Formula f, std::string_view lineas, std::string_view origen);

  datos::Formula formula() const { return f_; }
  // Records in key order; for Form 9999, items.
  size_t cantidad() const { return registros_.size(); }
  // The key as the tag forms it: "000123P1H".
  std::string clave(size_t i) const;
  // Field `campo` (0-based position in the presentation layout) of record i;
  // for the description of Form 9999, the item's pieces joined, each at its
  // full width.
  std::string valor(size_t i, int campo) const;
  // The same by the field's name ("IMPORTE"); empty for a field the form lacks.
  std::string valor(size_t i, std::string_view campo) const;

 private:
  friend ComparacionFormulario comparar(const Presentados& anterior, const Presentados& actual);
  friend std::vector<CampoCambiado> campos_cambiados(const Presentados& anterior, const Presentados& actual,
                                                     const Diferencia& d);
  // The sort key packed in two numbers in byte order: the tag's fields (for
  // Form 9999 followed by the sequence), then the line's number, so that
  // equal keys keep the order of the lines.
  struct Registro {
    uint64_t alto;
    uint32_t bajo;
    uint32_t n;
    friend bool operator<(const Registro& a, const Registro& b) {
      if (a.alto != b.alto) return a.alto < b.alto;
      if (a.bajo != b.bajo) return a.bajo < b.bajo;
      return a.n < b.n;
    }
  };
  struct Item {  // Form 9999: pieces [desde, desde + piezas) of piezas_
    uint32_t desde;
    uint32_t piezas;
  };
  std::string_view linea(const Registro& r) const { return texto_.substr(inicios_[r.n], ancho_); }
  // -1, 0 or 1 as the matching keys of records a and b compare.
  int comparar_claves(const Registro& a, const Registro& b) const;

  datos::Formula f_;
  std::string_view texto_;
  size_t ancho_;
  size_t largo_clave_;               // bytes of the matching key
  size_t largo_orden_;               // bytes of the sort key
  std::vector<uint64_t> inicios_;    // offset of every line
  std::vector<Registro> registros_;  // key order; for Form 9999 the first piece of each item
  std::vector<Registro> piezas_;     // Form 9999: every line, in key and sequence order
  std::vector<Item> items_;          // Form 9999: parallel to registros_
  std::vector<Totales> totales_;     // by instrument, then currency
};

enum class Novedad { Alta, Baja, Cambio };

// One record added, withdrawn or changed: its positions in the earlier and
// the current lines (kNinguno on the side where it is missing).
struct Diferencia {
  static constexpr uint32_t kNinguno = UINT32_MAX;
  Novedad novedad;
  uint32_t anterior;
  uint32_t actual;
};

struct ComparacionFormulario {
  datos::Formula formula;
  uint64_t altas = 0, bajas = 0, cambios = 0;
  std::vector<Totales> totales;         // by instrument, then currency
  std::vector<Diferencia> diferencias;  // in key order
  bool sin_diferencias() const { return diferencias.empty(); }
};

// The earlier and the current lines of one form compared. The stamp of the
// presentation (entity, period, version) is not part of a record: a new
// period alone changes no record. Records of equal key are paired in their
// order in the lines.
ComparacionFormulario comparar(const Presentados& anterior, const Presentados& actual);

// A field of a changed record: its name in the layout and both values as
// mostrar() shows them.
struct CampoCambiado {
  std::string_view nombre;
  std::string antes, ahora;
};
std::vector<CampoCambiado> campos_cambiados(const Presentados& anterior, const Presentados& actual,
                                            const Diferencia& d);

// The fields that detail an added or withdrawn record besides its key: the
// CUIT, the name and the amount (Form 9999: the amount and the description).
const std::vector<std::string_view>& campos_de_detalle(datos::Formula f);

// One field of a difference: the record (the lines of its side, the current
// ones but for a withdrawn record, and its position there, which tell its
// key), the field's name in the layout in upper case, and both values as
// mostrar() shows them, empty on the side where the record is missing, and
// as stored (for a spreadsheet's numbers and dates).
struct CampoDeDiferencia {
  Novedad novedad;
  const Presentados* lado;
  uint32_t registro;
  std::string campo;
  std::string antes, ahora;
  std::string guardado_antes, guardado_ahora;
};
// Every difference of a form's comparison field by field, in key order: a
// changed record gives one per changed field, an added or withdrawn one one
// per field of campos_de_detalle.
void por_campo(const Presentados& anterior, const Presentados& actual, const ComparacionFormulario& c,
               const std::function<void(CampoDeDiferencia&&)>& hacer);

// A presentation file that is missing or cannot be read. The message is for
// the user (Spanish, ISO 8859-1) and names the file.
class ArchivoIlegible : public std::runtime_error {
 public:
  explicit ArchivoIlegible(std::filesystem::path archivo);
  std::filesystem::path archivo;
};

// The three forms of one presentation (2929, 3055, 9999), each indexed: the
// files of a presentation folder, mapped, or the lines the writer forms in
// memory. The index points into those bytes, so it is neither copied nor
// moved. The forms are read (or formed) and indexed at once, on up to three
// threads; when several fail, the first form's failure is the one thrown.
class Presentacion {
 public:
  // p2929.txt, p3055.txt and p9999.txt of the folder. Throws ArchivoIlegible
  // or LineasInvalidas.
  explicit Presentacion(const std::filesystem::path& carpeta);
  // The lines of each form as `formar` gives them (presentacion::formar_lineas),
  // called from several threads at once. Throws LineasInvalidas, or what
  // `formar` throws.
  explicit Presentacion(const std::function<std::string(const datos::Formulario&)>& formar);
  ~Presentacion();
  Presentacion(const Presentacion&) = delete;
  Presentacion& operator=(const Presentacion&) = delete;

  // Form k of the three (0: 2929).
  const Presentados& formulario(size_t k) const { return *formularios_[k]; }

 private:
  std::array<std::unique_ptr<plataforma::Mapa>, 3> mapas_;
  std::array<std::string, 3> lineas_;
  std::array<std::unique_ptr<Presentados>, 3> formularios_;
};

// The three forms of two presentations compared, at once on several threads
// where the process has them; in form order.
std::array<ComparacionFormulario, 3> comparar(const Presentacion& anterior, const Presentacion& actual);

// What a field holds, by its name: an amount, a date (YYYYMMDD) or a text.
enum class Forma { Texto, Importe, Fecha };
Forma forma(std::string_view campo);

// A field's value as the listings show it: amounts 1.234,56, dates
// dd/mm/yyyy (when they are 8 digits), other texts without trailing blanks.
std::string mostrar(std::string_view campo, std::string_view valor);

}  // namespace quelvara::presentacion
