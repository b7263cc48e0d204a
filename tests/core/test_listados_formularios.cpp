// The listings of the three forms through the scripted user: which previews
// follow one another, with which records, and what the tables look like
// afterwards.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>

#include "apoyo/entorno.h"
#include "apoyo/instalacion.h"
#include "core/comun/texto.h"
#include "core/listados/plan.h"

using namespace quelvara;
using prueba::Instalacion;
using prueba::Registro;
using texto::latin1;
using texto::utf8;

namespace {

// An installation with the shipped layouts.
struct ConInformes : Instalacion {
  ConInformes() {
    std::filesystem::copy(std::filesystem::path(QV_DIR_FUENTES) / "reports", dir / "reports");
    oapp->codent = "00042";
    oapp->noment = "Banco de Prueba";
  }

  // A Form 3055 or 2929 record of one combination, with its due date and
  // amounts (hundredths).
  void agregar(tabla::Tabla& t, Registro r, char moneda, char situacion, std::string_view vencto, long long importe,
               long long impafor) {
    bool f3055 = r.formula == datos::Formula::F3055;
    r.con(3, std::string(1, moneda)).con(4, std::string(1, situacion)).con(f3055 ? 20 : 13, vencto);
    r.con(f3055 ? 21 : 14, texto::ceros(importe, 11));
    auto valores = r.campos;
    valores.push_back(texto::ceros(impafor, 11));
    t.agregar(valores);
  }
  void f3055(int refer, char inst, char mon, char sit, std::string_view vencto = "20301231", long long imp = 100,
             long long afor = 80) {
    agregar(*oapp->f3055, prueba::registro_3055(refer, inst), mon, sit, vencto, imp, afor);
  }
  void f2929(int refer, char inst, char mon, char sit, std::string_view vencto = "20301231", long long imp = 150,
             long long afor = 100) {
    agregar(*oapp->f2929, prueba::registro_2929(refer, inst), mon, sit, vencto, imp, afor);
  }
  void f9999(int refer, char inst, char mon, int nrosec, std::string_view desc, long long imp = 150000) {
    Registro r = prueba::registro_9999(refer, nrosec, desc);
    r.con(3, std::string(1, inst)).con(4, std::string(1, mon)).con(5, texto::ceros(imp, 11));
    oapp->f9999->agregar(r.campos);
  }

  // The texts of every line of every page of each preview, by layout.
  std::vector<std::vector<std::string>> paginas;
  void guardar_textos() {
    ui.al_vista_previa = [this](const listados::Plan& p) {
      std::vector<std::string> ls;
      for (size_t n = 0; n < p.cantidad_paginas(); ++n)
        for (const auto& l : p.pagina(n).lineas) ls.push_back(utf8(l.como_texto()));
      paginas.push_back(ls);
    };
  }
  // A field of each record listed by each preview.
  std::vector<std::vector<std::string>> campos;
  void guardar_campo(const tabla::Tabla& t, const char* campo) {
    int c = t.estructura().posicion(campo);
    ui.al_vista_previa = [this, &t, c](const listados::Plan& p) {
      std::vector<std::string> v;
      for (uint32_t r : p.registros) v.emplace_back(t.valor(r, c));
      campos.push_back(v);
    };
  }
};

const std::string k3055 = "Fórm. 3055 - ";
std::string vista(const std::string& diseno, const std::string& que, size_t n) {
  return diseno + "|" + que + "|" + std::to_string(n);
}

}  // namespace

