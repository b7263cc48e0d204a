#include "core/tabla/dbf.h"

#include <cstring>
#include <ctime>

#include "core/comun/texto.h"
#include "core/tabla/tabla.h"
#include "platform/hora.h"
#include "platform/plataforma.h"

namespace quelvara::tabla::dbf {

namespace {

void poner16(std::string& s, size_t pos, uint32_t v) {
  s[pos] = static_cast<char>(v & 0xFF);
  s[pos + 1] = static_cast<char>((v >> 8) & 0xFF);
}
void poner32(std::string& s, size_t pos, uint32_t v) {
  for (int i = 0; i < 4; ++i) s[pos + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}
uint32_t leer16(const unsigned char* p) { return p[0] | (p[1] << 8); }
uint32_t leer32(const unsigned char* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}

bool letra(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool nombre_valido(std::string_view n) {
  if (n.empty() || n.size() > 10 || !letra(n[0])) return false;
  for (char c : n)
    if (!letra(c) && !(c >= '0' && c <= '9') && c != '_') return false;
  return true;
}

std::string problema_campo(const Campo& c) {
  if (!nombre_valido(c.nombre)) return "nombre de campo no admitido";
  switch (c.tipo) {
    case Tipo::Caracter:
      if (c.ancho < 1 || c.ancho > 254 || c.decimales != 0) return "ancho de campo C fuera de 1 a 254";
      break;
    case Tipo::Numerico:
      if (c.ancho < 1 || c.ancho > 20 || c.decimales < 0 || (c.decimales > 0 && c.decimales >= c.ancho - 1))
        return "ancho o decimales de campo N no admitidos";
      break;
    case Tipo::Fecha:
      if (c.ancho != 8 || c.decimales != 0) return "campo D de ancho distinto de 8";
      break;
    default: return "tipo de campo no admitido";
  }
  return {};
}

[[noreturn]] void daniada(const std::string& nombre, const std::string& por_que) {
  throw TablaDaniada(texto::latin1("La tabla ") + nombre + texto::latin1(" está dañada: ") + por_que + ".");
}

}  // namespace

void validar_campos(const std::vector<Campo>& campos) {
  if (campos.empty()) throw ErrorTabla("Estructura de tabla sin campos.");
  if (campos.size() > 255) throw ErrorTabla("Estructura de tabla con demasiados campos.");
  for (const auto& c : campos) {
    std::string p = problema_campo(c);
    if (!p.empty()) throw ErrorTabla("Estructura de tabla no admitida (" + c.nombre + "): " + p + ".");
  }
}

std::string fecha_y_cantidad(uint32_t registros) {
  std::tm t = plataforma::hora_local(std::time(nullptr));
  if (t.tm_mday == 0) t.tm_mday = 1;
  std::string s(7, '\0');
  s[0] = static_cast<char>(t.tm_year);  // years since 1900
  s[1] = static_cast<char>(t.tm_mon + 1);
  s[2] = static_cast<char>(t.tm_mday);
  poner32(s, 3, registros);
  return s;
}

std::string cabecera(const std::vector<Campo>& campos, uint32_t registros) {
  validar_campos(campos);
  const uint32_t largo = 32 + 32 * static_cast<uint32_t>(campos.size()) + 1 + kBacklink;
  uint32_t registro = 1;
  for (const auto& c : campos) registro += static_cast<uint32_t>(c.ancho);
  std::string s(largo, '\0');
  s[0] = static_cast<char>(kVersion);
  s.replace(1, 7, fecha_y_cantidad(registros));
  poner16(s, 8, largo);
  poner16(s, 10, registro);
  s[28] = 0;  // table flags: no structural index, no memo, not a database container
  s[29] = static_cast<char>(kCodigoPagina);
  uint32_t despl = 1;
  for (size_t i = 0; i < campos.size(); ++i) {
    const Campo& c = campos[i];
    size_t p = 32 + 32 * i;
    std::string nombre = texto::mayusculas(c.nombre);
    std::memcpy(&s[p], nombre.data(), nombre.size());
    s[p + 11] = static_cast<char>(c.tipo);
    poner32(s, p + 12, despl);
    s[p + 16] = static_cast<char>(c.ancho);
    s[p + 17] = static_cast<char>(c.decimales);
    s[p + 18] = static_cast<char>((c.nulos ? 0x02 : 0) | (c.sin_traduccion ? 0x04 : 0));
    despl += static_cast<uint32_t>(c.ancho);
  }
  s[32 + 32 * campos.size()] = 0x0D;
  return s;
}

Cabecera leer(const char* datos, uint64_t tamanio, const std::string& nombre) {
  const auto* u = reinterpret_cast<const unsigned char*>(datos);
  if (tamanio < 32 + 32 + 1) daniada(nombre, "archivo truncado");
  if (u[0] != kVersion && u[0] != 0x03) daniada(nombre, "tipo de archivo desconocido");
  Cabecera c;
  c.registros = leer32(u + 4);
  c.largo_cabecera = leer16(u + 8);
  c.largo_registro = leer16(u + 10);
  if (c.largo_cabecera > tamanio) daniada(nombre, "archivo truncado");
  if (c.largo_cabecera < 32 + 32 + 1) daniada(nombre, "cabecera ilegible");
  // Table flags: a structural index, memo fields or a database container
  // would each need files and rules this engine does not have.
  if (u[28] != 0) daniada(nombre, "banderas de tabla no admitidas");

  size_t p = 32;
  uint32_t despl = 1;
  while (true) {
    if (p >= c.largo_cabecera) daniada(nombre, "cabecera sin fin de campos");
    if (u[p] == 0x0D) break;
    if (p + 32 > c.largo_cabecera) daniada(nombre, "cabecera sin fin de campos");
    const char* d = datos + p;
    size_t largo_nombre = 0;
    while (largo_nombre < 11 && d[largo_nombre] != '\0') ++largo_nombre;
    if (largo_nombre > 10) daniada(nombre, "nombre de campo ilegible");
    for (size_t k = largo_nombre; k < 11; ++k)
      if (d[k] != '\0') daniada(nombre, "nombre de campo ilegible");
    Campo f;
    f.nombre.assign(d, largo_nombre);
    for (char& ch : f.nombre)
      if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
    char tipo = d[11];
    if (tipo != 'C' && tipo != 'N' && tipo != 'D') daniada(nombre, "tipo de campo no admitido");
    f.tipo = static_cast<Tipo>(tipo);
    f.ancho = u[p + 16];
    f.decimales = u[p + 17];
    unsigned char banderas = u[p + 18];
    if (banderas & ~0x06u) daniada(nombre, "atributos de campo no admitidos");
    f.nulos = (banderas & 0x02) != 0;
    f.sin_traduccion = (banderas & 0x04) != 0;
    std::string prob = problema_campo(f);
    if (!prob.empty()) daniada(nombre, prob);
    if (u[0] == kVersion && leer32(u + p + 12) != despl) daniada(nombre, "posiciones de campo incoherentes");
    despl += static_cast<uint32_t>(f.ancho);
    c.campos.push_back(std::move(f));
    p += 32;
  }
  if (c.campos.empty()) daniada(nombre, "tabla sin campos");
  // The header ends right after the terminator (and the backlink area).
  const size_t largo = p + 1 + (u[0] == kVersion ? kBacklink : 0);
  if (largo > c.largo_cabecera) daniada(nombre, "cabecera incompleta");
  if (largo != c.largo_cabecera) daniada(nombre, "largo de cabecera incoherente con los campos");
  if (despl != c.largo_registro) daniada(nombre, "largo de registro incoherente");
  const uint64_t necesario = c.largo_cabecera + static_cast<uint64_t>(c.registros) * c.largo_registro;
  if (necesario > tamanio) daniada(nombre, "archivo truncado");
  return c;
}

}  // namespace quelvara::tabla::dbf
