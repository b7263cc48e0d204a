// The spreadsheet export, read back by an independent reader (openpyxl):
// the kind and format of each cell, the totals, the continuation on a next
// sheet, and that a failed export leaves nothing behind.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "apoyo/carpeta_temporal.h"
#include "apoyo/planilla.h"
#include "apoyo/region.h"
#include "apoyo/registros.h"
#include "core/comun/texto.h"
#include "core/datos/esquemas.h"
#include "core/listados/diseno.h"
#include "core/listados/plan.h"
#include "core/planilla/planilla.h"
#include "platform/plataforma.h"

namespace quelvara {
namespace {

using listados::armar_plan;
using listados::interpretar_diseno;
using listados::Plan;
using prueba::CarpetaTemporal;
using prueba::HojaLeida;
using prueba::leer_planilla;
using texto::latin1;

const char* kDiseno = R"(
[informe]
titulo = Bienes en Pesos
entidad = no
[columna]
campo = refer
titulo = Ref.
ancho = 6
[columna]
campo = nroiden
titulo = CUIT
formato = cuit
ancho = 13
[columna]
campo = nombre
titulo = Nombre
ancho = 20
[columna]
campo = vencto
titulo = Vencimiento
formato = fecha
[columna]
campo = importe
titulo = Importe
formato = importe
ancho = 14
total = si
[columna]
campo = cuotas
titulo = Cuotas
formato = numero
ancho = 6
total = si
[total]
texto = Total general
)";

std::unique_ptr<tabla::Tabla> bienes(const std::vector<std::vector<std::string>>& filas) {
  auto t = tabla::Tabla::en_memoria({{tabla::C("refer", 6), tabla::C("nroiden", 11), tabla::C("nombre", 20),
                                      tabla::C("vencto", 8), tabla::C("importe", 11), tabla::C("cuotas", 3)},
                                     {}});
  for (const auto& f : filas) t->agregar(f);
  return t;
}

class Planilla : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!planilla::disponible()) GTEST_SKIP() << "programa sin exportación a planillas";
  }
};

// Cell kinds and formats, Latin-1 text in UTF-8, the bold total, and an
// annexed report on a sheet of its own.
TEST_F(Planilla, CeldasConSuTipoYElTotal) {
  CarpetaTemporal dir;
  auto t = bienes({{"000123", "20123456789", latin1("Ñandú S.A."), "20261231", "00000123456", "012"},
                   {"004560", "03000000001", "Otro", "2026AB01", "12X", "1"}});
  Plan p = armar_plan(interpretar_diseno(kDiseno, "prueba"), *t, {});
  std::string resumen = kDiseno;
  resumen.replace(resumen.find("Bienes en Pesos"), 15, "Resumen");
  listados::anexar(p, armar_plan(interpretar_diseno(resumen, "resumen"), *t, {}, {1}));
  const auto archivo = dir / "bienes.xlsx";
  planilla::exportar(p, archivo);

  const std::vector<HojaLeida> h = leer_planilla(archivo);
  ASSERT_EQ(h.size(), 2u);
  EXPECT_EQ(h[0].nombre, "Bienes en Pesos");
  EXPECT_EQ(h[1].nombre, "Resumen");
  ASSERT_EQ(h[0].filas.size(), 4u);  // headings, two records, total
  using F = std::vector<std::string>;
  EXPECT_EQ(h[0].filas[0], (F{"*s:Ref.", "*s:CUIT", "*s:Nombre", "*s:Vencimiento", "*s:Importe", "*s:Cuotas"}));
  EXPECT_EQ(h[0].filas[1], (F{"s:000123", "s:20-12345678-9", "s:Ñandú S.A.", "d:2026-12-31:dd/mm/yyyy",
                              "n:1234.56:#,##0.00", "n:12:0"}));
  // A date that is none and an amount with a letter stay the text they are.
  EXPECT_EQ(h[0].filas[2], (F{"s:004560", "s:03-00000000-1", "s:Otro", "s:2026AB01", "s:12X", "n:1:0"}));
  // The total is the report's own (which reads the digits "12X" begins with).
  EXPECT_EQ(h[0].filas[3], (F{"*s:Total general", "", "", "", "*n:1234.68:#,##0.00", "*n:13:0"}));
  ASSERT_EQ(h[1].filas.size(), 3u);
  EXPECT_EQ(h[1].filas[1][0], "s:000123");
}

// Under the users' decimal-comma region (which the application sets) the
// numbers in the file keep their decimal point: else the file is unreadable.
TEST_F(Planilla, NumerosConPuntoEnCualquierRegion) {
  CarpetaTemporal dir;
  const auto archivo = dir / "coma.xlsx";
  {
    const prueba::RegionConComa coma;
    if (!coma.nombre) GTEST_SKIP() << "no hay una configuración regional con coma decimal instalada";
    auto t = bienes({{"000001", "", "", "", "00000123456", ""}});
    planilla::exportar(armar_plan(interpretar_diseno(kDiseno, "prueba"), *t, {}), archivo);
  }
  const std::vector<HojaLeida> h = leer_planilla(archivo);
  ASSERT_EQ(h.size(), 1u);
  ASSERT_EQ(h[0].filas.size(), 3u);
  EXPECT_EQ(h[0].filas[1][4], "n:1234.56:#,##0.00");
}

