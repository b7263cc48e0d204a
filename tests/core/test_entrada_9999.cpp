// The Form 9999 entry without its widgets: the work list over f9999, the
// paging buttons, the checks of "Grabar", the records of an item and the
// writes, including a process killed in the middle of one.
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "apoyo/carpeta_temporal.h"
#include "apoyo/hijo.h"
#include "core/app/entrada_9999.h"
#include "core/comun/texto.h"
#include "core/datos/esquemas.h"

namespace quelvara {
namespace {

using prueba::CarpetaTemporal;
using tabla::Tabla;
using texto::latin1;

// An item as a test sees it: its fields and its description pieces (trailing
// blanks removed).
struct Item {
  std::string refer;
  char moneda;
  std::string instrumen, importe;
  std::vector<std::string> piezas;
  bool operator==(const Item&) const = default;
};

void agregar_registro(Tabla& t, std::string_view refer, char moneda, int nrosec, std::string_view desc,
                      std::string_view importe = "00000001000") {
  t.agregar({"9999", std::string(refer), "A", std::string(1, moneda), std::string(importe), texto::ceros(nrosec, 2),
             std::string(desc)});
}

// The items of the table read straight from the records not deleted, by
// reference and currency; the pieces in nrosec order.
std::map<std::pair<std::string, char>, Item> items_de(const Tabla& t) {
  std::map<std::pair<std::string, char>, std::map<std::string, std::string>> piezas;
  std::map<std::pair<std::string, char>, Item> r;
  for (uint32_t n = 1; n <= t.total(); ++n) {
    if (t.borrado(n)) continue;
    std::pair<std::string, char> k{std::string(t.valor(n, 1)), t.valor(n, 3)[0]};
    Item& it = r[k];
    it.refer = k.first;
    it.moneda = k.second;
    it.instrumen = t.valor(n, 2);
    it.importe = t.valor(n, 4);
    piezas[k][std::string(t.valor(n, 5))] = texto::recortar_der(t.valor(n, 6));
  }
  for (auto& [k, p] : piezas) {
    int esperado = 1;
    for (auto& [sec, d] : p) {
      EXPECT_EQ(sec, texto::ceros(esperado++, 2)) << "numbering of " << k.first << k.second;
      r[k].piezas.push_back(d);
    }
  }
  return r;
}

// The rows of a list as "refer moneda: piece|piece".
std::vector<std::string> filas_de(const a9999& l) {
  std::vector<std::string> r;
  for (size_t f = 0; f < l.filas(); ++f) {
    std::string s = std::string(l.refer(f)) + l.moneda(f) + ":";
    for (uint32_t rec : l.registros(f)) s += std::string(texto::recortar_der(l.tabla().valor(rec, 6))) + "|";
    r.push_back(s);
  }
  return r;
}

entrada9999 entrada(long long refer, char moneda, std::string desc, char tipo = 'A') {
  entrada9999 e;
  e.ctipograbacion = tipo;
  e.refer = refer;
  e.moneda = moneda;
  e.instrumen = "I";
  e.importe = valores::Importe(123456);
  e.desc = std::move(desc);
  return e;
}

class Entrada9999 : public ::testing::Test {
 protected:
  CarpetaTemporal dir;
  std::unique_ptr<Tabla> t = Tabla::crear(dir / "f9999.dbf", datos::esquema_f9999());
};

TEST_F(Entrada9999, ListaPorReferenciaYMonedaSinBorrados) {
  // Stored out of order, with a deleted record and the pieces of an item mixed up.
  agregar_registro(*t, "000020", 'P', 2, "b");
  agregar_registro(*t, "000020", 'P', 1, "a");
  agregar_registro(*t, "000010", 'P', 1, "p");
  agregar_registro(*t, "000020", 'D', 1, "d");
  agregar_registro(*t, "000005", 'P', 1, "borrado");
  agregar_registro(*t, "000010", 'D', 1, "x");
  t->marcar_borrado(5);
  a9999 l(*t);
  EXPECT_EQ(t->orden(), "refsec");
  EXPECT_EQ(filas_de(l), (std::vector<std::string>{"000010D:x|", "000010P:p|", "000020D:d|", "000020P:a|b|"}));
  EXPECT_EQ(l.descripcion(3), texto::ajustar("a", 250) + texto::ajustar("b", 250));
  EXPECT_EQ(l.buscar("000020", 'D'), 2u);
  EXPECT_EQ(l.buscar("000005", 'P'), std::nullopt);
  EXPECT_EQ(l.buscar("000030", 'P'), std::nullopt);

  auto vacia = Tabla::en_memoria(datos::esquema_f9999());
  EXPECT_TRUE(a9999(*vacia).vacia());
}

TEST(Navegacion9999, TablaDeEstados) {
  struct Caso {
    size_t filas;
    std::optional<size_t> actual;
    navegacion9999 esperado;
  } casos[] = {
      {0, std::nullopt, {false, false, false, false}},
      {1, 0, {false, false, false, false}},
      {3, 0, {false, false, true, true}},
      {3, 2, {true, true, false, false}},
      {3, 1, {true, true, true, true}},
      {2, 1, {true, true, false, false}},
  };
  for (const Caso& c : casos)
    EXPECT_EQ(habilitadesabilita_navegacion(c.filas, c.actual), c.esperado) << c.filas << " filas";
}

TEST_F(Entrada9999, ControlesDeGrabarEnOrden) {
  agregar_registro(*t, "000007", 'P', 1, "casa");
  agregar_registro(*t, "000007", 'D', 1, "casa en dolares");
  agregar_registro(*t, "000008", 'P', 1, "otra");
  a9999 l(*t);  // rows: 7 D, 7 P, 8 P
  const std::string ref = latin1("Nro. de referencia existente");
  const std::string desc = latin1("Debe ingresar una descripción");
  struct Caso {
    const char* que;
    entrada9999 e;
    size_t fila;
    std::string mensaje;  // empty: passes
    foco9999 foco;
  } casos[] = {
      {"reference 0, and nothing else either",
       [] {
         entrada9999 e;
         return e;
       }(),
       0, "Debe ingresar el nro. de referencia", foco9999::referencia},
      {"existing in pesos", entrada(7, 'P', "x"), 0, ref, foco9999::referencia},
      {"same reference in dollars exists too", entrada(7, 'D', "x"), 0, ref, foco9999::referencia},
      {"new reference", entrada(9, 'P', "x"), 0, "", foco9999::referencia},
      {"existing only in pesos, added in dollars", entrada(8, 'D', "x"), 0, "", foco9999::referencia},
      {"no instrument",
       [] {
         auto e = entrada(9, 'P', "x");
         e.instrumen = "";
         e.importe = {};
         return e;
       }(),
       0, "Debe ingresar el tipo de instrumento.", foco9999::instrumento},
      {"amount 0",
       [] {
         auto e = entrada(9, 'P', "");
         e.importe = {};
         return e;
       }(),
       0, "El importe no puede ser cero", foco9999::importe},
      {"blank description", entrada(9, 'P', "    "), 0, desc, foco9999::descripcion},
      {"nothing allowed in it", entrada(9, 'P', latin1("()\"'\t\n#@_ÃÅ")), 0, desc, foco9999::descripcion},
      // Modifying: the reference and its existence are not checked again.
      {"modifying its own item", entrada(7, 'P', "x", 'M'), 1, "", foco9999::referencia},
      {"currency changed onto the other item", entrada(7, 'D', "x", 'M'), 1,
       latin1("Nro. de referencia existente en Dólares: no se puede cambiar la moneda"), foco9999::moneda},
      {"currency changed, the other one free", entrada(8, 'D', "x", 'M'), 2, "", foco9999::referencia},
      {"24.750 characters", entrada(9, 'P', std::string(24750, 'x')), 0, "", foco9999::referencia},
      {"24.751 characters", entrada(9, 'P', std::string(24751, 'x')), 0,
       latin1("La descripción no puede superar los 24.750 caracteres (99 registros de 250)"), foco9999::descripcion},
      {"24.751 with a blank at the end", entrada(9, 'P', std::string(24750, 'x') + "  "), 0, "", foco9999::referencia},
  };
  for (Caso& c : casos) {
    auto f = controlar_grabar(c.e, l, c.fila);
    if (c.mensaje.empty()) {
      EXPECT_FALSE(f) << c.que << ": " << (f ? f->mensaje : "");
    } else {
      ASSERT_TRUE(f) << c.que;
      EXPECT_EQ(f->mensaje, c.mensaje) << c.que;
      EXPECT_EQ(f->foco, c.foco) << c.que;
    }
  }
}

TEST_F(Entrada9999, DescripcionLimpiadaYEnMayusculas) {
  a9999 l(*t);
  struct Caso {
    std::string antes, despues;
  } casos[] = {
      {latin1("áéíóú ÁÉÍÓÚ àèìòù âêîôû äëïöü ç Ç"), "AEIOU AEIOU AEIOU AEIOU AEIOU C C"},
      {latin1("Ñandú ñu"), latin1("ÑANDU ÑU")},
      {"a\tb\"c'd\ne(f)", "A B C D E F "},
      {"   al principio", "   AL PRINCIPIO"},
      {latin1("¿qué? ¡sí! 10% $5 a+b*c/d;e:f,g.h&i-j"), latin1("¿QUE? ¡SI! 10% $5 A+B*C/D;E:F,G.H&I-J")},
  };
  for (const Caso& c : casos) {
    entrada9999 e = entrada(1, 'P', c.antes);
    EXPECT_FALSE(controlar_grabar(e, l, 0)) << c.antes;
    EXPECT_EQ(texto::utf8(e.desc), texto::utf8(c.despues));
  }
  // Cleaned in the box even when a later check refuses it.
  entrada9999 e = entrada(1, 'P', "(((");
  EXPECT_TRUE(controlar_grabar(e, l, 0));
  EXPECT_EQ(e.desc, "   ");
}

TEST(Registros9999, PiezasDe250NumeradasDesde01) {
  struct Caso {
    std::string desc;
    std::vector<std::string> piezas;  // trailing blanks removed
  } casos[] = {
      {std::string(250, 'A'), {std::string(250, 'A')}},
      {std::string(250, 'A') + "B", {std::string(250, 'A'), "B"}},
      {std::string(250, 'A') + "B" + std::string(400, ' '), {std::string(250, 'A'), "B"}},
      {"  X", {"  X"}},
      {std::string(260, ' ') + "Y", {"", std::string(10, ' ') + "Y"}},
  };
  for (const Caso& c : casos) {
    entrada9999 e = entrada(1234, 'D', c.desc);
    const auto r = registros9999(e);
    ASSERT_EQ(r.size(), c.piezas.size()) << c.desc.size();
    for (size_t k = 0; k < r.size(); ++k) {
      EXPECT_EQ(r[k], (std::vector<std::string>{"9999", "001234", "I", "D", "00000123456", texto::ceros(k + 1, 2),
                                                texto::ajustar(c.piezas[k], 250)}));
    }
  }
  EXPECT_EQ(registros9999(entrada(1, 'P', std::string(24750, 'x'))).back()[5], "99");
}

TEST_F(Entrada9999, EscriturasMantienenListaYTablaDeAcuerdo) {
  agregar_registro(*t, "000001", 'P', 1, "uno");
  agregar_registro(*t, "000003", 'P', 1, "tres");
  auto l = std::make_unique<a9999>(*t);
  // The list kept in step must equal a list built anew from the table.
  auto de_acuerdo = [&](const char* paso) {
    a9999 nueva(*t);
    EXPECT_EQ(filas_de(*l), filas_de(nueva)) << paso;
  };

  EXPECT_EQ(l->agregar(registros9999(entrada(2, 'D', std::string(300, 'd')))), 1u);
  de_acuerdo("alta en medio");
  EXPECT_EQ(l->agregar(registros9999(entrada(2, 'P', "dos pesos"))), 2u);
  de_acuerdo("misma referencia en pesos");
  EXPECT_EQ(items_de(*t)[std::pair("000002", 'D')].piezas,
            (std::vector<std::string>{std::string(250, 'd'), std::string(50, 'd')}));

  // Shorter: fewer records, numbered from 01 again; the dollars item untouched.
  const Item dolares = items_de(*t)[std::pair("000002", 'D')];
  EXPECT_EQ(l->modificar(2, registros9999(entrada(2, 'P', std::string(600, 'p')))), 2u);
  EXPECT_EQ(l->modificar(2, registros9999(entrada(2, 'P', "corta"))), 2u);
  de_acuerdo("modificada mas corta");
  EXPECT_EQ(items_de(*t)[std::pair("000002", 'P')].piezas, std::vector<std::string>{"corta"});
  EXPECT_EQ((items_de(*t)[std::pair("000002", 'D')]), dolares);

  // Currency changed: the row moves.
  EXPECT_EQ(l->modificar(3, registros9999(entrada(3, 'D', "tres en dolares"))), 3u);
  EXPECT_EQ(l->modificar(0, registros9999(entrada(1, 'D', "uno en dolares"))), 0u);
  de_acuerdo("moneda cambiada");
  EXPECT_EQ(filas_de(*l), (std::vector<std::string>{
                              "000001D:uno en dolares|",
                              "000002D:" + std::string(250, 'd') + "|" + std::string(50, 'd') + "|",
                              "000002P:corta|",
                              "000003D:tres en dolares|",
                          }));

  // An item without records is refused before the table changes.
  const uint32_t total = t->total();
  EXPECT_THROW(l->modificar(0, {}), tabla::ErrorTabla);
  EXPECT_THROW(l->agregar({}), tabla::ErrorTabla);
  EXPECT_EQ(t->total(), total);
  de_acuerdo("item sin registros");

  // Deleting: the next row, else the new last one, else nothing.
  EXPECT_EQ(l->eliminar(1), 1u);
  de_acuerdo("baja en medio");
  EXPECT_EQ(l->eliminar(2), 1u);
  EXPECT_EQ(l->eliminar(0), 0u);
  EXPECT_EQ(l->eliminar(0), std::nullopt);
  de_acuerdo("todas borradas");
  EXPECT_TRUE(items_de(*t).empty());
  EXPECT_GT(t->total(), 0u) << "deleted records stay until the table is purged";
}

// A child process changes one item over and over and is killed at a random
// moment: the table then holds the item as it was before or after the change,
// complete, and the other items as they were.
TEST_F(Entrada9999, ProcesoMatadoDejaElItemEnteroAntesODespues) {
  const auto version = [](int v) {
    // Three or seven pieces, each piece telling its version.
    return registros9999(entrada(3, 'D', std::string(v == 0 ? 700 : 1700, static_cast<char>('A' + v))));
  };
  if (prueba::es_hijo()) {
    // The child: the parent's folder and whether it deletes, then changes
    // until it is killed.
    const std::string arg = prueba::argumento_hijo();
    const bool con_bajas = arg[0] == 'B';
    auto x = Tabla::abrir(arg.substr(1));
    a9999 l(*x);
    prueba::avisar_listo();
    for (int v = 1;; v = 1 - v) {
      auto fila = l.buscar("000003", 'D');
      if (con_bajas && fila) {
        l.eliminar(*fila);
      } else if (fila) {
        l.modificar(*fila, version(v));
      } else {
        l.agregar(version(v));
      }
    }
  }
  for (int r = 1; r <= 5; ++r) agregar_registro(*t, texto::ceros(r, 6), 'P', 1, "fijo " + std::to_string(r));
  a9999(*t).agregar(version(0));
  t.reset();
  const auto fijos = [&](const Tabla& x) {
    auto m = items_de(x);
    m.erase({"000003", 'D'});
    return m;
  };
  std::map<std::pair<std::string, char>, Item> esperados;
  {
    auto x = Tabla::abrir(dir / "f9999.dbf");
    esperados = fijos(*x);
  }
  const auto piezas_de = [](const std::vector<std::vector<std::string>>& regs) {
    std::vector<std::string> p;
    for (const auto& r : regs) p.emplace_back(texto::recortar_der(r[6]));
    return p;
  };

  std::mt19937 azar(11);
  int vistos[3] = {0, 0, 0};  // absent, version 0, version 1
  for (int prueba = 0; prueba < 30; ++prueba) {
    const bool con_bajas = prueba % 2 == 1;
    auto hijo = prueba::iniciar_hijo((con_bajas ? "B" : "C") + (dir / "f9999.dbf").string());
    std::this_thread::sleep_for(std::chrono::microseconds(2000 + azar() % 40000));
    hijo->matar();
    ASSERT_EQ(hijo->esperar(), -1) << "the child failed before it was killed";

    auto x = Tabla::abrir(dir / "f9999.dbf");
    auto items = items_de(*x);
    EXPECT_EQ(fijos(*x), esperados) << "trial " << prueba;
    auto it = items.find({"000003", 'D'});
    if (it == items.end()) {
      EXPECT_TRUE(con_bajas) << "trial " << prueba << ": the item was lost";
      ++vistos[0];
    } else {
      const bool v0 = it->second.piezas == piezas_de(version(0));
      const bool v1 = it->second.piezas == piezas_de(version(1));
      EXPECT_TRUE(v0 || v1) << "trial " << prueba << ": " << it->second.piezas.size() << " pieces";
      ++vistos[v0 ? 1 : 2];
    }
    // The list built on the table that was left holds the item at most once.
    a9999 l(*x);
    EXPECT_EQ(l.filas(), esperados.size() + (it != items.end()));
    if (it == items.end()) l.agregar(version(0));  // every trial starts with the item stored
    x->depurar();
  }
  EXPECT_GT(vistos[1] + vistos[2], 0);
}

}  // namespace
}  // namespace quelvara