// Which previews each menu call of Form 3055 gives, in order, over one set of
// records: H pesos 1 (two records), H pesos 2, P dollars 1, M dollars 2,
// N pesos 1, and records of an unknown instrument ("Z", "h") or currency,
// which no listing shows.
TEST(ListadosFormularios, SecuenciasDeLaFormula3055) {
  const std::string hp1 = "Créditos Hipotecarios - Pesos - Situación 1",
                    hp2 = "Créditos Hipotecarios - Pesos - Situación 2",
                    pd1 = "Créditos Prendarios - Dólares - Situación 1", md2 = "Letras - Dólares - Situación 2",
                    np1 = "Otros Creditos - Pesos - Situación 1";
  const std::string dom = "Domicilios legales - ";
  struct Caso {
    const char *inst, *mon;
    std::vector<std::string> vistas;
  } casos[] = {
      {"",
       "",
       {vista("rhipo", k3055 + hp1, 2), vista("rhipo", k3055 + hp2, 1), vista("rhipo", k3055 + md2, 1),
        vista("rprenda", k3055 + np1, 1), vista("rprenda", k3055 + pd1, 1), vista("rdomi", k3055 + dom + hp1, 2),
        vista("rdomi", k3055 + dom + hp2, 1), vista("rdomi", k3055 + dom + md2, 1),
        vista("rdomi", k3055 + dom + np1, 1), vista("rdomi", k3055 + dom + pd1, 1),
        vista("rresumen", "Fórm. 3055 - Resumen de los listados", 5)}},
      {"X",
       "",
       {vista("rdomi", k3055 + dom + hp1, 2), vista("rdomi", k3055 + dom + hp2, 1),
        vista("rdomi", k3055 + dom + md2, 1), vista("rdomi", k3055 + dom + np1, 1),
        vista("rdomi", k3055 + dom + pd1, 1)}},
      {"H", "", {vista("rhipo", k3055 + hp1, 2), vista("rhipo", k3055 + hp2, 1)}},
      {"H", "P", {vista("rhipo", k3055 + hp1, 2), vista("rhipo", k3055 + hp2, 1)}},
      {"H", "D", {}},
      {"M", "", {vista("rhipo", k3055 + md2, 1)}},
      {"N", "", {vista("rprenda", k3055 + np1, 1)}},
      {"P", "D", {vista("rprenda", k3055 + pd1, 1)}},
      {"E", "", {}},
  };
  ConInformes in;
  in.f3055(1, 'H', 'P', '1');
  in.f3055(2, 'H', 'P', '2');
  in.f3055(3, 'P', 'D', '1');
  in.f3055(4, 'H', 'P', '1');
  in.f3055(5, 'M', 'D', '2');
  in.f3055(6, 'N', 'P', '1');
  in.f3055(7, 'Z', 'P', '1');
  in.f3055(8, 'h', 'P', '1');
  in.f3055(9, 'H', 'X', '1');
  in.oapp->f3055->fijar_orden("idenref");
  for (const auto& c : casos) {
    in.ui.eventos.clear();
    in.oapp->listados_3055(c.inst, c.mon);
    EXPECT_EQ(in.ui.vistas(), c.vistas) << c.inst << "," << c.mon << prueba::mostrados(in.ui.mensajes());
    // The notice for the whole run, removed at its end; the order as it was.
    auto avisos = in.ui.de_tipo("aviso");
    ASSERT_EQ(avisos.size(), 2u);
    EXPECT_EQ(avisos[0].texto, "Imprimiendo");
    EXPECT_EQ(avisos[1].texto, "");
    EXPECT_EQ(in.ui.eventos.front().tipo, "aviso");
    EXPECT_EQ(in.ui.eventos.back().tipo, "aviso");
    EXPECT_EQ(in.oapp->f3055->orden(), "idenref");
    EXPECT_TRUE(in.ui.mensajes().empty()) << prueba::mostrados(in.ui.mensajes());
  }
}

// "Todos" with records only in H pesos 1 and P dollars 1: the two instrument
// reports, then the two address listings, then the summary.
TEST(ListadosFormularios, TodosConDosCombinaciones) {
  ConInformes in;
  in.f3055(10, 'P', 'D', '1');
  in.f3055(11, 'H', 'P', '1');
  in.oapp->listados_3055();
  std::vector<std::string> disenos;
  for (auto& e : in.ui.de_tipo("vista")) disenos.push_back(e.texto);
  EXPECT_EQ(disenos, (std::vector<std::string>{"rhipo", "rprenda", "rdomi", "rdomi", "rresumen"}))
      << prueba::mostrados(in.ui.mensajes());
}

// Each report proposes its own file name when saved: form, layout,
// instrument, currency, situation and the period's last day, all of it safe
// as a file name (no accent, no blank, lower case).
TEST(ListadosFormularios, NombreDeArchivoDeCadaInforme) {
  ConInformes in;
  in.f3055(10, 'P', 'D', '1');
  in.f3055(11, 'H', 'P', '2');
  std::vector<std::string> archivos;
  in.ui.al_vista_previa = [&](const listados::Plan& p) { archivos.push_back(p.archivo); };
  in.oapp->listados_3055();
  EXPECT_EQ(archivos, (std::vector<std::string>{
                          "3055_creditos_hipotecarios_pesos_sit2_2026-12-31",
                          "3055_creditos_prendarios_dolares_sit1_2026-12-31",
                          "3055_domicilios_creditos_hipotecarios_pesos_sit2_2026-12-31",
                          "3055_domicilios_creditos_prendarios_dolares_sit1_2026-12-31",
                          "3055_resumen_2026-12-31",
                      }));
  // No period yet: the name goes without a date.
  in.oapp->c_redhas = "        ";
  archivos.clear();
  in.oapp->listados_3055("H", "P");
  EXPECT_EQ(archivos, std::vector<std::string>{"3055_creditos_hipotecarios_pesos_sit2"});
}

