#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/comun/texto.h"
#include "core/datos/catalogos.h"
#include "core/validacion/campos.h"
#include "core/validacion/reglas.h"

namespace quelvara::validacion {

namespace {

// Exact comparison of short texts, without a library call per field.
inline bool mismo(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i] != b[i]) return false;
  return true;
}

inline bool blancos(std::string_view s) {
  for (char c : s)
    if (c != ' ') return false;
  return true;
}

inline bool una_de(char c, std::string_view letras) {
  for (char l : letras)
    if (l == c) return true;
  return false;
}

// The instrument of the record: its one character, or 0 when the field is not one character wide.
inline char instrumento(const Reglamento& rg, const Contexto& c) {
  const std::string_view ins = c.campo(rg.campo_instrumento);
  return ins.size() == 1 ? ins[0] : '\0';
}

inline bool aplica(const Aplica& a, bool hay_instrumento, char ins) {
  if (a.letras.empty()) return true;
  const bool esta = hay_instrumento && una_de(ins, a.letras);
  return esta != a.excepto;
}

bool duplicado(const Contexto& c) {
  if (c.r.empty() || c.ant.size() < c.r.size()) return false;
  for (size_t i = 0; i < c.r.size(); ++i)
    if (c.r[i] != c.ant[i]) return false;
  return true;
}

// The catalogues' searches, safe from the scan's threads: a table's orders
// are built once, by whichever thread needs them first.
bool provincia_en(const tabla::Tabla& t, std::string_view codigo) { return datos::provincia_valida(t, codigo); }

std::optional<double> coeficiente_de(const tabla::Tabla& t, std::string_view instrumento) {
  return datos::coeficiente_aforo(t, instrumento);
}

}  // namespace

bool aplicar(const Reglamento& rg, const Contexto& c, std::vector<Falla>& fallas) {
  static const std::string registro_duplicado = "Registro duplicado.";
  const size_t antes = fallas.size();
  if (duplicado(c)) fallas.push_back({0, &registro_duplicado});
  const bool hay_instrumento = rg.campo_instrumento != 0 && c.campo(rg.campo_instrumento).size() == 1;
  const char ins = hay_instrumento ? instrumento(rg, c) : '\0';
  bool cadena_fallida = false;
  for (const Regla& r : rg.reglas) {
    if (r.enlace == Enlace::Nueva) cadena_fallida = false;
    else if (cadena_fallida) continue;
    if (rg.campo_instrumento != 0 && !aplica(r.aplica, hay_instrumento, ins)) continue;
    if (r.prueba(c, r)) {
      fallas.push_back({r.campo, &r.mensaje});
      cadena_fallida = true;
    }
  }
  return fallas.size() == antes;
}

namespace prueba {

bool blanco(const Contexto& c, const Regla& r) { return blancos(c.campo(r.campo)); }
bool no_blanco(const Contexto& c, const Regla& r) { return !blanco(c, r); }
bool no_numerico(const Contexto& c, const Regla& r) { return !valida_numero(c.campo(r.campo)); }
bool cero(const Contexto& c, const Regla& r) { return texto::valor_numerico(c.campo(r.campo)) == 0; }
bool distinto(const Contexto& c, const Regla& r) { return !mismo(c.campo(r.campo), r.arg); }
bool igual(const Contexto& c, const Regla& r) { return mismo(c.campo(r.campo), r.arg); }

bool ninguno_de(const Contexto& c, const Regla& r) {
  const std::string_view v = c.campo(r.campo);
  return v.size() != 1 || !una_de(v[0], r.arg);
}

bool ni_arg_ni_blanco(const Contexto& c, const Regla& r) { return !igual(c, r) && !blanco(c, r); }
bool cuit_erroneo(const Contexto& c, const Regla& r) { return !valida_cuit(c.campo(r.campo)); }
bool codpos_erroneo(const Contexto& c, const Regla& r) { return !valida_codpos(c.campo(r.campo)); }

bool provincia_erronea(const Contexto& c, const Regla& r) {
  return c.e.provincias == nullptr || !provincia_en(*c.e.provincias, c.campo(r.campo));
}

bool fecha_erronea(const Contexto& c, const Regla& r) { return !fecha_valida(c.campo(r.campo)); }
bool no_posterior(const Contexto& c, const Regla& r) { return !(c.campo(r.campo) > c.e.c_redhas); }

bool referencia_repetida(const Contexto& c, const Regla&) {
  for (int n = 2; n <= 5; ++n)
    if (!mismo(c.campo(n), c.anterior(n))) return false;
  return true;
}

bool aforo_modificado(const Contexto& c, const Regla& r) {
  if (c.e.modo != 'P' || c.e.aforo == nullptr) return false;
  const std::optional<double> coef = coeficiente_de(*c.e.aforo, c.campo(5));
  if (!coef) return false;
  if (c.e.ncoef_aforo) *c.e.ncoef_aforo = *coef;
  const long long centesimos = en_centesimos(*coef);
  if (centesimos == 0) return false;
  return importe_aforado(texto::valor_numerico(c.campo(r.otro)), centesimos) !=
         texto::valor_numerico(c.campo(r.campo));
}

}  // namespace prueba

}  // namespace quelvara::validacion
