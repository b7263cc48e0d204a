// The room a presentation needs, and the presentation lines: stored records
// stamped with entity, period and version, at full width with CR LF.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "apoyo/carpeta_temporal.h"
#include "apoyo/registros.h"
#include "core/comun/texto.h"
#include "core/presentacion/escritura.h"
#include "core/presentacion/espacio.h"

namespace quelvara {
namespace {

using datos::Formula;

TEST(EspacioPresentacion, EstimacionYCantidadRedondeada) {
  struct Caso {
    uint64_t a2929, b3055, c9999;
    uint64_t bytes;
    std::string cantidad;
  } casos[] = {
      {0, 1000, 0, 724000, "1 Megabytes."},  // 0.69 MB
      {10, 0, 0, 5580, "5 Kilobytes."},      // 5.45 KB
      {1, 1, 1, 2 * (279 + 362 + 307), "2 Kilobytes."},
      {0, 0, 0, 0, "0 Kilobytes."},
  };
  for (const auto& c : casos) {
    const uint64_t s = presentacion::espacio_necesario(c.a2929, c.b3055, c.c9999);
    EXPECT_EQ(s, c.bytes);
    EXPECT_EQ(presentacion::cantidad_necesaria(s), c.cantidad) << s;
  }
  // Halves go away from zero, in megabytes and in kilobytes.
  struct Borde {
    uint64_t bytes;
    std::string cantidad;
  } bordes[] = {
      {524288, "1 Megabytes."},     {524287, "512 Kilobytes."}, {1572864, "2 Megabytes."},
      {1572863, "1 Megabytes."},    {1536, "2 Kilobytes."},     {1535, "1 Kilobytes."},
      {511, "0 Kilobytes."},        {512, "1 Kilobytes."},      {10u * 1048576u, "10 Megabytes."},
  };
  for (const auto& b : bordes) EXPECT_EQ(presentacion::cantidad_necesaria(b.bytes), b.cantidad) << b.bytes;
}

TEST(EspacioPresentacion, Mensaje) {
  EXPECT_EQ(texto::utf8(presentacion::mensaje_sin_espacio("D:", 724000)),
            "No hay espacio suficiente en la unidad D: ,para generar la presentación.\n"
            "Necesita 1 Megabytes.\n"
            "Haga espacio en la unidad y vuelva a generar la presentación.");
}

// A stored record as the import leaves it: the batch fields and, where the
// form has one, the haircut amount.
std::vector<std::string> guardado(const prueba::Registro& r, const std::string& impafor) {
  std::vector<std::string> c = r.campos;
  if (!impafor.empty()) c.push_back(impafor);
  return c;
}

const std::string kInicio = "00123" "20260101" "20261231";
const std::string kVersion = "2.00      ";

class LineasPresentacion : public ::testing::Test {
 protected:
  prueba::CarpetaTemporal dir;
  presentacion::Sello sello{"00123", "20260101", "20261231", "2.00"};

  // Fills the form's presentation table from `registros` (the second one
  // deleted) and writes its file; returns the file's bytes.
  std::string escribir(Formula formula, const std::vector<std::vector<std::string>>& registros) {
    const datos::Formulario& f = datos::formulario(formula);
    auto form = tabla::Tabla::en_memoria(f.esquema());
    for (const auto& r : registros) form->agregar(r);
    form->marcar_borrado(2);
    form->fijar_orden(f.etiqueta_presentacion);  // the stored order counts, not the scan's
    auto pres = tabla::Tabla::crear(dir / (std::string(f.presentacion) + ".dbf"), f.esquema_present());
    EXPECT_EQ(presentacion::llenar_presentacion(*form, sello, *pres), registros.size() - 1);
    auto archivo = presentacion::escribir_presentacion(*pres, f, dir.ruta());
    EXPECT_EQ(archivo, dir / presentacion::nombre_archivo(f));
    const std::string bytes = prueba::leer_archivo(archivo);

    // Straight from the form table, as the command-line tool writes it: the same bytes.
    std::filesystem::create_directories(dir / "directo");
    auto directo = presentacion::escribir_desde_formulario(*form, f, sello, dir / "directo");
    EXPECT_EQ(directo, dir / "directo" / presentacion::nombre_archivo(f));
    EXPECT_EQ(prueba::leer_archivo(directo), bytes);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir / "directo"), {}), 1);
    return bytes;
  }
};

