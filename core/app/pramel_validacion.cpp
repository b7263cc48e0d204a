// Record validation of the application object: the shared field checks and
// the three forms' operations over the record arrays (core/validacion).
#include "core/app/pramel.h"
#include "core/validacion/campos.h"
#include "core/validacion/formularios.h"
#include "core/validacion/registro.h"

namespace quelvara {

bool pramel::valida_cuit(std::string_view texto) { return validacion::valida_cuit(texto); }
bool pramel::valida_id_ff(std::string_view texto) { return validacion::valida_id_ff(texto); }
bool pramel::valida_codpos(std::string_view texto) { return validacion::valida_codpos(texto); }
bool pramel::valida_numero(std::string_view texto) { return validacion::valida_numero(texto); }

const validacion::Busquedas& pramel::busquedas() {
  const tabla::Tabla* de[2] = {provincias.get(), aforo.get()};
  bool vigentes = busquedas_listas_;
  for (int i = 0; i < 2; ++i)
    vigentes = vigentes && de[i] == busquedas_de_[i] && (!de[i] || de[i]->total() == busquedas_total_[i]);
  if (!vigentes) {
    busquedas_ = validacion::Busquedas({de[0], de[1]});
    for (int i = 0; i < 2; ++i) {
      busquedas_de_[i] = de[i];
      busquedas_total_[i] = de[i] ? de[i]->total() : 0;
    }
    busquedas_listas_ = true;
  }
  return busquedas_;
}

validacion::Contexto pramel::contexto_validacion(datos::Formula f) {
  std::vector<std::string>* r = &r3055;
  std::vector<std::string>* ant = &r3055ant;
  switch (f) {
    case datos::Formula::F2929: r = &r2929, ant = &r2929ant; break;
    case datos::Formula::F3055: break;
    case datos::Formula::F9999: r = &r9999, ant = &r9999ant; break;
  }
  return validacion::Contexto{
      f, {provincias.get(), aforo.get()}, busquedas(), c_redhas, {berror.get(), nullptr}, *r, *ant, 0, ncoef_aforo};
}

namespace {

bool valida(pramel& oapp, datos::Formula f, validacion::Modo modo, uint32_t nroreg) {
  validacion::Contexto c = oapp.contexto_validacion(f);
  c.nroreg = nroreg;
  const bool ok = validacion::valida(c, modo);
  oapp.tomar_coeficiente(c);
  return ok;
}

}  // namespace

bool pramel::valida_f2929(validacion::Modo m, uint32_t n) { return valida(*this, datos::Formula::F2929, m, n); }
bool pramel::valida_f3055(validacion::Modo m, uint32_t n) { return valida(*this, datos::Formula::F3055, m, n); }
bool pramel::valida_f9999(validacion::Modo m, uint32_t n) { return valida(*this, datos::Formula::F9999, m, n); }

std::vector<validacion::Observacion> pramel::observaciones_presentacion(datos::Formula f,
                                                                        std::span<const uint32_t> recnos) {
  return validacion::observaciones(contexto_validacion(f), tabla_abierta(f), recnos);
}

}  // namespace quelvara
