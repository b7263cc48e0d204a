// quelvara-cli comparar end to end over two presentations that presentar
// wrote from batch files with known changes; the comparison over lines in
// memory; wrong calls and unreadable files.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "apoyo/carpeta_temporal.h"
#include "apoyo/cli.h"
#include "apoyo/planilla.h"
#include "apoyo/registros.h"
#include "core/comun/texto.h"
#include "core/planilla/libro.h"
#include "core/presentacion/comparacion.h"

namespace quelvara {
namespace {

namespace fs = std::filesystem;
using datos::Formula;

class CliComparar : public ::testing::Test {
 protected:
  prueba::CarpetaTemporal dir;

  fs::path lote(const std::string& nombre, const std::vector<prueba::Registro>& rs) {
    prueba::escribir_lote(dir / nombre, rs);
    return dir / nombre;
  }

  // A presentation written by presentar for the period given.
  fs::path presentar(const std::string& nombre, const std::string& desde, const std::string& hasta,
                     const std::vector<prueba::Registro>& r2929, const std::vector<prueba::Registro>& r3055,
                     const std::vector<prueba::Registro>& r9999) {
    const fs::path salida = dir / nombre;
    const prueba::Corrida r = prueba::correr_cli({"presentar", "--entidad", "123", "--desde", desde, "--hasta", hasta,
                                                  "--f2929", lote(nombre + "_2929.txt", r2929).string(), "--f3055",
                                                  lote(nombre + "_3055.txt", r3055).string(), "--f9999",
                                                  lote(nombre + "_9999.txt", r9999).string(), "--salida",
                                                  salida.string()},
                                                 dir.ruta());
    EXPECT_EQ(r.estado, 0) << r.salida << r.errores;
    return salida;
  }

