// What the three parts of the batch import share (importacion.cpp: reading
// and the one-at-a-time scan; importacion_formar.cpp: the stored record;
// importacion_paralela.cpp: the scan on several threads). Private to core/carga.
//
// The scans read every work record where it lies in the work table and hand
// the rules views of its fields; the record stored last is held as the bytes
// of its stored form. Nothing is copied into arrays of strings per record.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/carga/importacion.h"
#include "core/datos/esquemas.h"
#include "core/tabla/tabla.h"
#include "core/validacion/contexto.h"
#include "core/validacion/formularios.h"

namespace quelvara::carga::interna {

// What the import stores of each form besides the fields as read: the fields
// stored in upper case (1-based) and where importe is.
struct Forma {
  std::vector<int> mayusculas;
  int importe;  // field number, 0 when the form stores no haircut amount
};
const Forma& forma(datos::Formula f);

// The stored record formed straight from a work-table record's bytes: the
// fields as read, Form 9999's description cleaned (when not blank), the
// fields the form stores in upper case turned so, and impafor computed from
// the catalogue's coefficient of the instrument. The coefficients are taken
// beforehand: several threads may form records at once.
class Formador {
 public:
  // Throws std::logic_error for layouts that are not a form's work and stored tables.
  Formador(datos::Formula f, const tabla::Estructura& trabajo, const tabla::Estructura& almacen,
           const validacion::Busquedas& busquedas);
  // Bytes of a stored record, deletion mark included.
  size_t ancho() const { return ancho_almacen_; }
  // `trabajo`: the work record less its deletion mark; `d`: ancho() bytes,
  // a blank deletion mark first. Leaves the coefficient used in `*ncoef`
  // (when not null and the form stores impafor).
  void formar(const char* trabajo, char* d, valores::Coeficiente* ncoef = nullptr) const;

 private:
  // A run of bytes within the stored record, the deletion mark at 0.
  struct Tramo {
    size_t desde = 0, ancho = 0;
  };
  size_t ancho_trabajo_ = 0, ancho_almacen_ = 0;
  bool limpia_ = false, con_aforo_ = false;
  Tramo descripcion_, instrumento_, importe_, aforo_;
  std::vector<unsigned char> mayusculas_;  // per byte of the record: 1 where it is turned to upper case
  std::vector<Tramo> tramos_mayusculas_;   // the runs that hold such bytes
  std::array<valores::Coeficiente, 256> coeficientes_{};
};

// The scan visits the work records in tag order rather than where they lie:
// each is asked of the memory this many records ahead.
constexpr size_t kRegistrosAnticipados = 8;

// What both ways of scanning share.
struct Escaneo {
  validacion::Contexto& c;
  const tabla::Tabla& trabajo;
  const std::vector<uint32_t>& orden;
  std::optional<tabla::Tabla::Lote>& altas;
  const std::function<bool(uint64_t, uint64_t)>& progreso;
  const Formador& formador;
  const validacion::Disposicion& de_trabajo;  // the fields of a work record
  const validacion::Disposicion& de_almacen;  // the fields of a stored record
  const AlGuardar& al_guardar;                // told of the stored records laid out, when set
  bool con_errores = false;
  bool cancelado = false;

  // The bytes of the work record at scan position i (after its deletion mark).
  const char* registro(size_t i) const { return trabajo.valor(orden[i], 0).data(); }
  // After each record: true when the scan is to stop.
  bool avisar(uint64_t hecho);
  // After `cuantos` more records from `hecho` on, as avisar() after each:
  // how many of them the scan takes (all, or up to the one after which it
  // is to stop).
  uint64_t avisar_tramo(uint64_t hecho, uint64_t cuantos);
  void avisar_final(uint64_t hecho);
  // The context's arrays as the scan leaves them: the record at scan position
  // `ultimo_leido` as read (its description cleaned), and `guardado` (a stored
  // record with its deletion mark) as the previous record.
  void dejar_arreglos(size_t ultimo_leido, const char* guardado);
};

// One record after the other.
void escanear(Escaneo& e);
// The same result with the rules on several threads (importacion_paralela.cpp).
void escanear_en_paralelo(Escaneo& e, unsigned hilos);

}  // namespace quelvara::carga::interna
