#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "apoyo/carpeta_temporal.h"
#include "apoyo/interaccion_guionada.h"
#include "apoyo/registros.h"
#include "core/app/pramel.h"
#include "core/datos/esquemas.h"

using namespace quelvara;
using prueba::leer_archivo;
using tabla::Tabla;

namespace {

const char* const kSeis[] = {"estado", "errores", "berror", "f3055", "f2929", "f9999"};

class ControlarArchivos : public ::testing::Test {
 protected:
  ControlarArchivos() { std::filesystem::create_directories(tmp / "datos"); }
  std::filesystem::path dbf(const std::string& n) { return tmp / "datos" / (n + ".dbf"); }
  std::unique_ptr<pramel> nueva() { return std::make_unique<pramel>(tmp.ruta(), ui); }
  // A table made beforehand with the given layout (tags of the expected one).
  void preparar(const std::string& nombre, std::vector<tabla::Campo> campos,
                const std::vector<tabla::Etiqueta>& etiquetas) {
    Tabla::crear(dbf(nombre), {std::move(campos), etiquetas});
  }

  prueba::CarpetaTemporal tmp;
  prueba::InteraccionGuionada ui;
};

}  // namespace

TEST_F(ControlarArchivos, PrimerArranqueCreaTodoConEtiquetasYOrdenes) {
  auto app = nueva();
  ASSERT_TRUE(app->controlar_archivos());
  const std::pair<const std::unique_ptr<Tabla>*, const tabla::Estructura*> tablas[] = {
      {&app->estado, &datos::esquema_estado()}, {&app->errores, &datos::esquema_errores()},
      {&app->berror, &datos::esquema_berror()}, {&app->f3055, &datos::esquema_f3055()},
      {&app->f2929, &datos::esquema_f2929()},   {&app->f9999, &datos::esquema_f9999()}};
  for (const auto& [t, e] : tablas) {
    ASSERT_TRUE(*t);
    EXPECT_TRUE(tabla::misma_estructura((*t)->estructura().campos, e->campos));
    for (const auto& et : e->etiquetas) EXPECT_TRUE((*t)->tiene_etiqueta(et.nombre)) << et.nombre;
  }
  for (const char* n : kSeis) EXPECT_TRUE(std::filesystem::exists(dbf(n))) << n;
  EXPECT_EQ(app->estado->orden(), "");
  EXPECT_EQ(app->errores->orden(), "");
  EXPECT_EQ(app->berror->orden(), "arc");
  EXPECT_EQ(app->f3055->orden(), "refmonsiti");
  EXPECT_EQ(app->f2929->orden(), "refmonsit");
  EXPECT_EQ(app->f9999->orden(), "refsec");
  ASSERT_TRUE(app->provincias && app->aforo);
  EXPECT_EQ(app->provincias->cantidad(), 24u);
  EXPECT_EQ(app->aforo->cantidad(), 10u);
  auto avisos = ui.de_tipo("aviso");
  ASSERT_EQ(avisos.size(), 2u);
  EXPECT_EQ(avisos[0].texto, "Controlando tablas del sistema ....");
  EXPECT_EQ(avisos[1].texto, "");

  // Held for exclusive use while the application runs.
  EXPECT_THROW(Tabla::abrir(dbf("f2929")), tabla::TablaEnUso);
  app.reset();

  // A later start finds them: same result, the existing berror without order,
  // the tags rebuilt from what was recorded beside each table.
  auto otra = nueva();
  ASSERT_TRUE(otra->controlar_archivos());
  EXPECT_EQ(otra->berror->orden(), "");
  EXPECT_EQ(otra->f3055->orden(), "refmonsiti");
  EXPECT_TRUE(otra->f3055->tiene_etiqueta("vtoref"));
}

