#include "core/app/entrada_3055.h"

#include <functional>

#include "core/app/pramel.h"
#include "core/comun/texto.h"

namespace quelvara::entrada {

using texto::en_blanco;
using texto::latin1;

namespace {

// Which instruments a check applies to.
enum class Aplica { todos, no_e, no_e_alta, hmp, hm, no_e_ni_hm };

bool aplica(Aplica a, char i, bool alta) {
  const bool e = i == 'E', hm = i == 'H' || i == 'M';
  switch (a) {
    case Aplica::todos: return true;
    case Aplica::no_e: return !e;
    case Aplica::no_e_alta: return !e && alta;
    case Aplica::hmp: return hm || i == 'P';
    case Aplica::hm: return hm;
    case Aplica::no_e_ni_hm: return !e && !hm;
  }
  return false;
}

struct Control {
  Aplica aplica;
  std::function<bool(const pramel&, const Datos3055&)> falla;
  std::function<std::string(const Datos3055&)> mensaje;  // UTF-8
  Campo foco;
};

std::function<std::string(const Datos3055&)> fijo(const char* m) {
  return [m](const Datos3055&) { return std::string(m); };
}

// The checks after those of the identification number, in their order (a
// record without instrument counts as "not E").
const std::vector<Control>& controles() {
  using A = Aplica;
  static const std::vector<Control> t = {
      {A::todos, [](auto&, auto& d) { return !hay_fecha(d.vencto); }, fijo("Debe ingresar la fecha de vencimiento."),
       Campo::vencto},
      {A::todos, [](auto& o, auto& d) { return d.vencto <= o.c_redhas; },
       fijo("Fecha de vencimiento debe ser mayor \na la fecha hasta de la asistencia."), Campo::vencto},
      {A::todos, [](auto&, auto& d) { return en_blanco(d.nombre); }, fijo("Debe ingresar el Nombre."), Campo::nombre},
      {A::todos, [](auto&, auto& d) { return d.importe == valores::Importe{}; }, fijo("Debe ingresar el Importe."),
       Campo::importe},
      {A::no_e, [](auto&, auto& d) { return en_blanco(d.registro); }, fijo("Debe ingresar el Registro."),
       Campo::registro},
      {A::no_e, [](auto&, auto& d) { return en_blanco(d.dlcalle); },
       fijo("Debe ingresar la Calle del Domicilio Legal."), Campo::dlcalle},
      {A::no_e, [](auto&, auto& d) { return en_blanco(d.dlcp); },
       fijo("Debe ingresar el Código Postal del Domicilio Legal."), Campo::dlcp},
      {A::no_e, [](auto&, auto& d) { return !pramel::valida_codpos(d.dlcp); }, fijo("Código Postal inválido."),
       Campo::dlcp},
      {A::no_e, [](auto&, auto& d) { return en_blanco(d.dllocal); },
       fijo("Debe ingresar la Localidad del Domicilio Legal."), Campo::dllocal},
      {A::no_e, [](auto&, auto& d) { return en_blanco(d.dlprov); },
       fijo("Debe ingresar la Provincia del Domicilio Legal."), Campo::dlprov},
      {A::no_e_alta, [](auto&, auto& d) { return d.refer == 0; }, fijo("Debe ingresar el Nro. de Referencia."),
       Campo::refer},
      {A::hmp, [](auto&, auto& d) { return en_blanco(d.foliopat); },
       [](const Datos3055& d) {
         return std::string("Debe ingresar ") + (d.instrumen == 'P' ? "la Patente." : "el Folio.");
       },
       Campo::foliopat},
      {A::no_e, [](auto&, auto& d) { return en_blanco(d.locpcia); },
       fijo("Debe ingresar la Localidad o Provincia del bien."), Campo::locpcia},
      {A::no_e, [](auto&, auto& d) { return d.totcuotas == 0; }, fijo("Debe ingresar la Cantidad de Cuotas."),
       Campo::totcuotas},
      {A::no_e, [](auto&, auto& d) { return en_blanco(d.tipotasa); }, fijo("Debe ingresar el Tipo de Tasa."),
       Campo::tipotasa},
      {A::no_e, [](auto&, auto& d) { return d.ptasa == 0; }, fijo("Debe ingresar la Tasa."), Campo::ptasa},
      {A::no_e, [](auto&, auto& d) { return en_blanco(d.peramort); },
       fijo("Debe ingresar el Periodo de Amortización."), Campo::peramort},
      {A::hm, [](auto&, auto& d) { return en_blanco(d.nroinst); }, fijo("Debe ingresar el Nro. de Escritura."),
       Campo::nroinst},
      {A::no_e_ni_hm, [](auto&, auto& d) { return en_blanco(d.nroinst); },
       fijo("Debe ingresar el Nro. de Inscripción."), Campo::nroinst},
      {A::no_e, [](auto&, auto& d) { return d.cuotacanc >= d.totcuotas; },
       fijo("Cuotas Canceladas debe ser menor a la Cantidad de Cuotas."), Campo::cuotacanc},
      {A::hm, [](auto&, auto& d) { return en_blanco(d.folioreal); }, fijo("Debe ingresar el Folio Real."),
       Campo::folioreal},
      {A::hm, [](auto&, auto& d) { return !hay_fecha(d.feconst); }, fijo("Debe ingresar la Fecha de Constitución."),
       Campo::feconst},
  };
  return t;
}

}  // namespace

std::optional<Rechazo> verificar_3055(const pramel& oapp, const Datos3055& d, bool alta) {
  if (auto r = verificar_cuit(d.nroiden)) return r;
  for (const Control& c : controles())
    if (aplica(c.aplica, d.instrumen, alta) && c.falla(oapp, d)) return Rechazo{latin1(c.mensaje(d)), c.foco};
  return std::nullopt;
}

std::vector<std::string> registro_3055(const Datos3055& d) {
  const bool e = d.instrumen == 'E';
  auto salvo_e = [e](const std::string& v) { return e ? std::string() : v; };
  const std::string fecha_const = hay_fecha(d.feconst) ? d.feconst : "";
  std::string id_ff = "00000000000", tipo_ff;
  if (!e && !en_blanco(d.tipo_ff)) {
    id_ff = d.id_ff;
    tipo_ff = d.tipo_ff;
  }
  std::vector<std::string> r = campos_comunes(d, "3055");
  for (std::string v : {salvo_e(d.nroinst), salvo_e(d.foliopat), salvo_e(d.registro), d.locpcia, salvo_e(d.folioreal),
                        salvo_e(fecha_const), salvo_e(d.peramort), d.vencto, d.importe.campo(),
                        e ? std::string() : texto::ceros(d.ptasa, 5), salvo_e(d.tipotasa),
                        e ? std::string() : texto::ceros(d.totcuotas, 3),
                        e ? std::string() : texto::ceros(d.cuotacanc, 3), d.obs, id_ff, tipo_ff, d.impafor.campo()})
    r.push_back(std::move(v));
  return r;
}

Datos3055 leer_3055(const tabla::Tabla& t, uint32_t r) {
  auto v = [&](int campo) { return std::string(t.valor(r, campo - 1)); };
  Datos3055 d;
  leer_comunes(t, r, d);
  d.situacion = v(4) == "1" ? '1' : '2';
  d.nroinst = v(13);
  d.foliopat = v(14);
  d.registro = v(15);
  d.locpcia = v(16);
  d.folioreal = v(17);
  d.feconst = hay_fecha(v(18)) ? v(18) : "";
  d.peramort = v(19);
  d.id_ff = v(27);
  d.tipo_ff = v(27) == "00000000000" ? "" : v(28);
  return d;
}

}  // namespace quelvara::entrada
