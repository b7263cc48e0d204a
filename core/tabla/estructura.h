// Layout of a table: its fields and its index tags.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quelvara::tabla {

enum class Tipo : char { Caracter = 'C', Numerico = 'N', Fecha = 'D' };

struct Campo {
  std::string nombre;  // compared without regard to case; written upper case in the file
  Tipo tipo = Tipo::Caracter;
  int ancho = 0;  // D fields are 8 wide
  int decimales = 0;
  bool nulos = false;           // field flag: null values allowed
  bool sin_traduccion = false;  // field flag: no code-page translation (binary)
  bool operator==(const Campo&) const = default;
};

// An index tag: a name (compared without regard to case) and a key expression
// over the fields, e.g. "refer+moneda+situacion", "ALLTRIM(vencto)+refer",
// "archivo+STR(nroreg,8)+STR(nrocampo,3)".
struct Etiqueta {
  std::string nombre;
  std::string expresion;
};

struct Estructura {
  std::vector<Campo> campos;
  std::vector<Etiqueta> etiquetas;

  // Bytes of one record in the file: the deletion mark plus every field.
  int ancho_registro() const;
  // 0-based position of the named field, or -1.
  int posicion(std::string_view nombre) const;
  // Offset of field i within a record, the deletion mark being at offset 0.
  int desplazamiento(int i) const;
};

// Shorthands for writing layouts as tables.
inline Campo C(std::string nombre, int ancho) { return {std::move(nombre), Tipo::Caracter, ancho, 0}; }
inline Campo N(std::string nombre, int ancho, int dec = 0) { return {std::move(nombre), Tipo::Numerico, ancho, dec}; }
inline Campo D(std::string nombre) { return {std::move(nombre), Tipo::Fecha, 8, 0}; }

// The structure comparison of the table check: same number of fields and,
// field by field in order, the same name (any case), type, width, decimals,
// null permission and code-page translation setting.
bool misma_estructura(const std::vector<Campo>& a, const std::vector<Campo>& b);

}  // namespace quelvara::tabla
