// What the three parts of the batch import share (importacion.cpp: reading
// and the one-at-a-time scan; importacion_formar.cpp: the stored record;
// importacion_paralela.cpp: the scan on several threads). Private to core/carga.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/carga/importacion.h"
#include "core/datos/esquemas.h"
#include "core/tabla/tabla.h"
#include "core/validacion/contexto.h"

namespace quelvara::carga::interna {

// What the scan needs of each form besides its rules: the fields stored in
// upper case (1-based) and where importe is.
struct Forma {
  std::vector<int> mayusculas;
  int importe;  // field number, 0 when the form stores no haircut amount
};
const Forma& forma(datos::Formula f);

// The coefficient of each instrument letter, looked up in the catalogue once per import.
class Coeficientes {
 public:
  explicit Coeficientes(const tabla::Tabla* aforo) : aforo_(aforo) {}
  double de(char letra);

 private:
  const tabla::Tabla* aforo_;
  std::array<std::optional<double>, 256> cache_{};
};

// The stored record formed in place from the record array that was validated
// (its fields at full width, less impafor, Form 9999's description already
// cleaned): the upper-cased fields, impafor blank.
void formar_campos(const Forma& fm, const tabla::Estructura& almacen, std::vector<std::string>& almacenado);
// The same with impafor computed; the coefficient left in `ncoef`.
void formar(const Forma& fm, const tabla::Estructura& almacen, Coeficientes& coef, double& ncoef,
            std::vector<std::string>& almacenado);

// The stored record formed straight from a work-table record's bytes, with
// the same bytes as reading it into an array, cleaning Form 9999's
// description, formar() and appending it, so that the scan's threads store
// records without an array of strings per record. The coefficients are taken
// from the catalogue beforehand: several threads may form records at once.
class Formador {
 public:
  // Throws std::logic_error for layouts that are not a form's work and stored tables.
  Formador(datos::Formula f, const Forma& fm, const tabla::Estructura& trabajo, const tabla::Estructura& almacen,
           Coeficientes& coef);
  // Bytes of a stored record, deletion mark included.
  size_t ancho() const { return ancho_almacen_; }
  // `trabajo`: the work record less its deletion mark; `d`: ancho() bytes.
  void formar(const char* trabajo, char* d) const;

 private:
  // A run of bytes within the stored record, the deletion mark at 0.
  struct Tramo {
    size_t desde = 0, ancho = 0;
  };
  size_t ancho_trabajo_ = 0, ancho_almacen_ = 0;
  bool limpia_ = false, con_aforo_ = false;
  Tramo descripcion_, instrumento_, importe_, aforo_;
  std::vector<Tramo> mayusculas_;
  std::array<double, 256> coeficientes_{};
};

// Every element of the array blank at its field's width.
void en_blanco(const tabla::Estructura& e, std::vector<std::string>& a);

// Asks the memory for a work-table record a few steps ahead of the scan,
// which visits the records in tag order rather than where they lie.
constexpr size_t kRegistrosAnticipados = 8;
void anticipar(const tabla::Tabla& t, uint32_t recno, size_t bytes);

// What both ways of scanning share.
struct Escaneo {
  validacion::Contexto& c;
  const Forma& fm;
  const tabla::Estructura& almacen;
  const tabla::Tabla& trabajo;
  const std::vector<uint32_t>& orden;
  std::optional<tabla::Tabla::Lote>& altas;
  const std::function<bool(uint64_t, uint64_t)>& progreso;
  Coeficientes coef;
  bool con_errores = false;
  bool cancelado = false;

  size_t ancho() const { return static_cast<size_t>(trabajo.estructura().ancho_registro()); }
  // After each record: true when the scan is to stop.
  bool avisar(uint64_t hecho);
  void avisar_final(uint64_t hecho);
};

// One record after the other through the form's validation operation.
void escanear(Escaneo& e);
// The same result with the rules on several threads (importacion_paralela.cpp).
void escanear_en_paralelo(Escaneo& e, unsigned hilos);

}  // namespace quelvara::carga::interna