TEST(ListadosFormularios, SecuenciasDeLaFormula2929) {
  const std::string k2929 = "Fórm. 2929 - ", dom = "Domicilios legales - ";
  const std::string gp1 = "Pagarés - Pesos - Situación 1", gp2 = "Pagarés - Pesos - Situación 2",
                    gd1 = "Pagarés - Dólares - Situación 1",
                    tp2 = "Saldos deudores de tarjetas de crédito - Pesos - Situación 2";
  struct Caso {
    const char *a, *b;
    std::vector<std::string> vistas;
  } casos[] = {
      // Situation 1 before 2 within each currency.
      {"",
       "",
       {vista("rdocum", k2929 + gp1, 2), vista("rdocum", k2929 + gp2, 1), vista("rdocum", k2929 + gd1, 1),
        vista("rdocum", k2929 + tp2, 1), vista("rdomi2929", k2929 + dom + gp1, 2),
        vista("rdomi2929", k2929 + dom + gp2, 1), vista("rdomi2929", k2929 + dom + gd1, 1),
        vista("rdomi2929", k2929 + dom + tp2, 1), vista("rresumen", "Fórm. 2929 - Resumen de los listados", 4)}},
      // Pesos before dollars within each situation.
      {"M",
       "",
       {vista("rdomi2929", k2929 + dom + gp1, 2), vista("rdomi2929", k2929 + dom + gd1, 1),
        vista("rdomi2929", k2929 + dom + gp2, 1), vista("rdomi2929", k2929 + dom + tp2, 1)}},
      {"G", "", {vista("rdocum", k2929 + gp1, 2), vista("rdocum", k2929 + gd1, 1), vista("rdocum", k2929 + gp2, 1)}},
      // Currency first, then the instrument: both situations in one report.
      {"P", "G", {vista("rdocum", k2929 + "Pagarés - Pesos - Situaciones 1 y 2", 3)}},
      {"D", "G", {vista("rdocum", k2929 + "Pagarés - Dólares - Situaciones 1 y 2", 1)}},
      {"D", "T", {}},
      {"F", "", {}},
  };
  ConInformes in;
  in.f2929(1, 'G', 'P', '2', "20270101");
  in.f2929(2, 'G', 'P', '1', "20280101");
  in.f2929(3, 'G', 'D', '1');
  in.f2929(4, 'T', 'P', '2');
  in.f2929(5, 'G', 'P', '1', "20260601");
  in.f2929(6, 'Q', 'P', '1');
  for (const auto& c : casos) {
    in.ui.eventos.clear();
    in.oapp->listados_2929(c.a, c.b);
    EXPECT_EQ(in.ui.vistas(), c.vistas) << c.a << "," << c.b << prueba::mostrados(in.ui.mensajes());
    EXPECT_EQ(in.ui.de_tipo("aviso").size(), 2u);
    EXPECT_EQ(in.oapp->f2929->orden(), "refmonsit");
  }
  // Pesos of Pagarés: both situations in due-date order.
  in.guardar_campo(*in.oapp->f2929, "vencto");
  in.oapp->listados_2929("P", "G");
  ASSERT_EQ(in.campos.size(), 1u);
  EXPECT_EQ(in.campos[0], (std::vector<std::string>{"20260601", "20270101", "20280101"}));
}

