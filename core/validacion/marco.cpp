#include <string>

#include "core/comun/texto.h"
#include "core/datos/catalogos.h"
#include "core/validacion/campos.h"
#include "core/validacion/reglas.h"

namespace quelvara::validacion {

namespace {

bool aplica(const Reglamento& rg, const Contexto& c, const Aplica& a) {
  if (a.letras.empty() || rg.campo_instrumento == 0) return true;
  const std::string_view ins = c.campo(rg.campo_instrumento);
  const bool esta = ins.size() == 1 && a.letras.find(ins[0]) != std::string_view::npos;
  return esta != a.excepto;
}

bool duplicado(const Contexto& c) {
  if (c.r.empty() || c.ant.size() < c.r.size()) return false;
  for (size_t i = 0; i < c.r.size(); ++i)
    if (c.r[i] != c.ant[i]) return false;
  return true;
}

}  // namespace

bool aplicar(const Reglamento& rg, const Contexto& c, std::vector<Falla>& fallas) {
  static const std::string registro_duplicado = "Registro duplicado.";
  const size_t antes = fallas.size();
  if (duplicado(c)) fallas.push_back({0, &registro_duplicado});
  bool cadena_fallida = false;
  for (const Regla& r : rg.reglas) {
    if (r.enlace == Enlace::Nueva) cadena_fallida = false;
    else if (cadena_fallida) continue;
    if (!aplica(rg, c, r.aplica)) continue;
    if (r.prueba(c, r)) {
      fallas.push_back({r.campo, &r.mensaje});
      cadena_fallida = true;
    }
  }
  return fallas.size() == antes;
}

namespace prueba {

bool blanco(const Contexto& c, const Regla& r) { return texto::en_blanco(c.campo(r.campo)); }
bool no_blanco(const Contexto& c, const Regla& r) { return !blanco(c, r); }
bool no_numerico(const Contexto& c, const Regla& r) { return !valida_numero(c.campo(r.campo)); }
bool cero(const Contexto& c, const Regla& r) { return texto::valor_numerico(c.campo(r.campo)) == 0; }
bool distinto(const Contexto& c, const Regla& r) { return c.campo(r.campo) != r.arg; }
bool igual(const Contexto& c, const Regla& r) { return c.campo(r.campo) == r.arg; }

bool ninguno_de(const Contexto& c, const Regla& r) {
  const std::string_view v = c.campo(r.campo);
  return v.size() != 1 || r.arg.find(v[0]) == std::string_view::npos;
}

bool ni_arg_ni_blanco(const Contexto& c, const Regla& r) { return !igual(c, r) && !blanco(c, r); }
bool cuit_erroneo(const Contexto& c, const Regla& r) { return !valida_cuit(c.campo(r.campo)); }
bool codpos_erroneo(const Contexto& c, const Regla& r) { return !valida_codpos(c.campo(r.campo)); }

bool provincia_erronea(const Contexto& c, const Regla& r) {
  return c.e.provincias == nullptr || !datos::provincia_valida(*c.e.provincias, c.campo(r.campo));
}

bool fecha_erronea(const Contexto& c, const Regla& r) { return !fecha_valida(c.campo(r.campo)); }
bool no_posterior(const Contexto& c, const Regla& r) { return !(c.campo(r.campo) > c.e.c_redhas); }

bool referencia_repetida(const Contexto& c, const Regla&) {
  for (int n = 2; n <= 5; ++n)
    if (c.campo(n) != c.anterior(n)) return false;
  return true;
}

bool aforo_modificado(const Contexto& c, const Regla& r) {
  if (c.e.modo != 'P' || c.e.aforo == nullptr) return false;
  const std::optional<double> coef = datos::coeficiente_aforo(*c.e.aforo, texto::mayusculas(c.campo(5)));
  if (!coef) return false;
  if (c.e.ncoef_aforo) *c.e.ncoef_aforo = *coef;
  const long long centesimos = en_centesimos(*coef);
  if (centesimos == 0) return false;
  return importe_aforado(texto::valor_numerico(c.campo(r.otro)), centesimos) !=
         texto::valor_numerico(c.campo(r.campo));
}

}  // namespace prueba

}  // namespace quelvara::validacion
