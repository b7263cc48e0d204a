#include "apoyo/entradas.h"

#include "apoyo/registros.h"

namespace quelvara::prueba {

entrada::Datos2929 valido_2929() {
  entrada::Datos2929 d;
  d.nroiden = cuit_valido(1);
  d.nombre = "JUAN PEREZ";
  d.dlcalle = "SAN MARTIN";
  d.dlnro = "123";
  d.dlcp = "C1043AAZ";
  d.dllocal = "CABA";
  d.dlprov = "01";
  d.instrumen = 'G';
  d.refer = 12;
  d.vencto = "20270115";
  d.importe = valores::Importe(123456);
  d.ptasa = 1250;
  d.tipotasa = "FIJA";
  d.totcuotas = 36;
  d.cuotacanc = 3;
  return d;
}

entrada::Datos3055 valido_3055(char instrumen) {
  entrada::Datos3055 d;
  d.nroiden = cuit_valido(2);
  d.nombre = "ANA GOMEZ";
  d.dlcalle = "BELGRANO";
  d.dlnro = "45";
  d.dlcp = "5000";
  d.dllocal = "CORDOBA";
  d.dlprov = "04";
  d.instrumen = instrumen;
  d.refer = 1234;
  d.nroinst = "E-77";
  d.foliopat = "F12";
  d.registro = "REG 3";
  d.locpcia = "CORDOBA";
  d.folioreal = "FR9";
  d.feconst = "20200310";
  d.peramort = "MENSUAL";
  d.vencto = "20300101";
  d.importe = valores::Importe(123456);
  d.ptasa = 1250;
  d.tipotasa = "FIJA";
  d.totcuotas = 36;
  d.cuotacanc = 0;
  return d;
}

}  // namespace quelvara::prueba