// Form 9999: the pieces of an item joined in sequence order into one row, one
// row per reference and currency, rows by reference, no notice.
TEST(ListadosFormularios, Formula9999JuntaLasPartesDeCadaBien) {
  ConInformes in;
  in.f9999(30, 'A', 'P', 1, "casa");
  in.f9999(20, 'A', 'D', 1, "lote en dolares", 777);
  in.f9999(20, 'A', 'P', 2, "segunda parte");
  in.f9999(20, 'A', 'P', 3, "tercera parte");
  in.f9999(20, 'A', 'P', 1, "primera parte");
  in.f9999(10, 'I', 'P', 1, "inmueble propio");
  in.oapp->f9999->fijar_orden("refasismon");
  const std::string k = "Fórm. 9999 - ",
                    a = "Otros activos no incluidos en los ptos anteriores, a satisfaccion del Orvanto";
  struct Caso {
    const char *inst, *mon;
    std::vector<std::string> vistas;
  } casos[] = {
      {"",
       "",
       {vista("rotact", k + a + " - Pesos", 2), vista("rotact", k + a + " - Dólares", 1),
        vista("rotact", k + "Hipoteca sobre inmuebles propios de la entidad - Pesos", 1),
        vista("rresumen9999", "Fórm. 9999 - Resumen de los listados", 3)}},
      {"A", "", {vista("rotact", k + a + " - Pesos", 2), vista("rotact", k + a + " - Dólares", 1)}},
      {"A", "D", {vista("rotact", k + a + " - Dólares", 1)}},
      {"I", "D", {}},
  };
  for (const auto& c : casos) {
    in.ui.eventos.clear();
    in.oapp->listados_9999(c.inst, c.mon);
    EXPECT_EQ(in.ui.vistas(), c.vistas) << c.inst << "," << c.mon << prueba::mostrados(in.ui.mensajes());
    EXPECT_TRUE(in.ui.de_tipo("aviso").empty());
    EXPECT_EQ(in.oapp->f9999->orden(), "refasismon");
  }
  in.guardar_textos();
  in.oapp->listados_9999("A", "P");
  ASSERT_EQ(in.paginas.size(), 1u) << prueba::mostrados(in.ui.mensajes());
  std::string todo;
  for (auto& l : in.paginas[0]) todo += l + "\n";
  auto p1 = todo.find("primera parte"), p2 = todo.find("segunda parte"), p3 = todo.find("tercera parte"),
       casa = todo.find("casa");
  EXPECT_TRUE(p1 < p2 && p2 < p3 && p3 < casa && casa != std::string::npos) << todo;
  EXPECT_EQ(todo.find("lote en dolares"), std::string::npos);
  EXPECT_NE(todo.find("Bienes listados: 2"), std::string::npos) << todo;
  EXPECT_NE(todo.find("3.000,00"), std::string::npos) << todo;  // 1.500,00 twice
}

// Each report ends with its count and exact totals; the summary has one row
// per combination and the grand total.
TEST(ListadosFormularios, TotalesExactosYResumen) {
  ConInformes in;
  in.f3055(1, 'H', 'P', '1', "20300101", 123456, 98765);
  in.f3055(2, 'H', 'P', '1', "20290101", 44, 35);
  in.f3055(3, 'H', 'P', '1', "20310101", 99999999999, 79999999999);
  in.f3055(4, 'N', 'D', '2', "20290101", 10, 8);
  in.guardar_textos();
  in.oapp->listados_3055();
  ASSERT_EQ(in.paginas.size(), 5u) << prueba::mostrados(in.ui.mensajes());
  auto linea_con = [](const std::vector<std::string>& ls, const std::string& que) {
    for (auto& l : ls)
      if (l.find(que) != std::string::npos) return l;
    return std::string("<sin «" + que + "»>");
  };
  std::string total = linea_con(in.paginas[0], "Registros listados:");
  EXPECT_NE(total.find("Registros listados: 3"), std::string::npos) << total;
  EXPECT_NE(total.find("1.000.001.234,99"), std::string::npos) << total;  // 999.999.999,99 + 1.234,56 + 0,44
  EXPECT_NE(total.find("800.000.987,99"), std::string::npos) << total;    // 799.999.999,99 + 987,65 + 0,35
  std::string dom = linea_con(in.paginas[2], "Registros listados:");
  EXPECT_NE(dom.find("Registros listados: 3 - Importe: 1.000.001.234,99 - Importe aforado: 800.000.987,99"),
            std::string::npos)
      << dom;
  const auto& resumen = in.paginas[4];
  EXPECT_NE(linea_con(resumen, "Créditos Hipotecarios - Pesos - Situación 1").find("1.000.001.234,99"),
            std::string::npos);
  std::string general = linea_con(resumen, "Total general");
  EXPECT_NE(general.find("1.000.001.235,09"), std::string::npos) << general;
  EXPECT_NE(general.find("800.000.988,07"), std::string::npos) << general;
  EXPECT_NE(general.find(" 4 "), std::string::npos) << general;
}