TEST_F(LineasPresentacion, Formula2929ConLosCamposDeFideicomisoEnBlanco) {
  auto a = prueba::registro_2929(7).con(19, texto::latin1("obs ñandú"));
  auto b = prueba::registro_2929(5);
  auto c = prueba::registro_2929(3, 'T');
  std::string bytes = escribir(Formula::F2929, {guardado(a, "00000000200"), guardado(b, "00000000200"),
                                                guardado(c, "00000000201")});
  const std::string esperado = kInicio + a.linea() + std::string(12, ' ') + "00000000200" + kVersion + "\r\n" +
                               kInicio + c.linea() + std::string(12, ' ') + "00000000201" + kVersion + "\r\n";
  EXPECT_EQ(bytes, esperado);
  for (size_t p = 0; p < bytes.size(); p += 280) {
    std::string linea = bytes.substr(p, 278);
    EXPECT_EQ(linea.substr(245, 12), std::string(12, ' '));  // columns 246 to 257
    EXPECT_EQ(bytes.substr(p + 278, 2), "\r\n");
  }
}

TEST_F(LineasPresentacion, Formula3055) {
  auto a = prueba::registro_3055(2).con(27, "20123456786").con(28, "A");
  auto b = prueba::registro_3055(1);
  auto c = prueba::registro_3055(1, 'P');
  std::string bytes = escribir(Formula::F3055, {guardado(a, "00000000006"), guardado(b, "00000000006"),
                                                guardado(c, "00000000005")});
  EXPECT_EQ(bytes, kInicio + a.linea() + "00000000006" + kVersion + "\r\n" + kInicio + c.linea() + "00000000005" +
                       kVersion + "\r\n");
  EXPECT_EQ(bytes.size(), 2u * 363u);
}

// Enough records for the file to be formed in stretches on several threads:
// the same bytes as through the presentation table, with no deleted records,
// with scattered ones and with a whole stretch of them.
TEST_F(LineasPresentacion, MuchosRegistrosConYSinBorrados) {
  const datos::Formulario& f = datos::formulario(Formula::F3055);
  auto form = tabla::Tabla::en_memoria(f.esquema());
  for (int i = 1; i <= 40000; ++i)
    form->agregar(guardado(prueba::registro_3055(i, i % 2 ? 'H' : 'P'), texto::ceros(i, 11)));
  for (int paso = 0; paso < 2; ++paso) {
    SCOPED_TRACE(paso == 0 ? "sin borrados" : "con borrados");
    if (paso == 1) {
      for (uint32_t r = 1; r <= form->total(); r += 7) form->marcar_borrado(r);
      for (uint32_t r = 12000; r <= 26000; ++r) form->marcar_borrado(r);
    }
    auto pres = tabla::Tabla::en_memoria(f.esquema_present());
    ASSERT_EQ(presentacion::llenar_presentacion(*form, sello, *pres), form->cantidad());
    const std::string bytes = prueba::leer_archivo(presentacion::escribir_presentacion(*pres, f, dir.ruta()));
    ASSERT_EQ(bytes.size(), form->cantidad() * 363u);
    std::filesystem::create_directories(dir / "directo");
    EXPECT_TRUE(prueba::leer_archivo(presentacion::escribir_desde_formulario(*form, f, sello, dir / "directo")) ==
                bytes);
  }
}

TEST_F(LineasPresentacion, Formula9999YUnaTablaVaciaDaUnArchivoVacio) {
  auto a = prueba::registro_9999(4, 1, std::string(250, 'x'));
  auto b = prueba::registro_9999(4, 2);
  auto c = prueba::registro_9999(1, 1, texto::latin1("casa en Córdoba"));
  std::string bytes = escribir(Formula::F9999, {guardado(a, ""), guardado(b, ""), guardado(c, "")});
  EXPECT_EQ(bytes, kInicio + a.linea() + kVersion + "\r\n" + kInicio + c.linea() + kVersion + "\r\n");
  EXPECT_EQ(bytes.size(), 2u * 308u);

  const datos::Formulario& f = datos::formulario(Formula::F3055);
  auto vacia = tabla::Tabla::en_memoria(f.esquema_present());
  auto archivo = presentacion::escribir_presentacion(*vacia, f, dir.ruta());
  EXPECT_TRUE(std::filesystem::exists(archivo));
  EXPECT_EQ(prueba::leer_archivo(archivo), "");
}

}  // namespace
}  // namespace quelvara
