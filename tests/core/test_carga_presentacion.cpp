// A new presentation: the backups offered, the tables emptied, the period
// asked anew; and nothing emptied whenever a backup is not made.
#include <gtest/gtest.h>

#include <filesystem>

#include "apoyo/instalacion.h"

namespace quelvara {
namespace {

using texto::utf8;

class NuevaPresentacion : public ::testing::Test, public prueba::Instalacion {
 protected:
  // Stores records directly, each with its haircut amount where the form has one.
  void llenar(tabla::Tabla& t, datos::Formula f, int cuantos) {
    for (int i = 1; i <= cuantos; ++i) {
      std::vector<std::string> campos;
      switch (f) {
        case datos::Formula::F2929:
          campos = prueba::registro_2929(i).campos;
          campos.push_back("00000000200");
          break;
        case datos::Formula::F3055:
          campos = prueba::registro_3055(i).campos;
          campos.push_back("00000000006");
          break;
        case datos::Formula::F9999: campos = prueba::registro_9999(i).campos; break;
      }
      t.agregar(campos);
    }
  }

  std::vector<std::string> titulos(const std::string& tipo) const {
    std::vector<std::string> r;
    for (const auto& e : ui.de_tipo(tipo)) r.push_back(e.titulo);
    return r;
  }

  std::vector<std::string> textos(const std::string& tipo) const {
    std::vector<std::string> r;
    for (const auto& e : ui.de_tipo(tipo)) r.push_back(e.texto);
    return r;
  }