// A layout that cannot be read is reported and ends the run; the table keeps
// its order.
TEST(ListadosFormularios, DisenoFaltanteSeInforma) {
  ConInformes in;
  in.f3055(1, 'H', 'P', '1');
  std::filesystem::remove(in.dir / "reports" / "rhipo.informe");
  in.oapp->f3055->fijar_orden("refer");
  in.oapp->listados_3055("H");
  EXPECT_TRUE(in.ui.de_tipo("vista").empty());
  auto m = in.ui.de_tipo("mensaje");
  ASSERT_EQ(m.size(), 1u);
  EXPECT_NE(m[0].texto.find("No se encuentra el diseño de informe"), std::string::npos);
  EXPECT_EQ(m[0].icono, Icono::Error);
  EXPECT_EQ(in.oapp->f3055->orden(), "refer");
  EXPECT_EQ(in.ui.de_tipo("aviso").back().texto, "");
}

// The text of one small listing of each layout, against the files in
// tests/golden (QUELVARA_GOLDEN_ESCRIBIR=1 writes them anew).
TEST(ListadosFormularios, TextoDeCadaDisenoComoElDeReferencia) {
  ConInformes in;
  in.f3055(101, 'H', 'P', '1', "20300615", 12345678, 9876542);
  in.f3055(102, 'H', 'P', '1', "20290101", 500000, 400000);
  in.f3055(103, 'P', 'D', '1', "20310101", 250000, 200000);
  in.f3055(104, 'E', 'P', '2', "20320101", 99, 79);
  in.f2929(201, 'G', 'P', '1', "20300101", 300000, 200000);
  in.f2929(202, 'G', 'P', '2', "20290101", 150, 100);
  in.f9999(301, 'A', 'P', 1,
           latin1("Tractor usado marca de prueba, modelo uno, año 2010, con cabina cerrada, motor diésel de seis "
                  "cilindros, tracción doble, cubiertas nuevas, en buen estado de uso y conservación."));
  in.f9999(301, 'A', 'P', 2, "Con acoplado.");
  in.guardar_textos();
  struct Caso {
    const char* diseno;
    std::function<void()> llamar;
  } casos[] = {
      {"rhipo", [&] { in.oapp->listados_3055("H", "P"); }},    {"rprenda", [&] { in.oapp->listados_3055("P"); }},
      {"rfideico", [&] { in.oapp->listados_3055("E", "P"); }}, {"rdomi", [&] { in.oapp->listados_3055("X"); }},
      {"rdocum", [&] { in.oapp->listados_2929("P", "G"); }},   {"rdomi2929", [&] { in.oapp->listados_2929("M"); }},
      {"rotact", [&] { in.oapp->listados_9999("A"); }},        {"rresumen", [&] { in.oapp->listados_3055(); }},
      {"rresumen9999", [&] { in.oapp->listados_9999(); }},
  };
  const auto carpeta = std::filesystem::path(QV_DIR_PRUEBAS) / "golden";
  for (const auto& c : casos) {
    in.paginas.clear();
    c.llamar();
    ASSERT_FALSE(in.paginas.empty()) << c.diseno << prueba::mostrados(in.ui.mensajes());
    // The first preview of the call, or the last one for the summary.
    const auto& ls = std::string_view(c.diseno).starts_with("rresumen") ? in.paginas.back() : in.paginas.front();
    std::string texto;
    for (auto& l : ls) texto += l + "\n";
    const auto archivo = carpeta / (std::string(c.diseno) + ".txt");
    if (prueba::escribir_golden()) std::ofstream(archivo, std::ios::binary) << texto;
    std::ifstream f(archivo, std::ios::binary);
    std::stringstream esperado;
    esperado << f.rdbuf();
    EXPECT_EQ(texto, esperado.str()) << c.diseno;
  }
}

// Every shipped layout reads and fits its page; a failure carries the
// layout's own message, the one the clerk would see.
TEST(ListadosFormularios, CadaDisenoDeReportsSeLee) {
  const auto carpeta = std::filesystem::path(QV_DIR_FUENTES) / "reports";
  size_t leidos = 0;
  for (const auto& e : std::filesystem::directory_iterator(carpeta)) {
    if (e.path().extension() != ".informe") continue;
    const std::string nombre = e.path().stem().string();
    try {
      const listados::Diseno d = listados::cargar_diseno(carpeta, nombre);
      EXPECT_FALSE(d.columnas.empty()) << nombre;
    } catch (const listados::ErrorDiseno& error) {
      ADD_FAILURE() << utf8(error.what());
    }
    ++leidos;
  }
  EXPECT_GE(leidos, 11u);  // the seven listings, their two summaries and the two error lists
}
