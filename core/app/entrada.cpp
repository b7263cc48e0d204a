#include "core/app/entrada.h"

#include <algorithm>
#include <cstring>

#include "core/app/pramel.h"
#include "core/comun/texto.h"
#include "core/datos/catalogos.h"
#include "core/validacion/campos.h"
#include "platform/paralelo.h"

namespace quelvara::entrada {

using texto::latin1;

std::vector<Instrumento> instrumentos(const tabla::Tabla& aforo, std::string_view formula) {
  const auto& e = aforo.estructura();
  const int cformula = e.posicion("cformula"), cinstrumen = e.posicion("cinstrumen"), cdescri = e.posicion("cdescri");
  std::vector<Instrumento> r;
  for (uint32_t n = 1; n <= aforo.total(); ++n) {
    if (aforo.borrado(n) || !texto::iguales(aforo.valor(n, cformula), formula)) continue;
    const std::string_view letra = aforo.valor(n, cinstrumen);
    r.push_back({std::string(texto::recortar_der(aforo.valor(n, cdescri))), letra.empty() ? ' ' : letra[0],
                 datos::coeficiente_aforo(aforo, letra).value_or(valores::Coeficiente{})});
  }
  return r;
}

const Instrumento* instrumento_de(const std::vector<Instrumento>& lista, char letra) {
  for (const auto& i : lista)
    if (i.cinstrumen == letra) return &i;
  return nullptr;
}

valores::Importe aforado(pramel& oapp, const std::vector<Instrumento>& lista, char letra, valores::Importe importe) {
  const Instrumento* i = instrumento_de(lista, letra);
  if (!i) return {};
  oapp.ncoef_aforo = i->naforo;
  return importe.aforado(i->naforo);
}

std::optional<Rechazo> verificar_cuit(std::string_view nroiden) {
  if (texto::en_blanco(nroiden))
    return Rechazo{latin1("Debe ingresar el Nro. de Cuit/Cuil/CDi."), Campo::nroiden, true};
  if (!pramel::valida_cuit(nroiden)) return Rechazo{latin1("Nro. de Cuit/Cuil/CDi inválido."), Campo::nroiden, true};
  return std::nullopt;
}

bool hay_fecha(std::string_view f) { return validacion::fecha_valida(f); }

std::vector<std::string> campos_comunes(const Comunes& d, std::string_view formula) {
  return {std::string(formula),
          texto::ceros(d.refer, 6),
          std::string(1, d.moneda),
          std::string(1, d.situacion),
          std::string(1, d.instrumen),
          d.nroiden,
          d.nombre,
          d.dlcalle,
          d.dlnro,
          d.dllocal,
          d.dlprov,
          d.dlcp};
}

void leer_comunes(const tabla::Tabla& t, uint32_t r, Comunes& d) {
  auto v = [&](const char* campo) { return std::string(t.valor(r, t.estructura().posicion(campo))); };
  auto n = [&](const char* campo) { return texto::valor_numerico(v(campo)); };
  d.refer = n("refer");
  d.moneda = v("moneda") == "P" ? 'P' : 'D';
  d.situacion = v("situacion") == "2" ? '2' : '1';
  d.instrumen = v("instrumen")[0];
  d.nroiden = std::string(texto::recortar_der(v("nroiden")));
  d.nombre = v("nombre");
  d.dlcalle = v("dlcalle");
  d.dlnro = v("dlnro");
  d.dllocal = v("dllocal");
  d.dlprov = v("dlprov");
  d.dlcp = v("dlcp");
  d.vencto = hay_fecha(v("vencto")) ? v("vencto") : "";
  d.importe = valores::Importe::del_campo(v("importe"));
  d.ptasa = n("ptasa");
  d.tipotasa = v("tipotasa");
  d.totcuotas = n("totcuotas");
  d.cuotacanc = n("cuotacanc");
  d.obs = v("obs");
  d.impafor = valores::Importe::del_campo(v("impafor"));
}

namespace {

// The records not deleted whose field `campo` holds exactly `valor` (as wide
// as the field) and whose currency and situation codes are these, in file
// order: one pass testing the field first, split over threads on a large
// table. Cheaper than an order over a million records built for one lookup.
std::vector<uint32_t> con_valor(const tabla::Tabla& t, const char* campo, const std::string& valor, char moneda,
                                char situacion) {
  const auto& e = t.estructura();
  const int c = e.posicion(campo), c_mon = e.posicion("moneda"), c_sit = e.posicion("situacion");
  const uint32_t total = t.total();
  const unsigned partes = total >= 100000 ? paralelo::hilos(16) : 1;
  std::vector<std::vector<uint32_t>> halladas(partes);
  paralelo::en_hilos(partes, [&](unsigned k) {
    const uint32_t desde = static_cast<uint32_t>(uint64_t(total) * k / partes) + 1;
    const uint32_t hasta = static_cast<uint32_t>(uint64_t(total) * (k + 1) / partes);
    for (uint32_t n = desde; n <= hasta; ++n) {
      if (std::memcmp(t.valor(n, c).data(), valor.data(), valor.size()) != 0) continue;
      if (t.borrado(n) || t.valor(n, c_mon)[0] != moneda || t.valor(n, c_sit)[0] != situacion) continue;
      halladas[k].push_back(n);
    }
  });
  std::vector<uint32_t> r;
  for (const auto& h : halladas) r.insert(r.end(), h.begin(), h.end());
  return r;
}

}  // namespace

std::vector<uint32_t> registros_de(const tabla::Tabla& t, std::string_view nroiden, char moneda, char situacion) {
  std::vector<uint32_t> r = con_valor(t, "nroiden", texto::ajustar(nroiden, 11), moneda, situacion);
  const int c_ref = t.estructura().posicion("refer");
  std::stable_sort(r.begin(), r.end(), [&](uint32_t a, uint32_t b) { return t.valor(a, c_ref) < t.valor(b, c_ref); });
  return r;
}

bool referencia_existente(const tabla::Tabla& t, long long refer, char moneda, char situacion) {
  const std::string clave = texto::ceros(refer, 6) + moneda + situacion;
  // Through the tag, whose order every change keeps up to date: a lookup
  // instead of a pass over a million records at each save.
  if (t.tiene_etiqueta("refmonsit")) return t.buscar("refmonsit", clave) != 0;
  return !con_valor(t, "refer", texto::ceros(refer, 6), moneda, situacion).empty();
}

std::string titulo_busqueda(std::string_view formula, std::string_view nroiden, char moneda, char situacion) {
  const std::string c = texto::ajustar(nroiden, 11);
  return latin1("Fórmula ") + std::string(formula) + " - Cuit: " + c.substr(0, 2) + "-" + c.substr(2, 8) + "-" +
         c.substr(10, 1) + " Moneda: " + (moneda == 'P' ? std::string("Pesos") : latin1("Dólares")) +
         latin1(" Situación: ") + situacion;
}

Unidad::Unidad(tabla::Tabla& t, bool depurar_al_modificar) : t_(t), depurar_al_modificar_(depurar_al_modificar) {}

uint32_t Unidad::agregar(const std::vector<std::string>& registro) { return t_.agregar(registro); }

uint32_t Unidad::modificar(uint32_t recno, const std::vector<std::string>& registro) {
  const std::vector<uint32_t> nuevos = t_.sustituir({recno}, {registro}, depurar_al_modificar_);
  leliminoreg = true;
  return nuevos.at(0);
}

void Unidad::eliminar(uint32_t recno) {
  t_.marcar_borrado(recno);
  leliminoreg = true;
}

void Unidad::cerrar() {
  if (leliminoreg) t_.depurar();
  leliminoreg = false;
}

}  // namespace quelvara::entrada
