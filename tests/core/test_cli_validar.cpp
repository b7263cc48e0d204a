// quelvara-cli validar end to end: the rows printed, their order, the exit status.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "apoyo/cli.h"
#include "apoyo/carpeta_temporal.h"
#include "apoyo/planilla.h"
#include "apoyo/registros.h"
#include "core/comun/texto.h"
#include "core/planilla/libro.h"

namespace quelvara {
namespace {

namespace fs = std::filesystem;
using prueba::Registro;

using prueba::Corrida;

Corrida correr(const std::vector<std::string>& args, const fs::path& carpeta) {
  return prueba::correr_cli(args, carpeta);
}

class CliValidar : public ::testing::Test {
 protected:
  prueba::CarpetaTemporal dir;

  std::string lote(const std::vector<std::string>& lineas, std::string_view fin = "\r\n") {
    prueba::escribir_lote(dir / "lote.txt", lineas, fin);
    return (dir / "lote.txt").string();
  }
  Corrida validar(const std::string& formula, const std::string& archivo) {
    return correr({"validar", "--formula", formula, "--hasta", std::string(prueba::periodo_hasta), archivo},
                  dir.ruta());
  }
};

TEST_F(CliValidar, LoteValidoNoMuestraNada) {
  const Corrida r = validar("3055", lote({prueba::registro_3055(2).linea(), "", prueba::registro_3055(1).linea()}));
  EXPECT_EQ(r.estado, 0) << r.salida << r.errores;
  EXPECT_EQ(r.salida, "");
  EXPECT_EQ(r.errores, "");
}

// Control bytes of a reference go into the printed message escaped, so that
// every row keeps its four fields on one line.
TEST_F(CliValidar, CaracteresDeControlEscapadosEnElMensaje) {
  const struct {
    std::string refer, impreso;
  } casos[] = {
      {"1\t2", "1\\t2"},
      {"a\\b", "a\\\\b"},
      {std::string("\0\x1a", 2), "\\x00\\x1a"},
      {"\x1f\x7f", "\\x1f\\x7f"},
      {"\x80\x85\x9f", "\\x80\\x85\\x9f"},
      {"\xa0\xf1x", "\xc2\xa0\xc3\xb1x"},  // not control characters: as they are, in UTF-8
  };
  std::vector<std::string> lineas;
  for (const auto& c : casos) lineas.push_back(prueba::registro_3055(1).con(2, c.refer).linea());
  const Corrida r = validar("3055", lote(lineas));
  EXPECT_EQ(r.estado, 1) << r.errores;
  std::string esperado;
  int n = 0;
  for (const auto& c : casos) {
    // The reference's trailing blanks end the message and are not printed.
    esperado += "3055\t" + std::to_string(++n) + "\t2\tNro. Referencia no numérico.   Nro. Ref. " + c.impreso + "\n";
  }
  EXPECT_EQ(r.salida, esperado);
}

TEST_F(CliValidar, FilasEnElOrdenDeRegistroYCampo) {
  // Scanned by reference (3 after 1), listed by record number; the cut message
  // and the UTF-8 accents as stored.
  Registro a = prueba::registro_3055(3, 'P').con(7, "").con(17, "x");  // the long, cut message
  Registro b = prueba::registro_3055(1).con(3, "X").con(5, "Z").con(18, "");
  const Corrida r = validar("3055", lote({a.linea(), "   ", b.linea()}, "\n"));
  EXPECT_EQ(r.estado, 1) << r.errores;
  EXPECT_EQ(r.salida,
            "3055\t1\t7\tNombre no informado.   Nro. Ref. 000003\n"
            "3055\t1\t17\tFolio Real o Matrícula debe ser blancos para Prendas, Otros Creditos y Fideicomisos."
            "   Nro. Ref. 000\n"
            "3055\t2\t3\tMoneda errónea.   Nro. Ref. 000001\n"
            "3055\t2\t5\tTipo de Instrumento inválido.   Nro. Ref. 000001\n");
}

// --xlsx: the same rows in a spreadsheet instead of the standard output; a
// file that cannot be written is a failed call, with nothing left.
TEST_F(CliValidar, FilasEnUnaPlanilla) {
  if (!planilla::disponible()) GTEST_SKIP() << "programa sin exportación a planillas";
  const std::string archivo = lote({prueba::registro_3055(1).con(3, "X").linea(), prueba::registro_3055(2).linea()});
  const fs::path destino = dir / "errores.xlsx";
  Corrida r = correr({"validar", "--formula", "3055", "--hasta", std::string(prueba::periodo_hasta), "--xlsx",
                      destino.string(), archivo},
                     dir.ruta());
  EXPECT_EQ(r.estado, 1) << r.errores;
  EXPECT_EQ(r.salida, "");
  const std::vector<prueba::HojaLeida> h = prueba::leer_planilla(destino);
  ASSERT_EQ(h.size(), 1u);
  ASSERT_EQ(h[0].filas.size(), 2u);
  EXPECT_EQ(h[0].filas[1],
            (std::vector<std::string>{"s:3055", "n:1:0", "n:3:0", "s:Moneda errónea.   Nro. Ref. 000001"}));

  const fs::path sin_carpeta = dir / "no_existe" / "e.xlsx";
  r = correr({"validar", "--formula", "3055", "--hasta", std::string(prueba::periodo_hasta), "--xlsx",
              sin_carpeta.string(), archivo},
             dir.ruta());
  EXPECT_EQ(r.estado, 2);
  EXPECT_NE(r.errores.find("No se puede escribir la planilla"), std::string::npos) << r.errores;
  EXPECT_FALSE(fs::exists(dir / "no_existe"));
  r = correr({"validar", "--formula", "3055", "--hasta", std::string(prueba::periodo_hasta), "--resumen", "--xlsx",
              destino.string(), archivo},
             dir.ruta());
  EXPECT_EQ(r.estado, 2);
  EXPECT_NE(r.errores.find("--xlsx no va con"), std::string::npos) << r.errores;
}

TEST_F(CliValidar, EmpatesEnElOrdenEscritoYAnteriorComoGuardado) {
  // Record 2 writes two rows on field 5: the changed amount (rule 4) before
  // the non-numeric amount (rule 5). Record 3 is compared with record 1, the
  // last stored, as record 2 failed.
  Registro uno = prueba::registro_9999(7, 1, "casa");
  Registro dos = prueba::registro_9999(7, 2, "quinta").con(5, "0000015000A");
  Registro tres = prueba::registro_9999(7, 2, "casa");
  const Corrida r = validar("9999", lote({uno.linea(), dos.linea(), tres.linea()}));
  EXPECT_EQ(r.estado, 1) << r.errores;
  EXPECT_EQ(r.salida,
            "9999\t2\t5\tMoneda distinta para el mismo Nro. de Referencia.   Nro. Ref. 000007\n"
            "9999\t2\t5\tImporte no numérico.   Nro. Ref. 000007\n"
            "9999\t2\t6\tNro. de Secuencia debe ser 01.   Nro. Ref. 000007\n"
            "9999\t3\t2\tNro.Referencia repetido.   Nro. Ref. 000007\n");
}

TEST_F(CliValidar, Formula2929DuplicadoYReferenciaRepetida) {
  Registro g = prueba::registro_2929(1);
  for (auto& c : g.campos) c = texto::mayusculas(c);
  const Corrida r = validar("2929", lote({g.linea(), g.linea()}));
  EXPECT_EQ(r.estado, 1);
  EXPECT_EQ(r.salida,
            "2929\t2\t0\tRegistro duplicado.   Nro. Ref. 000001\n"
            "2929\t2\t2\tNro. Referencia repetido.   Nro. Ref. 000001\n");
}

TEST_F(CliValidar, LlamadasErroneasYAyuda) {
  const std::string ok = lote({prueba::registro_2929(1).linea()});
  fs::create_directories(dir / "carpeta");
  const std::vector<std::vector<std::string>> malas = {
      {"validar"},
      {"validar", "--formula", "2929", ok},
      {"validar", "--hasta", "20261231", ok},
      {"validar", "--formula", "1234", "--hasta", "20261231", ok},
      {"validar", "--formula", "2929", "--hasta", "20261331", ok},
      {"validar", "--formula", "2929", "--hasta", "2026123", ok},
      {"validar", "--formula", "2929", "--hasta", "20261231"},
      {"validar", "--formula", "2929", "--hasta", "20261231", ok, ok},
      {"validar", "--formula", "2929", "--hasta", "20261231", "--otra", ok},
      {"validar", "--formula", "2929", "--hasta", "20261231", (dir / "no_existe.txt").string()},
      {"validar", "--formula", "2929", "--hasta", "20261231", (dir / "carpeta").string()},
      {"validar", "--formula", "2929", "--formula", "3055", "--hasta", "20261231", ok},
      {"validar", "--formula", "2929", ok, "--hasta"},
      {"validar", "--presentacion", "--formula", "2929", "--presentacion", "--hasta", "20261231", ok},
      {},
      {"comprobar"},
  };
  for (const auto& a : malas) {
    const Corrida r = correr(a, dir.ruta());
    std::string llamada;
    for (const auto& x : a) llamada += x + " ";
    EXPECT_EQ(r.estado, 2) << llamada;
    EXPECT_EQ(r.salida, "") << llamada;
    ASSERT_FALSE(r.errores.empty()) << llamada;
    EXPECT_EQ(r.errores.find('\n'), r.errores.size() - 1) << llamada << r.errores;  // one line
  }
  // Options in any order.
  EXPECT_EQ(correr({"validar", ok, "--hasta", "20261231", "--formula", "2929"}, dir.ruta()).estado, 0);
  // After "--", a file whose name begins with a dash.
  const fs::path antes = fs::current_path();
  fs::copy_file(ok, dir / "-x");
  fs::current_path(dir.ruta());
  const Corrida guion = correr({"validar", "--formula", "2929", "--hasta", "20261231", "--", "-x"}, dir.ruta());
  const Corrida sin_guion = correr({"validar", "--formula", "2929", "--hasta", "20261231", "-x"}, dir.ruta());
  const Corrida dos = correr({"validar", "--formula", "2929", "--hasta", "20261231", "--", "-x", "--"}, dir.ruta());
  fs::current_path(antes);
  EXPECT_EQ(guion.estado, 0) << guion.errores;
  EXPECT_EQ(sin_guion.estado, 2);
  EXPECT_EQ(dos.estado, 2) << "sobra el segundo --";
  const Corrida ayuda = correr({"--help"}, dir.ruta());
  EXPECT_EQ(ayuda.estado, 0);
  EXPECT_NE(ayuda.salida.find("validar --formula F --hasta AAAAMMDD [--xlsx PLANILLA] [--] ARCHIVO"),
            std::string::npos);
  EXPECT_NE(ayuda.salida.find("fórmula"), std::string::npos);
}


TEST_F(CliValidar, DetalleYResumen) {
  // A tab in the currency must not split the row's columns.
  Registro a = prueba::registro_3055(3).con(7, "").con(3, "\t");
  Registro b = prueba::registro_3055(1);
  const std::string archivo = lote({a.linea(), b.linea()});
  auto con = [&](const std::string& opcion) {
    return correr({"validar", "--formula", "3055", "--hasta", "20261231", opcion, archivo}, dir.ruta());
  };
  const Corrida simple = validar("3055", archivo);
  const Corrida d = con("--detalle");
  EXPECT_EQ(d.estado, 1) << d.errores;
  EXPECT_EQ(d.errores, "");
  EXPECT_EQ(
      d.salida,
      "3055\t1\t3\tMoneda errónea.   Nro. Ref. 000003\tmoneda\t11\t11\t\\x09\tuna de: P, D\n"
      "3055\t1\t7\tNombre no informado.   Nro. Ref. 000003\tnombre\t25\t74\t" +
          [] {
            std::string p;
            for (int i = 0; i < 50; ++i) p += "·";
            return p;
          }() +
          "\tno en blanco\n");
  // The first four columns are the plain output's.
  std::string cuatro;
  std::istringstream lineas(d.salida);
  for (std::string l; std::getline(lineas, l);) {
    size_t p = 0;
    for (int k = 0; k < 4; ++k) p = l.find('\t', p) + 1;
    cuatro += l.substr(0, p - 1) + "\n";
  }
  EXPECT_EQ(cuatro, simple.salida);

  const Corrida r = con("--resumen");
  EXPECT_EQ(r.estado, 1);
  EXPECT_EQ(r.salida,
            "Registros leídos: 2 - Registros con errores: 1 - Filas de error: 2\n"
            "Mensajes más frecuentes: Moneda errónea. (1); Nombre no informado. (1)\n");
  const Corrida valido = correr({"validar", "--formula", "3055", "--hasta", "20261231", "--resumen",
                                 lote({prueba::registro_3055(1).linea()})},
                                dir.ruta());
  EXPECT_EQ(valido.estado, 0);
  EXPECT_EQ(valido.salida, "Registros leídos: 1 - Registros con errores: 0 - Filas de error: 0\n");

  for (const auto& malas :
       std::vector<std::vector<std::string>>{{"--detalle", "--resumen"}, {"--detalle", "--detalle"}}) {
    const Corrida m = correr({"validar", "--formula", "3055", "--hasta", "20261231", malas[0], malas[1], archivo},
                             dir.ruta());
    EXPECT_EQ(m.estado, 2) << malas[1];
    EXPECT_EQ(m.salida, "");
  }
}

// A Form 2929 file validated as 3055: said once, before the rows, apart from them.
TEST_F(CliValidar, AvisoDeArchivoDeOtraFormula) {
  std::vector<std::string> l;
  for (int i = 1; i <= 3; ++i) l.push_back(prueba::registro_2929(i).linea());
  const std::string archivo = lote(l);
  const Corrida d = correr({"validar", "--formula", "3055", "--hasta", "20261231", "--detalle", archivo}, dir.ruta());
  EXPECT_EQ(d.estado, 1);
  EXPECT_EQ(d.errores,
            "El archivo parece ser de la fórmula 2929: 3 de sus 3 líneas llevan 2929 en las columnas 1 a 4; se "
            "validó como fórmula 3055.\n"
            "Las líneas tienen 224 caracteres; la fórmula 3055 espera 319.\n");
  EXPECT_EQ(d.salida.find("El archivo"), std::string::npos);
  const Corrida r = correr({"validar", "--formula", "3055", "--hasta", "20261231", "--resumen", archivo}, dir.ruta());
  EXPECT_EQ(r.salida.find("El archivo parece ser de la fórmula 2929"), 0u) << r.salida;
  // Without the options, no warning anywhere.
  const Corrida simple = validar("3055", archivo);
  EXPECT_EQ(simple.errores, "");
  EXPECT_EQ(simple.salida.find("El archivo"), std::string::npos);

  // Lines longer than the longest length counted one by one: the warning's
  // every word in the output's UTF-8, none encoded twice.
  const std::string largas = lote({std::string(5000, 'x'), std::string(5000, 'y')});
  const Corrida lr = correr({"validar", "--formula", "3055", "--hasta", "20261231", "--resumen", largas}, dir.ruta());
  EXPECT_NE(lr.salida.find("Las líneas tienen más de 4096 caracteres; la fórmula 3055 espera 319.\n"),
            std::string::npos)
      << lr.salida;
  EXPECT_EQ(lr.salida.find("\xC3\x83"), std::string::npos) << lr.salida;  // "Ã": a UTF-8 text taken for ISO 8859-1
}

// With --presentacion the records are checked as stored, in the
// presentation's order: two identical lines whose description holds an
// accent are stored alike (cleaned), so the second is a duplicate there,
// while the import compares it with the cleaned first only.
TEST_F(CliValidar, ComoLaPresentacion) {
  const std::string ref = "   Nro. Ref. 000004";
  const Registro a = prueba::registro_9999(4, 1, texto::latin1("campo en Córdoba"));
  const std::string archivo = lote({prueba::registro_9999(9, 1).linea(), a.linea(), a.linea()});
  const struct {
    std::vector<std::string> opciones;
    std::string salida;
  } casos[] = {
      {{}, "9999\t3\t6\tNro. de Secuencia no correlativo." + ref + "\n"},
      {{"--presentacion"},
       "9999\t3\t0\tRegistro duplicado." + ref + "\n9999\t3\t2\tNro.Referencia repetido." + ref +
           "\n9999\t3\t6\tNro. de Secuencia no correlativo." + ref + "\n"},
  };
  for (const auto& c : casos) {
    std::vector<std::string> args = c.opciones;
    args.insert(args.begin(), {"validar", "--formula", "9999", "--hasta", std::string(prueba::periodo_hasta)});
    args.push_back(archivo);
    const Corrida r = correr(args, dir.ruta());
    EXPECT_EQ(r.estado, 1) << r.errores;
    EXPECT_EQ(r.salida, c.salida);
  }
  // A valid file passes in both ways; the haircut of every stored record is
  // the one the import computes.
  const std::string bueno = lote({prueba::registro_3055(2).linea(), prueba::registro_3055(1, 'P').linea()});
  const Corrida r = correr({"validar", "--presentacion", "--formula", "3055", "--hasta",
                            std::string(prueba::periodo_hasta), bueno},
                           dir.ruta());
  EXPECT_EQ(r.estado, 0) << r.salida << r.errores;
  EXPECT_EQ(r.salida, "");
}

}  // namespace
}  // namespace quelvara