// Past the rows a sheet takes, the rows go on in a next sheet under the same
// headings, every row once and in order.
TEST_F(Planilla, SigueEnOtraHojaAlLlenarse) {
  CarpetaTemporal dir;
  std::vector<std::vector<std::string>> filas;
  for (int i = 1; i <= 5; ++i) filas.push_back({texto::ceros(i, 6), "", "", "", "100", ""});
  auto t = bienes(filas);
  const auto archivo = dir / "largo.xlsx";
  planilla::exportar(armar_plan(interpretar_diseno(kDiseno, "prueba"), *t, {}), archivo, 3);

  const std::vector<HojaLeida> h = leer_planilla(archivo);
  ASSERT_EQ(h.size(), 3u);
  EXPECT_EQ(h[0].nombre, "Bienes en Pesos");
  EXPECT_EQ(h[1].nombre, "Bienes en Pesos (2)");
  EXPECT_EQ(h[2].nombre, "Bienes en Pesos (3)");
  std::vector<std::string> refs;
  for (const HojaLeida& hoja : h) {
    ASSERT_LE(hoja.filas.size(), 3u);
    EXPECT_EQ(hoja.filas[0][0], "*s:Ref.");
    for (size_t i = 1; i < hoja.filas.size(); ++i) refs.push_back(hoja.filas[i][0]);
  }
  EXPECT_EQ(refs, (std::vector<std::string>{"s:000001", "s:000002", "s:000003", "s:000004", "s:000005",
                                            "*s:Total general"}));
}

// A sheet's name as the format admits it: without the signs it forbids, at
// most 31 characters, unique regardless of case.
TEST_F(Planilla, NombresDeHoja) {
  CarpetaTemporal dir;
  const auto archivo = dir / "nombres.xlsx";
  const std::vector<std::pair<std::string, std::string>> casos = {
      {"Prendas / Otros [A]: *?", "Prendas - Otros -A-- --"},
      {"'Citado'", "Citado"},
      {std::string(40, 'x'), std::string(31, 'x')},
      {std::string(40, 'X'), std::string(27, 'X') + " (2)"},
      {"", "Hoja"},
      {latin1("Situación 1"), "Situación 1"},
  };
  {
    planilla::Libro libro(archivo);
    for (const auto& c : casos) libro.hoja(c.first, {{"A"}});
    libro.cerrar();
  }
  const std::vector<HojaLeida> h = leer_planilla(archivo);
  ASSERT_EQ(h.size(), casos.size());
  for (size_t i = 0; i < casos.size(); ++i) EXPECT_EQ(h[i].nombre, casos[i].second) << i;
}

// A file that cannot be written: a Spanish message naming it, and nothing
// left under its name or the temporary one; what was there stays.
TEST_F(Planilla, FallaSinDejarArchivo) {
  CarpetaTemporal dir;
  auto t = bienes({{"000001", "", "", "", "1", ""}});
  const Plan p = armar_plan(interpretar_diseno(kDiseno, "prueba"), *t, {});
  struct Caso {
    std::filesystem::path destino;
    bool existe;  // a folder is in the way: it stays
  };
  std::filesystem::create_directories(dir / "carpeta.xlsx");
  for (const Caso& c : {Caso{dir / "no_existe" / "a.xlsx", false}, Caso{dir / "carpeta.xlsx", true}}) {
    SCOPED_TRACE(c.destino.string());
    try {
      planilla::exportar(p, c.destino);
      ADD_FAILURE() << "no falló";
    } catch (const planilla::ErrorPlanilla& e) {
      const std::string m = texto::utf8(e.what());
      EXPECT_EQ(m.find("No se puede escribir la planilla «"), 0u) << m;
      EXPECT_NE(m.find(c.destino.filename().string() + "»: "), std::string::npos) << m;
    }
    EXPECT_EQ(std::filesystem::is_directory(c.destino), c.existe);
    EXPECT_FALSE(std::filesystem::exists(plataforma::temporal_de(c.destino)));
  }
  std::vector<std::string> quedan;
  for (const auto& e : std::filesystem::directory_iterator(dir.ruta())) quedan.push_back(e.path().filename().string());
  EXPECT_EQ(quedan, std::vector<std::string>{"carpeta.xlsx"});
}

// The error rows as validar prints them: the form and the message as text,
// the record and field as numbers.
TEST_F(Planilla, FilasDeErrores) {
  CarpetaTemporal dir;
  auto b = tabla::Tabla::en_memoria(datos::esquema_berror());
  b->agregar({"3055", "7", "12", latin1("Fecha inválida")});
  const auto archivo = dir / "errores.xlsx";
  planilla::exportar_errores(*b, archivo);
  const std::vector<HojaLeida> h = leer_planilla(archivo);
  ASSERT_EQ(h.size(), 1u);
  ASSERT_EQ(h[0].filas.size(), 2u);
  EXPECT_EQ(h[0].filas[1], (std::vector<std::string>{"s:3055", "n:7:0", "n:12:0", "s:Fecha inválida"}));
}

}  // namespace
}  // namespace quelvara