TEST_F(ControlarArchivos, EstructuraDistintaFalla) {
  using tabla::C;
  using tabla::N;
  const auto& bien = datos::esquema_f2929();
  struct Caso {
    const char* que;
    std::function<void(std::vector<tabla::Campo>&)> cambio;
  } casos[] = {
      {"dos campos de mas",
       [](auto& c) {
         c.push_back(C("extra1", 3));
         c.push_back(C("extra2", 3));
       }},
      {"un campo un caracter mas ancho", [](auto& c) { c[6].ancho += 1; }},
      {"un campo de menos", [](auto& c) { c.pop_back(); }},
      {"otro nombre", [](auto& c) { c[9].nombre = "dlloc"; }},
      {"otro tipo", [](auto& c) { c[13] = N("importe", 11); }},
      {"admite nulos", [](auto& c) { c[0].nulos = true; }},
      {"sin traduccion de pagina", [](auto& c) { c[7].sin_traduccion = true; }},
      {"campos en otro orden", [](auto& c) { std::swap(c[2], c[3]); }},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.que);
    for (const char* n : kSeis) std::filesystem::remove(dbf(n));
    auto campos = bien.campos;
    caso.cambio(campos);
    preparar("f2929", campos, bien.etiquetas);
    const std::string antes = leer_archivo(dbf("f2929"));
    auto app = nueva();
    EXPECT_FALSE(app->controlar_archivos());
    EXPECT_TRUE(app->f2929) << "stays open";
    EXPECT_TRUE(app->f3055) << "treated before f2929";
    EXPECT_FALSE(app->f9999);
    EXPECT_FALSE(std::filesystem::exists(dbf("f9999")));
    EXPECT_FALSE(app->provincias);
    EXPECT_TRUE(app->aforo);
    app.reset();
    EXPECT_EQ(leer_archivo(dbf("f2929")), antes) << "nothing is repaired";
  }
}

TEST_F(ControlarArchivos, EstadoFallidoIgualTrataBerrorYNoTocaLasFormulas) {
  // Once with a different layout, once with a damaged file.
  for (bool daniado : {false, true}) {
    SCOPED_TRACE(daniado ? "estado truncado" : "estado con otro campo");
    for (const char* n : kSeis) std::filesystem::remove(dbf(n));
    auto campos = datos::esquema_estado().campos;
    campos[2].ancho = 40;
    preparar("estado", campos, {});
    if (daniado) std::filesystem::resize_file(dbf("estado"), 100);
    const std::string antes = leer_archivo(dbf("estado"));
    auto app = nueva();
    EXPECT_FALSE(app->controlar_archivos());
    EXPECT_TRUE(app->berror);
    EXPECT_TRUE(std::filesystem::exists(dbf("berror")));
    EXPECT_EQ(app->berror->orden(), "arc");
    for (const char* n : {"errores", "f3055", "f2929", "f9999"}) EXPECT_FALSE(std::filesystem::exists(dbf(n))) << n;
    EXPECT_FALSE(app->errores || app->f3055 || app->f2929 || app->f9999);
    EXPECT_TRUE(app->aforo);
    EXPECT_EQ(ui.de_tipo("aviso").back().texto, "");
    app.reset();
    EXPECT_EQ(leer_archivo(dbf("estado")), antes);
  }
}

TEST_F(ControlarArchivos, ErroresCreadaAntesPasaElControl) {
  {
    auto e = Tabla::crear(dbf("errores"), datos::esquema_errores());
    e->agregar({"1", "falla", "", "10", "ppal", "20250101", "10:00:00"});
  }
  auto app = nueva();
  EXPECT_TRUE(app->controlar_archivos());
  EXPECT_EQ(app->errores->cantidad(), 1u);
}

TEST_F(ControlarArchivos, TablaEnUsoOSinEtiquetaLevantaError) {
  {
    auto ocupada = Tabla::crear(dbf("f3055"), datos::esquema_f3055());
    auto app = nueva();
    EXPECT_THROW(app->controlar_archivos(), tabla::TablaEnUso);
    EXPECT_EQ(ui.de_tipo("aviso").back().texto, "") << "the status text goes away";
  }
  // f9999 with its fields but without the tag refsec.
  preparar("f9999", datos::esquema_f9999().campos, {{"refasismon", "refer+moneda"}});
  auto app = nueva();
  EXPECT_THROW(app->controlar_archivos(), tabla::ErrorTabla);
}

TEST_F(ControlarArchivos, SinCarpetaDeDatosNoLaCrea) {
  std::filesystem::remove_all(tmp / "datos");
  auto app = nueva();
  try {
    app->controlar_archivos();
    ADD_FAILURE() << "expected an error";
  } catch (const tabla::ErrorTabla& e) {
    EXPECT_NE(std::string(e.what()).find("No se encuentra la carpeta de datos"), std::string::npos);
  }
  EXPECT_FALSE(std::filesystem::exists(tmp / "datos"));
}
