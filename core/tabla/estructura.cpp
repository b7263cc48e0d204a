#include "core/tabla/estructura.h"

#include "core/comun/texto.h"

namespace quelvara::tabla {

namespace {
bool mismo_nombre(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (texto::mayuscula(a[i]) != texto::mayuscula(b[i])) return false;
  return true;
}
}  // namespace

int Estructura::ancho_registro() const {
  int n = 1;
  for (const auto& c : campos) n += c.ancho;
  return n;
}

int Estructura::posicion(std::string_view nombre) const {
  for (size_t i = 0; i < campos.size(); ++i)
    if (mismo_nombre(campos[i].nombre, nombre)) return static_cast<int>(i);
  return -1;
}

int Estructura::desplazamiento(int i) const {
  int d = 1;
  for (int k = 0; k < i && k < static_cast<int>(campos.size()); ++k) d += campos[k].ancho;
  return d;
}

bool misma_estructura(const std::vector<Campo>& a, const std::vector<Campo>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    const Campo& x = a[i];
    const Campo& y = b[i];
    if (!mismo_nombre(x.nombre, y.nombre) || x.tipo != y.tipo || x.ancho != y.ancho || x.decimales != y.decimales ||
        x.nulos != y.nulos || x.sin_traduccion != y.sin_traduccion)
      return false;
  }
  return true;
}

}  // namespace quelvara::tabla
