// The external layouts against files kept in tests/golden, byte for byte: per
// form, a small batch file (loteNNNN.txt), the stored records it gives
// (fNNNN.txt, one line per record, fields at full width) and the presentation
// file written from them (pNNNN.txt). A change of any layout shows up as a
// diff of those files. QUELVARA_GOLDEN_ESCRIBIR=1 rewrites the expected files
// from what the code gives now (review the diff before committing it).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "apoyo/carpeta_temporal.h"
#include "apoyo/entorno.h"
#include "apoyo/registros.h"
#include "core/app/pramel.h"
#include "core/app/sin_instalacion.h"
#include "core/carga/importacion.h"
#include "core/datos/esquemas.h"
#include "core/presentacion/escritura.h"

namespace quelvara {
namespace {

namespace fs = std::filesystem;

const fs::path kGolden = fs::path(QV_DIR_PRUEBAS) / "golden";

// The file `obtenido` against the golden file `nombre` (or copied over it).
void comparar(const fs::path& obtenido, const std::string& nombre) {
  if (prueba::escribir_golden()) {
    fs::copy_file(obtenido, kGolden / nombre, fs::copy_options::overwrite_existing);
    return;
  }
  ASSERT_TRUE(fs::exists(kGolden / nombre)) << nombre;
  EXPECT_TRUE(prueba::leer_archivo(obtenido) == prueba::leer_archivo(kGolden / nombre))
      << nombre << " difiere; diff " << (kGolden / nombre).string() << " " << obtenido.string();
}

TEST(Golden, LotesRegistrosGuardadosYPresentacion) {
  prueba::CarpetaTemporal dir;
  SinUsuario ui;
  pramel oapp(dir.ruta(), ui);
  preparar_sin_instalacion(oapp);
  oapp.codent = "00123";
  oapp.c_reddes = "20260101";
  oapp.c_redhas = "20261231";

  for (const datos::Formulario* const* p = datos::formularios(); p != datos::formularios() + 3; ++p) {
    const datos::Formulario& f = **p;
    SCOPED_TRACE(std::string(f.codigo));
    auto& tabla = oapp.tabla_formulario(f.formula);
    tabla = tabla::Tabla::en_memoria(f.esquema());
    auto trabajo = carga::leer_lote(f.formula, kGolden / ("lote" + std::string(f.codigo) + ".txt"));
    oapp.berror->vaciar();
    validacion::Contexto c = oapp.contexto_validacion(f.formula);
    ASSERT_EQ(carga::importar(c, *trabajo, tabla.get()), carga::Resultado::Valido);
    ASSERT_GT(tabla->cantidad(), 1u);
    tabla->fijar_orden("");  // the stored order
    const fs::path guardados = dir / (std::string(f.tabla) + ".txt");
    tabla->copiar_a_texto(guardados);
    comparar(guardados, std::string(f.tabla) + ".txt");
    ASSERT_TRUE(oapp.verifica_presentacion(f.formula));
  }

  const presentacion::Sello sello{oapp.codent, oapp.c_reddes, oapp.c_redhas, oapp.version_app};
  fs::create_directories(dir / "presentacion");
  const auto archivos = presentacion::escribir_archivos({oapp.f2929.get(), oapp.f3055.get(), oapp.f9999.get()}, sello,
                                                        dir / "presentacion");
  for (const fs::path& a : archivos) comparar(a, a.filename().string());
}

}  // namespace
}  // namespace quelvara
