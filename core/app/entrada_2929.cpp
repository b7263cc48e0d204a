#include "core/app/entrada_2929.h"

#include <functional>
#include <stdexcept>

#include "core/app/pramel.h"
#include "core/comun/texto.h"
#include "core/validacion/reglas.h"

namespace quelvara::entrada {

using texto::en_blanco;
using texto::latin1;

namespace {

struct Control {
  std::function<bool(const Datos2929&, bool alta)> aplica;
  std::function<bool(const pramel&, const Datos2929&)> falla;
  const char* mensaje;  // UTF-8
  Campo foco;
};

bool todos(const Datos2929&, bool) { return true; }
bool cuotas(const Datos2929& d, bool) { return con_cuotas_2929(d.instrumen); }
bool cuotas_alta(const Datos2929& d, bool alta) { return alta && con_cuotas_2929(d.instrumen); }

// The checks after those of the identification number, in their order.
const std::vector<Control>& controles() {
  static const std::vector<Control> t = {
      {todos, [](auto&, auto& d) { return en_blanco(d.nombre); }, "Debe ingresar el nombre.", Campo::nombre},
      {todos, [](auto&, auto& d) { return en_blanco(d.dlcalle); }, "Debe ingresar la calle del domicilio legal.",
       Campo::dlcalle},
      {todos, [](auto&, auto& d) { return en_blanco(d.dlcp); }, "Debe ingresar el código postal del domicilio legal.",
       Campo::dlcp},
      {todos, [](auto&, auto& d) { return !pramel::valida_codpos(d.dlcp); }, "Código postal inválido.", Campo::dlcp},
      {todos, [](auto&, auto& d) { return en_blanco(d.dllocal); }, "Debe ingresar la localidad del domicilio legal.",
       Campo::dllocal},
      {todos, [](auto&, auto& d) { return en_blanco(d.dlprov); }, "Debe ingresar la provincia del domicilio legal.",
       Campo::dlprov},
      {todos, [](auto&, auto& d) { return d.instrumen == ' '; }, "Debe ingresar el tipo de instrumento.",
       Campo::instrumen},
      {todos, [](auto&, auto& d) { return !hay_fecha(d.vencto); }, "Debe ingresar la fecha de vencimiento.",
       Campo::vencto},
      {todos, [](auto& o, auto& d) { return d.vencto <= o.c_redhas; },
       "Fecha de vencimiento debe ser mayor \na la fecha hasta de la Asistencia.", Campo::vencto},
      {todos, [](auto&, auto& d) { return d.importe == valores::Importe{}; }, "Debe ingresar el importe.",
       Campo::importe},
      {cuotas_alta, [](auto&, auto& d) { return d.refer == 0; }, "Debe ingresar el número de referencia.",
       Campo::refer},
      {cuotas_alta, [](auto& o, auto& d) { return referencia_existente(*o.f2929, d.refer, d.moneda, d.situacion); },
       "Nro. de referencia existente", Campo::refer},
      {cuotas, [](auto&, auto& d) { return d.totcuotas == 0; }, "Debe ingresar la cantidad de cuotas.",
       Campo::totcuotas},
      {cuotas, [](auto&, auto& d) { return d.cuotacanc >= d.totcuotas; },
       "Cuotas canceladas debe ser menor a la cantidad de cuotas.", Campo::cuotacanc},
      {cuotas, [](auto&, auto& d) { return d.ptasa == 0; }, "Debe ingresar la tasa.", Campo::ptasa},
      {cuotas, [](auto&, auto& d) { return en_blanco(d.tipotasa); }, "Debe ingresar el tipo de tasa.",
       Campo::tipotasa},
  };
  return t;
}

}  // namespace

bool con_cuotas_2929(char instrumen) {
  // The applicability of the rule row on the number of instalments.
  static const validacion::Aplica cuotas = [] {
    const int totcuotas = datos::formulario(datos::Formula::F2929).esquema().posicion("totcuotas") + 1;
    for (const validacion::Regla& r : validacion::reglas_2929().reglas)
      if (r.campo == totcuotas) return r.aplica;
    throw std::logic_error("la fórmula 2929 no tiene regla de la cantidad de cuotas");
  }();
  return validacion::aplica_a(cuotas, instrumen);
}

std::optional<Rechazo> verificar_2929(const pramel& oapp, const Datos2929& d, bool alta) {
  if (auto r = verificar_cuit(d.nroiden)) return r;
  for (const Control& c : controles())
    if (c.aplica(d, alta) && c.falla(oapp, d)) return Rechazo{latin1(c.mensaje), c.foco};
  return std::nullopt;
}

std::vector<std::string> registro_2929(const Datos2929& d) {
  std::vector<std::string> r = campos_comunes(d, "2929");
  for (std::string v : {d.vencto, d.importe.campo(), texto::ceros(d.ptasa, 5), d.tipotasa,
                        texto::ceros(d.totcuotas, 3), texto::ceros(d.cuotacanc, 3), d.obs, d.impafor.campo()})
    r.push_back(std::move(v));
  return r;
}

Datos2929 leer_2929(const tabla::Tabla& t, uint32_t r) {
  Datos2929 d;
  leer_comunes(t, r, d);
  return d;
}

}  // namespace quelvara::entrada