  void cantidades(uint32_t c3055, uint32_t c2929, uint32_t c9999) const {
    EXPECT_EQ(oapp->f3055->cantidad(), c3055);
    EXPECT_EQ(oapp->f2929->cantidad(), c2929);
    EXPECT_EQ(oapp->f9999->cantidad(), c9999);
  }
};

TEST_F(NuevaPresentacion, ConCopiaDeLasTablasConRegistrosYLaDe3055SeCargaDeNuevo) {
  importar(&pramel::valida_lote3055,
           lote("lote.txt", {prueba::registro_3055(2).linea(), prueba::registro_3055(1, 'P').linea(),
                             prueba::registro_3055(3, 'N').linea()}));
  auto antes = contenido(*oapp->f3055);
  ASSERT_EQ(antes.size(), 3u);
  llenar(*oapp->f9999, datos::Formula::F9999, 2);
  ui.eventos.clear();

  ui.respuestas = {Respuesta::Si};
  ui.rutas = {dir / "BKF3055.TXT", dir / "BKF9999.TXT"};
  ui.periodos = {false};  // "Salir" on the period screen
  oapp->nueva_presentacion();

  // f2929 is empty: no dialog for it.
  EXPECT_EQ(titulos("guardar"), (std::vector<std::string>{"Seleccione dónde guardar la fórmula 3055",
                                                          "Seleccione dónde guardar la fórmula Otros Activos"}));
  EXPECT_EQ(textos("guardar"), (std::vector<std::string>{"BKF3055.TXT", "BKF9999.TXT"}));
  EXPECT_EQ(textos("aviso"), (std::vector<std::string>{"Guardando copia de fórmula 3055.",
                                                       "Guardando copia de fórmula Otros Activos.", ""}));
  EXPECT_TRUE(ui.mensajes().empty()) << prueba::mostrados(ui.mensajes());
  cantidades(0, 0, 0);
  ASSERT_FALSE(ui.eventos.empty());
  EXPECT_EQ(ui.eventos.back().tipo, "periodo");
  EXPECT_EQ(ui.eventos.back().texto, "B");

  auto lineas = prueba::leer_lineas(dir / "BKF3055.TXT");
  ASSERT_EQ(lineas.size(), 3u);
  for (size_t i = 0; i < lineas.size(); ++i) {
    std::string sin_impafor;
    for (int c = 0; c < 28; ++c) sin_impafor += antes[i][static_cast<size_t>(c)];
    EXPECT_EQ(lineas[i], sin_impafor);
    EXPECT_EQ(lineas[i].size(), 319u);
  }
  for (const auto& l : prueba::leer_lineas(dir / "BKF9999.TXT")) EXPECT_EQ(l.size(), 275u);
  EXPECT_EQ(prueba::leer_lineas(dir / "BKF9999.TXT").size(), 2u);

  // The backup is a valid batch file that gives back the same records.
  ui.eventos.clear();
  importar(&pramel::valida_lote3055, dir / "BKF3055.TXT");
  EXPECT_EQ(mensajes_de("Lote valido.").size(), 1u);
  EXPECT_EQ(contenido(*oapp->f3055), antes);
}

TEST_F(NuevaPresentacion, CancelarElSegundoDialogoNoEscribeNiBorraNada) {
  llenar(*oapp->f3055, datos::Formula::F3055, 2);
  llenar(*oapp->f2929, datos::Formula::F2929, 3);
  ui.respuestas = {Respuesta::Si};
  ui.rutas = {dir / "BKF3055.TXT", std::nullopt};
  oapp->nueva_presentacion();

  EXPECT_EQ(ui.de_tipo("guardar").size(), 2u);
  EXPECT_EQ(ui.mensajes(), (std::vector<std::string>{"Ha cancelado la operación, no se borraron los archivos",
                                                     "No se borraron los lotes"}));
  EXPECT_EQ(titulos("mensaje"), (std::vector<std::string>{"Atención", "Atención"}));
  for (const auto& m : ui.de_tipo("mensaje")) EXPECT_EQ(m.icono, Icono::Informacion);
  EXPECT_FALSE(std::filesystem::exists(dir / "BKF3055.TXT"));
  EXPECT_TRUE(ui.de_tipo("periodo").empty());
  cantidades(2, 3, 0);
}

TEST_F(NuevaPresentacion, SinEspacioEnElVolumenElegido) {
  if (!std::filesystem::exists("/proc/self")) GTEST_SKIP() << "sin /proc";
  llenar(*oapp->f3055, datos::Formula::F3055, 1);
  llenar(*oapp->f2929, datos::Formula::F2929, 1);
  ui.respuestas = {Respuesta::Si};
  ui.rutas = {std::filesystem::path("/proc/BKF3055.TXT")};  // a volume without free bytes
  oapp->nueva_presentacion();

  EXPECT_EQ(ui.de_tipo("guardar").size(), 1u);  // the operation stops at the first refusal
  EXPECT_EQ(ui.mensajes(), (std::vector<std::string>{"No hay espacio para grabar el archivo de la fórmula 3055",
                                                     "No se borraron los lotes"}));
  cantidades(1, 1, 0);
}

TEST_F(NuevaPresentacion, NoBorraSinDialogosYCancelarNoHaceNada) {
  llenar(*oapp->f3055, datos::Formula::F3055, 1);
  llenar(*oapp->f9999, datos::Formula::F9999, 1);

  ui.respuestas = {Respuesta::Cancelar};
  oapp->nueva_presentacion();
  EXPECT_EQ(ui.eventos.size(), 1u);
  cantidades(1, 0, 1);

  ui.eventos.clear();
  ui.respuestas = {Respuesta::No};
  ui.periodos = {false};
  oapp->nueva_presentacion();
  auto preguntas = ui.de_tipo("pregunta");
  ASSERT_EQ(preguntas.size(), 1u);
  EXPECT_EQ(preguntas[0].texto,
            "Se borraran todos los lotes existentes para iniciar una nueva carga.\n"
            "¿Quiere hacer un back up de los lotes existentes?");
  EXPECT_EQ(preguntas[0].titulo, "Atención");
  EXPECT_EQ(preguntas[0].botones, Botones::SiNoCancelar);
  EXPECT_EQ(preguntas[0].por_defecto, Respuesta::Si);
  EXPECT_TRUE(ui.de_tipo("guardar").empty());
  EXPECT_EQ(ui.mensajes(), std::vector<std::string>{"Se borraron los lotes"});
  EXPECT_EQ(ui.de_tipo("mensaje")[0].titulo, "Atención");
  cantidades(0, 0, 0);
  EXPECT_EQ(ui.eventos.back().tipo, "periodo");
  EXPECT_EQ(ui.eventos.back().texto, "B");
}

TEST_F(NuevaPresentacion, UnaFallaAlEscribirNoVaciaNingunaTabla) {
  llenar(*oapp->f3055, datos::Formula::F3055, 2);
  llenar(*oapp->f2929, datos::Formula::F2929, 2);
  ui.respuestas = {Respuesta::Si};
  // The second file cannot be written: its folder does not exist.
  ui.rutas = {dir / "BKF3055.TXT", dir.ruta() / "no_existe" / "BKF2929.TXT"};
  EXPECT_ANY_THROW(oapp->nueva_presentacion());
  cantidades(2, 2, 0);
  EXPECT_TRUE(ui.de_tipo("periodo").empty());
  EXPECT_EQ(ui.de_tipo("aviso").back().texto, "");
}

TEST_F(NuevaPresentacion, ElMismoArchivoParaDosFormulasNoBorraNada) {
  llenar(*oapp->f3055, datos::Formula::F3055, 1);
  llenar(*oapp->f2929, datos::Formula::F2929, 1);
  ui.respuestas = {Respuesta::Si};
  ui.rutas = {dir / "COPIA.TXT", dir / "COPIA.TXT"};
  oapp->nueva_presentacion();
  EXPECT_EQ(ui.mensajes().back(), "No se borraron los lotes");
  EXPECT_FALSE(std::filesystem::exists(dir / "COPIA.TXT"));
  cantidades(1, 1, 0);
}

}  // namespace
}  // namespace quelvara