  prueba::Corrida comparar(const fs::path& antes, const fs::path& ahora, bool resumen = false) {
    std::vector<std::string> a = {"comparar", "--anterior", antes.string(), "--actual", ahora.string()};
    if (resumen) a.push_back("--resumen");
    return prueba::correr_cli(a, dir.ruta());
  }
};

TEST_F(CliComparar, AltasBajasYCambiosDeImporteYCuit) {
  using prueba::registro_2929, prueba::registro_3055, prueba::registro_9999;
  const fs::path antes = presentar("antes", "20260101", "20261231", {registro_2929(1)},
                                   {registro_3055(1), registro_3055(2), registro_3055(3), registro_3055(4)},
                                   {registro_9999(5, 1, "CASA"), registro_9999(5, 2, "QUINTA")});
  // Another period: the stamp alone changes no record.
  const fs::path ahora = presentar("ahora", "20260201", "20261130", {registro_2929(1)},
                                   {registro_3055(5), registro_3055(4).con(6, prueba::cuit_valido(40)),
                                    registro_3055(3).con(21, "00000000100"), registro_3055(1)},
                                   {registro_9999(5, 2, "CON PILETA"), registro_9999(5, 1, "CASA")});

  const std::string nombre = texto::utf8(texto::latin1("MARÍA GÓMEZ"));
  const std::string casa = "CASA" + std::string(246, ' ');
  prueba::Corrida r = comparar(antes, ahora);
  EXPECT_EQ(r.estado, 1) << r.errores;
  EXPECT_EQ(r.errores, "");
  EXPECT_EQ(r.salida, "3055\t000002P1H\tbaja\tNROIDEN\t" + prueba::cuit_valido(2) +
                          "\t\n"
                          "3055\t000002P1H\tbaja\tNOMBRE\t" +
                          nombre +
                          "\t\n"
                          "3055\t000002P1H\tbaja\tIMPORTE\t0,07\t\n"
                          "3055\t000003P1H\tcambio\tIMPORTE\t0,07\t1,00\n"
                          "3055\t000003P1H\tcambio\tIMPAFOR\t0,06\t0,80\n"
                          "3055\t000004P1H\tcambio\tNROIDEN\t" +
                          prueba::cuit_valido(4) + "\t" + prueba::cuit_valido(40) +
                          "\n"
                          "3055\t000005P1H\talta\tNROIDEN\t\t" +
                          prueba::cuit_valido(5) +
                          "\n"
                          "3055\t000005P1H\talta\tNOMBRE\t\t" +
                          nombre +
                          "\n"
                          "3055\t000005P1H\talta\tIMPORTE\t\t0,07\n"
                          "9999\t000005P\tcambio\tDESC\t" +
                          casa + "QUINTA\t" + casa + "CON PILETA\n");

  r = comparar(antes, ahora, true);
  EXPECT_EQ(r.estado, 1) << r.errores;
  EXPECT_EQ(r.salida,
            "2929\taltas\t0\n2929\tbajas\t0\n2929\tcambios\t0\n"
            "2929\tG\tP\timporte\t3,00\t3,00\t0,00\n"
            "2929\tG\tP\taforo\t2,00\t2,00\t0,00\n"
            "3055\taltas\t1\n3055\tbajas\t1\n3055\tcambios\t2\n"
            "3055\tH\tP\timporte\t0,28\t1,21\t0,93\n"  // 4 x 7; 7 + 7 + 100 + 7
            "3055\tH\tP\taforo\t0,24\t0,98\t0,74\n"    // 4 x 6; 6 + 6 + 80 + 6
            "9999\taltas\t0\n9999\tbajas\t0\n9999\tcambios\t1\n"
            "9999\tA\tP\timporte\t1.500,00\t1.500,00\t0,00\n");

  // The same in a spreadsheet: the key and the CUIT as texts, amounts as
  // numbers; the totals on a sheet of their own.
  if (planilla::disponible()) {
    r = prueba::correr_cli({"comparar", "--anterior", antes.string(), "--actual", ahora.string(), "--xlsx",
                            (dir / "c.xlsx").string()},
                           dir.ruta());
    EXPECT_EQ(r.estado, 1) << r.errores;
    EXPECT_EQ(r.salida, "");
    const std::vector<prueba::HojaLeida> h = prueba::leer_planilla(dir / "c.xlsx");
    ASSERT_EQ(h.size(), 2u);
    EXPECT_EQ(h[0].nombre, "Diferencias");
    ASSERT_EQ(h[0].filas.size(), 11u);  // the headings and the ten lines printed above
    using F = std::vector<std::string>;
    EXPECT_EQ(h[0].filas[0], (F{"*s:Fórmula", "*s:Clave", "*s:Novedad", "*s:Campo", "*s:Antes", "*s:Ahora"}));
    EXPECT_EQ(h[0].filas[3], (F{"s:3055", "s:000002P1H", "s:baja", "s:IMPORTE", "n:0.07:#,##0.00"}));
    EXPECT_EQ(h[0].filas[4], (F{"s:3055", "s:000003P1H", "s:cambio", "s:IMPORTE", "n:0.07:#,##0.00", "n:1:#,##0.00"}));
    EXPECT_EQ(h[0].filas[6], (F{"s:3055", "s:000004P1H", "s:cambio", "s:NROIDEN", "s:" + prueba::cuit_valido(4),
                                "s:" + prueba::cuit_valido(40)}));
    EXPECT_EQ(h[0].filas[7], (F{"s:3055", "s:000005P1H", "s:alta", "s:NROIDEN", "", "s:" + prueba::cuit_valido(5)}));
    EXPECT_EQ(h[1].nombre, "Totales");
    const F totales_3055 = {"s:3055",         "s:H", "s:P", "s:importe", "n:0.28:#,##0.00", "n:1.21:#,##0.00",
                            "n:0.93:#,##0.00"};
    EXPECT_NE(std::find(h[1].filas.begin(), h[1].filas.end(), totales_3055), h[1].filas.end());
    EXPECT_NE(std::find(h[1].filas.begin(), h[1].filas.end(), F{"s:3055", "", "", "s:cambios", "n:2:0"}),
              h[1].filas.end());
  }

  // A "--" among the options, as presentar admits.
  r = prueba::correr_cli({"comparar", "--", "--anterior", antes.string(), "--actual", antes.string()}, dir.ruta());
  EXPECT_EQ(r.estado, 0) << r.errores;
  EXPECT_EQ(r.salida, "");
}

// Lines handed over in memory: LF alone and a last line without its end are
// read; records of equal key pair in their order; an item's pieces join in
// sequence order whatever the order of the lines.
TEST(Comparacion, LineasEnMemoria) {
  auto linea_3055 = [](int refer, const std::string& cuit) {
    const std::string l =
        "00123"
        "20260101"
        "20261231" +
        prueba::registro_3055(refer).con(6, cuit).linea();
    return l + "00000000006" + "2.00      ";
  };
  auto linea_9999 = [](int sec, const std::string& desc) {
    return "00123"
           "20260101"
           "20261231" +
           prueba::registro_9999(7, sec, desc).linea() + "2.00      ";
  };
  const std::string a = linea_3055(1, "20000000001") + "\n" + linea_3055(1, "20000000002") + "\r\n";
  const std::string b = linea_3055(1, "20000000001") + "\n" + linea_3055(1, "20000000003") + "\n" +
                        linea_3055(1, "20000000004");
  const presentacion::Presentados pa(Formula::F3055, a, "a"), pb(Formula::F3055, b, "b");
  const presentacion::ComparacionFormulario c = presentacion::comparar(pa, pb);
  EXPECT_EQ(c.cambios, 1u);
  EXPECT_EQ(c.altas, 1u);
  EXPECT_EQ(c.bajas, 0u);
  ASSERT_EQ(c.diferencias.size(), 2u);
  const std::vector<presentacion::CampoCambiado> k = presentacion::campos_cambiados(pa, pb, c.diferencias[0]);
  ASSERT_EQ(k.size(), 1u);
  EXPECT_EQ(k[0].antes, "20000000002");
  EXPECT_EQ(k[0].ahora, "20000000003");
  EXPECT_EQ(pb.valor(c.diferencias[1].actual, "nroiden"), "20000000004");

  const std::string d = linea_9999(2, "DOS") + "\r\n" + linea_9999(1, "UNO") + "\r\n";
  const presentacion::Presentados p9(Formula::F9999, d, "d");
  ASSERT_EQ(p9.cantidad(), 1u);
  EXPECT_EQ(p9.clave(0), "000007P");
  EXPECT_EQ(texto::recortar_der(p9.valor(0, "desc")), "UNO" + std::string(247, ' ') + "DOS");
}

TEST_F(CliComparar, LlamadasErroneasYArchivosIlegibles) {
  const fs::path buena = presentar("buena", "20260101", "20261231", {}, {prueba::registro_3055(1)}, {});
  const fs::path incompleta = dir / "incompleta";
  fs::copy(buena, incompleta);
  fs::remove(incompleta / "p9999.txt");
  const fs::path corta = dir / "corta";
  fs::copy(buena, corta);
  prueba::escribir_lote(corta / "p3055.txt", {prueba::leer_lineas(buena / "p3055.txt")[0], "00123"});

  const std::string a = buena.string();
  struct Caso {
    std::vector<std::string> args;
    std::string mensaje;
  };
  const std::vector<Caso> casos = {
      {{"comparar"}, "falta la opción --anterior"},
      {{"comparar", "--anterior", a}, "falta la opción --actual"},
      {{"comparar", "--anterior", a, "--actual"}, "falta el valor de --actual"},
      {{"comparar", "--anterior", "", "--actual", a}, "falta el valor de --anterior"},
      {{"comparar", "--anterior", a, "--anterior", a, "--actual", a}, "la opción --anterior está repetida"},
      {{"comparar", "--anterior", a, "--actual", a, "--nada"}, "opción desconocida: --nada"},
      {{"comparar", "--anterior", a, "--actual", a, "otro"}, "sobra el argumento otro"},
      {{"comparar", "--anterior", a, "--actual", incompleta.string()},
       "no se puede leer el archivo " + (incompleta / "p9999.txt").string()},
      {{"comparar", "--anterior", corta.string(), "--actual", a},
       "La línea 2 de " + (corta / "p3055.txt").string() + " no tiene 361 caracteres."},
  };
  for (const Caso& c : casos) {
    const prueba::Corrida r = prueba::correr_cli(c.args, dir.ruta());
    EXPECT_EQ(r.estado, 2) << c.mensaje;
    EXPECT_EQ(r.salida, "") << c.mensaje;
    EXPECT_NE(r.errores.find(c.mensaje), std::string::npos) << r.errores;
  }
}

}  // namespace
}  // namespace quelvara
