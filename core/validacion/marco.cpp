#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "core/comun/texto.h"
#include "core/datos/catalogos.h"
#include "core/validacion/campos.h"
#include "core/validacion/reglas.h"

namespace quelvara::validacion {

Busquedas::Busquedas(const Catalogos& k) : aforo_(k.aforo) {
  if (k.provincias) {
    const tabla::Tabla& t = *k.provincias;
    const int campo = t.estructura().posicion("codprov");
    for (uint32_t n : t.recorrido()) {
      const std::string_view v = t.valor(n, campo);
      if (v.size() == 2 && datos::provincia_valida(t, v)) provincias_[clave(v[0], v[1])] = true;
    }
  }
  if (k.aforo)
    for (int c = 0; c < 256; ++c)
      coeficientes_[static_cast<size_t>(c)] =
          datos::coeficiente_aforo(*k.aforo, texto::mayusculas(std::string(1, static_cast<char>(c))));
}

std::optional<valores::Coeficiente> Busquedas::coeficiente(std::string_view instrumento) const {
  if (instrumento.size() == 1) return coeficientes_[static_cast<unsigned char>(instrumento[0])];
  if (!aforo_) return std::nullopt;
  return datos::coeficiente_aforo(*aforo_, texto::mayusculas(instrumento));
}

namespace {

// Exact comparison of short texts, without a library call per field: eight
// bytes at a time (the last eight overlapping the ones before), or two
// overlapping fours, or byte by byte below four.
inline uint64_t ocho(const char* p) {
  uint64_t v;
  std::memcpy(&v, p, 8);
  return v;
}
inline uint32_t cuatro(const char* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}
inline bool mismo(std::string_view a, std::string_view b) {
  const size_t n = a.size();
  if (n != b.size()) return false;
  const char *p = a.data(), *q = b.data();
  if (n >= 8) {
    for (size_t i = 0; i + 8 < n; i += 8)
      if (ocho(p + i) != ocho(q + i)) return false;
    return ocho(p + n - 8) == ocho(q + n - 8);
  }
  if (n >= 4) return cuatro(p) == cuatro(q) && cuatro(p + n - 4) == cuatro(q + n - 4);
  for (size_t i = 0; i < n; ++i)
    if (p[i] != q[i]) return false;
  return true;
}


inline bool una_de(char c, std::string_view letras) {
  for (char l : letras)
    if (l == c) return true;
  return false;
}

// The instrument of the record: its one character, or 0 when the field is not one character wide.
inline char instrumento(const Reglamento& rg, const Caso& c) {
  const std::string_view ins = c.campo(rg.campo_instrumento);
  return ins.size() == 1 ? ins[0] : '\0';
}

inline bool aplica(const Aplica& a, bool hay_instrumento, char ins) {
  if (a.letras.empty()) return true;
  const bool esta = hay_instrumento && una_de(ins, a.letras);
  return esta != a.excepto;
}

// The test of a Directa row on its field (the rows' functions of these
// tests call it too).
inline bool directa(Reglamento::Directa d, std::string_view v, std::string_view arg) {
  using D = Reglamento::Directa;
  switch (d) {
    case D::Blanco: return texto::en_blanco(v);
    case D::NoBlanco: return !texto::en_blanco(v);
    case D::NoNumerico: return !valida_numero(v);
    case D::Cero: return valor_cero(v);
    case D::Distinto: return !mismo(v, arg);
    case D::Igual: return mismo(v, arg);
    case D::NingunoDe: return v.size() != 1 || !una_de(v[0], arg);
    case D::FechaErronea: return !fecha_valida(v);
    case D::Otra: break;
  }
  return false;
}

// Which of the frame's own tests a row's function is.
Reglamento::Directa directa_de(Prueba p) {
  using D = Reglamento::Directa;
  static const std::pair<Prueba, D> tabla[] = {
      {prueba::blanco, D::Blanco},          {prueba::no_blanco, D::NoBlanco},
      {prueba::no_numerico, D::NoNumerico}, {prueba::cero, D::Cero},
      {prueba::distinto, D::Distinto},      {prueba::igual, D::Igual},
      {prueba::ninguno_de, D::NingunoDe},   {prueba::fecha_erronea, D::FechaErronea},
  };
  for (const auto& [f, d] : tabla)
    if (f == p) return d;
  return D::Otra;
}

bool duplicado(const Caso& c) {
  if (c.r.empty() || c.ant.size() < c.r.size()) return false;
  for (size_t i = 0; i < c.r.size(); ++i)
    if (!mismo(c.r[i], c.ant[i])) return false;
  return true;
}

}  // namespace

Reglamento::Reglamento(std::string_view cod, int campo_ins, std::span<const Regla> rs)
    : codigo(cod), campo_instrumento(campo_ins), reglas(rs) {
  // The rows that apply to one instrument; a row left out still ends the
  // chain above it when it is Nueva, so the next row kept begins one.
  auto plan = [&](bool hay_instrumento, char ins) {
    std::vector<Paso> p;
    bool nueva = false;
    for (const Regla& r : reglas) {
      nueva = nueva || r.enlace == Enlace::Nueva;
      if (campo_instrumento != 0 && !aplica(r.aplica, hay_instrumento, ins)) continue;
      Directa d = r.campo >= 1 ? directa_de(r.prueba) : Directa::Otra;
      if (d != Directa::Otra) campos_directos_ = std::max(campos_directos_, static_cast<size_t>(r.campo));
      p.push_back({&r, r.prueba, r.arg, nueva, d, static_cast<uint16_t>(d != Directa::Otra ? r.campo - 1 : 0)});
      nueva = false;
    }
    return p;
  };
  for (size_t i = 0; i < clase_.size(); ++i) {
    std::vector<Paso> p = i < 256 ? plan(true, static_cast<char>(i)) : plan(false, '\0');
    size_t k = 0;
    while (k < planes_.size() &&
           !std::equal(p.begin(), p.end(), planes_[k].begin(), planes_[k].end(),
                       [](const Paso& a, const Paso& b) { return a.regla == b.regla && a.nueva == b.nueva; }))
      ++k;
    if (k == planes_.size()) planes_.push_back(std::move(p));
    clase_[i] = static_cast<uint8_t>(k);
  }
}

bool aplica_a(const Aplica& a, char ins) { return aplica(a, true, ins); }

const Regla& regla_duplicado() {
  static const Regla r{
      0, Enlace::Nueva, 0, {}, nullptr, "", 0, "Registro duplicado.", "distinto del registro anterior"};
  return r;
}

bool aplicar(const Reglamento& rg, const Caso& c, std::vector<Falla>& fallas) {
  static const Regla& dup = regla_duplicado();
  const size_t antes = fallas.size();
  if (duplicado(c)) fallas.push_back({0, &dup.mensaje});
  const bool hay_instrumento = rg.campo_instrumento != 0 && c.campo(rg.campo_instrumento).size() == 1;
  const char ins = hay_instrumento ? instrumento(rg, c) : '\0';
  // A chain stops at its first failed test. The frame's own tests run here
  // when the record has every field that such rows name (the usual case, a
  // loop of its own), and through the rows' functions otherwise.
  const std::span<const Reglamento::Paso> pasos = rg.pasos(hay_instrumento, ins);
  auto recorrer = [&]<bool kDirectas>() {
    bool cadena_fallida = false;
    for (const Reglamento::Paso& p : pasos) {
      if (p.nueva) cadena_fallida = false;
      else if (cadena_fallida) continue;
      const bool falla = kDirectas && p.directa != Reglamento::Directa::Otra ? directa(p.directa, c.r[p.indice], p.arg)
                                                                             : p.prueba(c, *p.regla);
      if (falla) {
        fallas.push_back({p.regla->campo, &p.regla->mensaje});
        cadena_fallida = true;
      }
    }
  };
  if (c.r.size() >= rg.campos_directos()) recorrer.template operator()<true>();
  else recorrer.template operator()<false>();
  return fallas.size() == antes;
}

namespace prueba {

// The rows' functions of the frame's own tests: the same test on the field
// the row names.
namespace {
inline bool en_su_campo(Reglamento::Directa d, const Caso& c, const Regla& r) {
  return directa(d, c.campo(r.campo), r.arg);
}
}  // namespace

bool blanco(const Caso& c, const Regla& r) { return en_su_campo(Reglamento::Directa::Blanco, c, r); }
bool no_blanco(const Caso& c, const Regla& r) { return en_su_campo(Reglamento::Directa::NoBlanco, c, r); }
bool no_numerico(const Caso& c, const Regla& r) { return en_su_campo(Reglamento::Directa::NoNumerico, c, r); }
bool cero(const Caso& c, const Regla& r) { return en_su_campo(Reglamento::Directa::Cero, c, r); }
bool distinto(const Caso& c, const Regla& r) { return en_su_campo(Reglamento::Directa::Distinto, c, r); }
bool igual(const Caso& c, const Regla& r) { return en_su_campo(Reglamento::Directa::Igual, c, r); }
bool ninguno_de(const Caso& c, const Regla& r) { return en_su_campo(Reglamento::Directa::NingunoDe, c, r); }

bool ni_arg_ni_blanco(const Caso& c, const Regla& r) { return !igual(c, r) && !blanco(c, r); }
bool cuit_erroneo(const Caso& c, const Regla& r) { return !valida_cuit(c.campo(r.campo)); }
bool codpos_erroneo(const Caso& c, const Regla& r) { return !valida_codpos(c.campo(r.campo)); }

bool provincia_erronea(const Caso& c, const Regla& r) { return !c.e.busquedas.provincia(c.campo(r.campo)); }

bool fecha_erronea(const Caso& c, const Regla& r) { return en_su_campo(Reglamento::Directa::FechaErronea, c, r); }
bool no_posterior(const Caso& c, const Regla& r) { return !(c.campo(r.campo) > c.e.c_redhas); }

bool referencia_repetida(const Caso& c, const Regla&) {
  for (int n = 2; n <= 5; ++n)
    if (!mismo(c.campo(n), c.anterior(n))) return false;
  return true;
}

bool aforo_modificado(const Caso& c, const Regla& r) {
  if (c.e.modo != Modo::presentacion) return false;
  const std::optional<valores::Coeficiente> coef = c.e.busquedas.coeficiente(c.campo(5));
  if (!coef) return false;
  if (c.e.ncoef_aforo) *c.e.ncoef_aforo = *coef;
  if (coef->centesimos() == 0) return false;
  return valores::Importe::del_campo(c.campo(r.otro)).aforado(*coef) != valores::Importe::del_campo(c.campo(r.campo));
}

}  // namespace prueba

}  // namespace quelvara::validacion
