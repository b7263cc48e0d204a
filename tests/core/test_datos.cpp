#include <gtest/gtest.h>

#include "apoyo/carpeta_temporal.h"
#include "apoyo/region.h"
#include "core/comun/texto.h"
#include "core/datos/catalogos.h"
#include "core/datos/esquemas.h"

using namespace quelvara;
using namespace quelvara::datos;

// The widths known from the files each layout feeds must agree with the
// field lists, so a mistyped width shows here.
TEST(Esquemas, AnchosCoincidenConLosArchivos) {
  for (int i = 0; i < 3; ++i) {
    const Formulario& f = *formularios()[i];
    SCOPED_TRACE(std::string(f.codigo));
    EXPECT_EQ(&formulario(f.formula), &f);
    EXPECT_EQ(f.esquema().ancho_registro(), f.bytes_registro);
    EXPECT_EQ(f.esquema_trabajo().ancho_registro() - 1, f.ancho_lote);
    EXPECT_EQ(static_cast<int>(f.esquema_trabajo().campos.size()), f.campos_lote);
    EXPECT_EQ(f.esquema_present().ancho_registro(), f.bytes_presentacion);
    EXPECT_EQ(f.esquema_present().ancho_registro() - 1, f.ancho_presentacion);
    // The work table holds the stored fields, less the computed haircut amount.
    for (int k = 0; k < f.campos_lote; ++k)
      EXPECT_EQ(f.esquema_trabajo().campos[k], f.esquema().campos[k]) << "campo " << k + 1;
    ASSERT_EQ(f.esquema_trabajo().etiquetas.size(), 1u);
    EXPECT_EQ(f.esquema_trabajo().etiquetas[0].nombre, f.etiqueta_lote);
    // The stored table has the tags the scans of the later steps rely on.
    bool tiene_presentacion = false, tiene_inicial = false;
    for (const auto& t : f.esquema().etiquetas) {
      tiene_presentacion |= t.nombre == f.etiqueta_presentacion;
      tiene_inicial |= t.nombre == f.orden_inicial;
    }
    EXPECT_TRUE(tiene_presentacion);
    EXPECT_TRUE(tiene_inicial);
  }
  // Field numbers the rest of the system uses (1-based here as on the forms).
  struct Caso {
    const tabla::Estructura& e;
    int numero;
    const char* nombre;
  } casos[] = {
      {esquema_f3055(), 11, "dlprov"},
      {esquema_f3055(), 20, "vencto"},
      {esquema_f3055(), 29, "impafor"},
      {esquema_f2929(), 13, "vencto"},
      {esquema_f2929(), 20, "impafor"},
      {esquema_f9999(), 3, "instrumen"},
      {esquema_f9999(), 7, "desc"},
      {esquema_berror(), 4, "mensaje"},
      {esquema_errores(), 6, "e_fec"},
      {formulario(Formula::F2929).esquema_present(), 23, "id_ff"},
      {formulario(Formula::F3055).esquema_present(), 33, "version"},
  };
  for (const auto& c : casos) EXPECT_EQ(c.e.posicion(c.nombre), c.numero - 1) << c.nombre;
  EXPECT_EQ(esquema_errores().campos[5].tipo, tabla::Tipo::Fecha);
  EXPECT_EQ(esquema_berror().campos[1], tabla::N("nroreg", 8));
}

// Rows of the error list in the order arc: form code, then record and field as numbers.
TEST(Esquemas, OrdenArcPorNumeros) {
  prueba::CarpetaTemporal tmp;
  auto t = tabla::Tabla::crear(tmp / "berror.dbf", esquema_berror());
  struct Fila {
    const char* archivo;
    int nroreg, nrocampo;
    const char* mensaje;
  } filas[] = {
      {"3055", 10, 1, "a"},  {"3055", 9, 5, "b"},  {"3055", 11, 2, "c"}, {"3055", 1, 12, "d"},
      {"2929", 100, 0, "e"}, {"3055", 1, 12, "f"}, {"3055", 1, 2, "g"},  {"3055", 1, 12, "h"},
  };
  for (const auto& f : filas) t->agregar({f.archivo, std::to_string(f.nroreg), std::to_string(f.nrocampo), f.mensaje});
  auto orden = [&](const tabla::Tabla& b) {
    std::string s;
    for (uint32_t r : b.recorrido()) s += texto::recortar(b.valor(r, 3));
    return s;
  };
  t->fijar_orden("ARC");
  EXPECT_EQ(orden(*t), "egdfhbac");
  t.reset();
  auto r = tabla::Tabla::abrir(tmp / "berror.dbf");
  r->fijar_orden("arc");
  EXPECT_EQ(orden(*r), "egdfhbac");
}

TEST(Catalogos, Provincias) {
  auto p = crear_provincias();
  EXPECT_EQ(p->orden(), "codigo");
  ASSERT_EQ(p->cantidad(), 24u);
  auto rec = p->recorrido();
  for (size_t i = 0; i < rec.size(); ++i)
    EXPECT_EQ(p->valor(rec[i], 0), texto::ceros(static_cast<long long>(i + 1), 2));
  EXPECT_EQ(texto::recortar(nombre_provincia(*p, "22")), "SANTIAGO DEL ESTERO");
  struct Caso {
    const char* codigo;
    bool valido;
  } casos[] = {{"01", true}, {"24", true}, {"13", true},  {"00", false}, {"25", false},  {"  ", false},
               {"", false},  {"1", false}, {"1 ", false}, {" 1", false}, {"010", false}, {"AB", false}};
  for (const auto& c : casos) EXPECT_EQ(provincia_valida(*p, c.codigo), c.valido) << '"' << c.codigo << '"';
}

TEST(Catalogos, AforoYCoeficientePorLetra) {
  auto a = crear_aforo();
  ASSERT_EQ(a->cantidad(), 10u);
  std::string letras;
  for (uint32_t r : a->recorrido()) letras += a->valor(r, 1);
  EXPECT_EQ(letras, "HPEMNFGTAI");
  EXPECT_EQ(a->valor(7, 2).substr(0, 7), texto::latin1("Pagarés"));
  EXPECT_EQ(a->valor(1, 3), "       1.25");
  struct Caso {
    const char* letra;
    std::optional<long long> coef;  // hundredths
  } casos[] = {{"E", 125},          {"F", 150},           {"e", 125},
               {" t ", 150},        {"H", 125},           {"A", 0},
               {"", std::nullopt},  {"  ", std::nullopt}, {"25", std::nullopt},
               {"X", std::nullopt}, {"EF", std::nullopt}};
  for (const auto& c : casos) {
    const auto coef = coeficiente_aforo(*a, c.letra);
    EXPECT_EQ(coef ? std::optional(coef->centesimos()) : std::nullopt, c.coef) << '"' << c.letra << '"';
  }
}

// The coefficient is read with a decimal point whatever the process's locale:
// under a decimal-comma locale a C-library reading gave 1 for 1.25.
TEST(Catalogos, CoeficienteConLocaleDeComaDecimal) {
  const prueba::RegionConComa coma;
  if (!coma.nombre) GTEST_SKIP() << "no hay una configuración regional con coma decimal instalada";
  auto a = crear_aforo();
  EXPECT_EQ(coeficiente_aforo(*a, "H").value_or(valores::Coeficiente{}).centesimos(), 125);
  EXPECT_EQ(coeficiente_aforo(*a, "G").value_or(valores::Coeficiente{}).centesimos(), 150);
}
