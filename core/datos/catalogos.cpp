#include "core/datos/catalogos.h"

#include <string>

#include "core/comun/texto.h"
#include "core/datos/esquemas.h"

namespace quelvara::datos {

namespace {

struct Provincia {
  const char* codprov;
  const char* descprov;
};

const Provincia kProvincias[] = {
    {"01", "CIUDAD AUTONOMA DE BUENOS AIRES"},
    {"02", "BUENOS AIRES"},
    {"03", "CATAMARCA"},
    {"04", "CORDOBA"},
    {"05", "CORRIENTES"},
    {"06", "CHACO"},
    {"07", "CHUBUT"},
    {"08", "ENTRE RIOS"},
    {"09", "FORMOSA"},
    {"10", "JUJUY"},
    {"11", "LA PAMPA"},
    {"12", "LA RIOJA"},
    {"13", "MENDOZA"},
    {"14", "MISIONES"},
    {"15", "NEUQUEN"},
    {"16", "RIO NEGRO"},
    {"17", "SALTA"},
    {"18", "SAN JUAN"},
    {"19", "SAN LUIS"},
    {"20", "SANTA CRUZ"},
    {"21", "SANTA FE"},
    {"22", "SANTIAGO DEL ESTERO"},
    {"23", "TIERRA DEL FUEGO"},
    {"24", "TUCUMAN"},
};

struct Instrumento {
  const char* cformula;
  const char* cinstrumen;
  const char* cdescri;  // UTF-8 here, Latin-1 in the table
  const char* naforo;
};

const Instrumento kAforo[] = {
    {"3055", "H", "Créditos Hipotecarios", "1.25"},
    {"3055", "P", "Créditos Prendarios", "1.25"},
    {"3055", "E", "Títulos de deuda de fideicomisos financieros (Clase A)", "1.25"},
    {"3055", "M", "Letras", "1.25"},
    {"3055", "N", "Otros Creditos", "1.25"},
    {"2929", "F", "Títulos de deuda de fideicomisos financieros (Clase B)", "1.50"},
    {"2929", "G", "Pagarés", "1.50"},
    {"2929", "T", "Saldos deudores de tarjetas de crédito", "1.50"},
    {"9999", "A", "Otros activos no incluidos en los ptos anteriores, a satisfaccion del Orvanto", "0.00"},
    {"9999", "I", "Hipoteca sobre inmuebles propios de la entidad", "0.00"},
};

}  // namespace

std::unique_ptr<tabla::Tabla> crear_provincias() {
  auto t = tabla::Tabla::en_memoria(esquema_provincias());
  for (const auto& p : kProvincias) t->agregar({p.codprov, p.descprov});
  t->fijar_orden("codigo");
  return t;
}

std::unique_ptr<tabla::Tabla> crear_aforo() {
  auto t = tabla::Tabla::en_memoria(esquema_aforo());
  for (const auto& a : kAforo) t->agregar({a.cformula, a.cinstrumen, texto::latin1(a.cdescri), a.naforo});
  return t;
}

std::optional<valores::Coeficiente> coeficiente_aforo(const tabla::Tabla& aforo, std::string_view letra) {
  const std::string_view buscada = texto::recortar(letra);
  if (buscada.empty()) return std::nullopt;
  const int instrumen = aforo.estructura().posicion("cinstrumen");
  const int naforo = aforo.estructura().posicion("naforo");
  // Called for every record checked: the few rows read in place, no copies.
  for (uint32_t r = 1; r <= aforo.total(); ++r) {
    if (aforo.borrado(r)) continue;
    const std::string_view codigo = texto::recortar(aforo.valor(r, instrumen));
    bool igual = codigo.size() == buscada.size();
    for (size_t i = 0; igual && i < codigo.size(); ++i) igual = codigo[i] == texto::mayuscula(buscada[i]);
    if (igual) {
      return valores::Coeficiente::leer(aforo.valor(r, naforo)).value_or(valores::Coeficiente{});
    }
  }
  return std::nullopt;
}

std::string descripcion_instrumento(const tabla::Tabla* aforo, char instrumen) {
  if (!aforo) return std::string(1, instrumen);
  const int letra = aforo->estructura().posicion("cinstrumen"), desc = aforo->estructura().posicion("cdescri");
  for (uint32_t r : aforo->recorrido()) {
    const std::string_view c = texto::recortar(aforo->valor(r, letra));
    if (!c.empty() && texto::mayuscula(c[0]) == instrumen) return std::string(texto::recortar(aforo->valor(r, desc)));
  }
  return std::string(1, instrumen);
}

std::string nombre_moneda(char m) { return m == 'P' ? "Pesos" : texto::latin1("Dólares"); }

bool provincia_valida(const tabla::Tabla& provincias, std::string_view codprov) {
  // Exactly two characters: the tag's blank extension would otherwise let "1" match "1 ".
  if (codprov.size() != 2) return false;
  return provincias.buscar("codigo", codprov) != 0;
}

std::string_view nombre_provincia(const tabla::Tabla& provincias, std::string_view codprov) {
  if (codprov.size() != 2) return {};
  uint32_t r = provincias.buscar("codigo", codprov);
  if (!r) return {};
  return provincias.valor(r, provincias.estructura().posicion("descprov"));
}

}  // namespace quelvara::datos
