// The generation of the presentation from the stored forms: the room check,
// the presentation-mode check that stops at the first form with errors, and
// the three files written stamped into the folder of the day.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "apoyo/instalacion.h"
#include "core/presentacion/carpeta.h"
#include "core/presentacion/espacio.h"
#include "platform/plataforma.h"

namespace quelvara {
namespace {

namespace fs = std::filesystem;
using datos::Formula;
using texto::utf8;

const std::string kVersion = "2.00      ";

class Presentacion : public ::testing::Test, public prueba::Instalacion {
 protected:
  std::vector<fs::path> consultas;  // folders whose free space was asked for
  uint64_t libre = uint64_t{1} << 40;

  void SetUp() override {
    // The files go under the installation folder only when the program's path
    // names no Quelvara_nordo folder.
    if (presentacion::carpeta_base(plataforma::ruta_programa().string()))
      GTEST_SKIP() << "el programa de prueba está dentro de una carpeta Quelvara_nordo";
    oapp->codent = "00123";
    oapp->espacio_libre = [this](const fs::path& p) {
      consultas.push_back(p);
      return libre;
    };
  }

  // Stores the records through the form's batch import.
  void cargar(Formula f, const std::vector<prueba::Registro>& registros) {
    std::vector<std::string> lineas;
    for (const auto& r : registros) lineas.push_back(r.linea());
    void (pramel::*valida)() = f == Formula::F2929   ? &pramel::valida_lote2929
                               : f == Formula::F3055 ? &pramel::valida_lote3055
                                                     : &pramel::valida_lote9999;
    importar(valida, lote("lote" + std::string(datos::formulario(f).codigo) + ".txt", lineas));
    ASSERT_EQ(mensajes_de("Lote valido.").size(), 1u) << "el lote de prueba no es valido";
    ui.eventos.clear();
  }

  fs::path base() const { return fs::absolute(dir.ruta()); }

  // The folders under base/present (only the folder of the day is expected).
  std::vector<fs::path> carpetas_del_dia() const {
    std::vector<fs::path> r;
    if (!fs::exists(base() / "present")) return r;
    for (const auto& e : fs::directory_iterator(base() / "present")) r.push_back(e.path());
    return r;
  }

  fs::path carpeta_del_dia() const {
    auto c = carpetas_del_dia();
    if (c.size() != 1) throw std::runtime_error("se esperaba una carpeta del día");
    return c[0];
  }

  std::vector<std::string> textos(const std::string& tipo) const {
    std::vector<std::string> r;
    for (const auto& e : ui.de_tipo(tipo)) r.push_back(e.texto);
    return r;
  }

  // A presentation line built by hand from a stored record.
  static std::string linea(const std::vector<std::string>& guardado, const std::string& medio_extra = "") {
    std::string l = "00123" + std::string(prueba::periodo_desde) + std::string(prueba::periodo_hasta);
    for (size_t i = 0; i + 1 < guardado.size(); ++i) l += guardado[i];
    return l + medio_extra + guardado.back() + kVersion;
  }

  void generado_bien() {
    EXPECT_EQ(textos("aviso"),
              (std::vector<std::string>{"Verificando archivos para la presentación.", "Generando presentación.", ""}));
    ASSERT_EQ(ui.de_tipo("mensaje").size(), 1u);
    const auto m = ui.de_tipo("mensaje")[0];
    EXPECT_EQ(m.texto, "Los archivos fueron generados en el directorio " + carpeta_del_dia().string() + ".");
    EXPECT_EQ(m.titulo, "Atención");
    EXPECT_EQ(m.icono, Icono::Informacion);
  }
};

TEST_F(Presentacion, SinEspacioSuficienteNadaSeValidaNiEscribe) {
  struct Caso {
    Formula formula;
    int cuantos;
    uint64_t necesario;
    std::string cantidad;
  } casos[] = {{Formula::F3055, 1000, 724000, "1 Megabytes."}, {Formula::F2929, 10, 5580, "5 Kilobytes."}};
  for (const auto& c : casos) {
    SCOPED_TRACE(std::string(datos::formulario(c.formula).codigo));
    std::vector<prueba::Registro> rs;
    for (int i = 1; i <= c.cuantos; ++i)
      rs.push_back(c.formula == Formula::F3055 ? prueba::registro_3055(i) : prueba::registro_2929(i));
    oapp->f2929->vaciar();
    oapp->f3055->vaciar();
    cargar(c.formula, rs);
    oapp->berror->agregar({"9999", "1", "1", "de antes"});

    libre = c.necesario;  // not more than needed: refused
    consultas.clear();
    oapp->genera_presentacion('R');
    ASSERT_EQ(consultas.size(), 1u);
    EXPECT_EQ(consultas[0], base());  // no Quelvara_nordo in the test program's path
    EXPECT_EQ(ui.mensajes(), (std::vector<std::string>{
                                 "No hay espacio suficiente en la unidad " + presentacion::unidad(base().string()) +
                                 " ,para generar la presentación.\nNecesita " + c.cantidad +
                                 "\nHaga espacio en la unidad y vuelva a generar la presentación."}));
    EXPECT_EQ(ui.de_tipo("mensaje")[0].titulo, "Atención");
    EXPECT_EQ(ui.de_tipo("mensaje")[0].icono, Icono::Error);
    EXPECT_EQ(textos("aviso"), (std::vector<std::string>{"Verificando archivos para la presentación.", ""}));
    EXPECT_FALSE(fs::exists(base() / "present"));
    EXPECT_EQ(oapp->berror->cantidad(), 1u);  // not validated: the list of before stays
    ui.eventos.clear();

    // More than the estimate but less than what is really written: still
    // refused, and the message keeps the estimate.
    const uint64_t real = presentacion::espacio_a_escribir(oapp->f2929->cantidad(), oapp->f3055->cantidad(), 0);
    ASSERT_GT(real, c.necesario);
    libre = real;
    ui.eventos.clear();
    oapp->genera_presentacion('R');
    ASSERT_EQ(ui.mensajes().size(), 1u);
    EXPECT_NE(ui.mensajes()[0].find("Necesita " + c.cantidad), std::string::npos) << ui.mensajes()[0];
    EXPECT_FALSE(fs::exists(base() / "present"));
    ui.eventos.clear();

    libre = real + 1;
    oapp->genera_presentacion('R');
    generado_bien();
    EXPECT_EQ(prueba::leer_lineas(carpeta_del_dia() / datos::formulario(c.formula).presentacion += ".txt").size(),
              static_cast<size_t>(c.cuantos));
    fs::remove_all(base() / "present");
    ui.eventos.clear();
  }
}

// A blank period (a new presentation left without one) is asked for first, as
// a load does; without it nothing is validated nor written.
TEST_F(Presentacion, SinPeriodoLoPidePrimeroYSinElNoGenera) {
  cargar(Formula::F9999, {prueba::registro_9999(5)});
  for (bool desde_en_blanco : {false, true}) {
    SCOPED_TRACE(desde_en_blanco);
    oapp->c_reddes = desde_en_blanco ? "        " : std::string(prueba::periodo_desde);
    oapp->c_redhas = desde_en_blanco ? std::string(prueba::periodo_hasta) : "";
    ui.al_periodo = [](bool) { return false; };
    oapp->genera_presentacion('R');
    ASSERT_FALSE(ui.eventos.empty());
    EXPECT_EQ(ui.eventos[0].tipo, "periodo");
    EXPECT_EQ(ui.eventos[0].texto, "");  // without "B"
    EXPECT_EQ(ui.mensajes(),
              std::vector<std::string>{"No se generó la presentación: falta el periodo de asistencia."});
    EXPECT_EQ(ui.de_tipo("mensaje")[0].icono, Icono::Error);
    EXPECT_TRUE(consultas.empty());
    EXPECT_TRUE(ui.de_tipo("aviso").empty());
    EXPECT_FALSE(fs::exists(base() / "present"));
    ui.eventos.clear();
  }

  ui.al_periodo = [this](bool) {
    oapp->c_reddes = "20250301";
    oapp->c_redhas = "20250331";
    return true;
  };
  oapp->genera_presentacion('R');
  generado_bien();
  const auto lineas = prueba::leer_lineas(carpeta_del_dia() / "p9999.txt");
  ASSERT_EQ(lineas.size(), 1u);
  EXPECT_EQ(lineas[0].substr(5, 16), "2025030120250331");
}

TEST_F(Presentacion, SoloFormula9999) {
  cargar(Formula::F9999, {prueba::registro_9999(5, 1, "galpon"), prueba::registro_9999(5, 2, "con techo"),
                          prueba::registro_9999(2, 1, "tractor")});
  auto guardados = contenido(*oapp->f9999);
  oapp->genera_presentacion('R');
  generado_bien();
  const fs::path dia = carpeta_del_dia();
  EXPECT_EQ(prueba::leer_archivo(dia / "p2929.txt"), "");
  EXPECT_EQ(prueba::leer_archivo(dia / "p3055.txt"), "");
  std::string esperado;
  for (const auto& g : guardados) esperado += linea(g) + "\r\n";
  EXPECT_EQ(prueba::leer_archivo(dia / "p9999.txt"), esperado);
  EXPECT_EQ(oapp->f9999->orden(), "refsec");
  EXPECT_EQ(oapp->berror->cantidad(), 0u);

  // The presentation table stays in datos with the stamped records.
  auto p9999 = tabla::Tabla::abrir(oapp->datos() / "p9999.dbf");
  ASSERT_EQ(p9999->cantidad(), 3u);
  EXPECT_EQ(p9999->valor(1, 0), "00123");
  EXPECT_EQ(p9999->valor(3, 10), kVersion);
}

TEST_F(Presentacion, TresFormulariosConLosBlancosDe2929) {
  cargar(Formula::F2929, {prueba::registro_2929(3), prueba::registro_2929(1, 'T'),
                          prueba::registro_2929(2, 'F').con(6, "30500010912").con(9, "1")});
  cargar(Formula::F3055, {prueba::registro_3055(8), prueba::registro_3055(4, 'P')});
  cargar(Formula::F9999, {prueba::registro_9999(1)});
  auto g2929 = contenido(*oapp->f2929);
  auto g3055 = contenido(*oapp->f3055);
  oapp->genera_presentacion('R');
  generado_bien();
  const fs::path dia = carpeta_del_dia();

  auto l2929 = prueba::leer_lineas(dia / "p2929.txt");
  ASSERT_EQ(l2929.size(), g2929.size());
  for (size_t i = 0; i < l2929.size(); ++i) {
    EXPECT_EQ(l2929[i], linea(g2929[i], std::string(12, ' ')));
    EXPECT_EQ(l2929[i].size(), 278u);
    EXPECT_EQ(l2929[i].substr(245, 12), std::string(12, ' '));
  }
  auto l3055 = prueba::leer_lineas(dia / "p3055.txt");
  ASSERT_EQ(l3055.size(), 2u);
  for (size_t i = 0; i < l3055.size(); ++i) EXPECT_EQ(l3055[i], linea(g3055[i]));
  EXPECT_EQ(prueba::leer_lineas(dia / "p9999.txt").size(), 1u);
  EXPECT_EQ(oapp->f2929->orden(), "refer");
  EXPECT_EQ(oapp->f3055->orden(), "refer");
}

TEST_F(Presentacion, ImporteAforadoCambiadoDetieneLaGeneracion) {
  struct Caso {
    Formula formula;
    int campo;
    std::string mensaje;
  } casos[] = {{Formula::F3055, 29, "Importe Aforado modificado."}, {Formula::F2929, 20, "Importe Aforado erróneo."}};
  for (const auto& c : casos) {
    const std::string codigo(datos::formulario(c.formula).codigo);
    SCOPED_TRACE(codigo);
    for (auto* t : {oapp->f2929.get(), oapp->f3055.get(), oapp->f9999.get()}) t->vaciar();
    for (const auto& p : carpetas_del_dia()) fs::remove_all(p);
    cargar(Formula::F2929, {prueba::registro_2929(1), prueba::registro_2929(2)});
    cargar(Formula::F3055, {prueba::registro_3055(1), prueba::registro_3055(2)});
    cargar(Formula::F9999, {prueba::registro_9999(1)});
    // The second record of the form gets a haircut amount one hundredth off;
    // Form 3055 too when 2929 is the one tested, to show it is not reached.
    auto cambiar = [](tabla::Tabla& t, int campo) {
      std::string v(t.valor(2, campo - 1));
      v.back() = static_cast<char>(v.back() + 1);
      t.reemplazar(2, {{campo - 1, v}});
    };
    cambiar(c.formula == Formula::F3055 ? *oapp->f3055 : *oapp->f2929, c.campo);
    if (c.formula == Formula::F2929) cambiar(*oapp->f3055, 29);

    // A folder of the day from an earlier run is not cleaned.
    const fs::path dia = base() / "present" / presentacion::fecha_de_hoy();
    fs::create_directories(dia / "DISK1DE2");
    std::ofstream(dia / "p3055.txt") << "anterior";
    std::ofstream(dia / "DISK1DE2" / "a.txt") << "anterior";

    oapp->genera_presentacion('R');
    EXPECT_EQ(ui.mensajes(), (std::vector<std::string>{"No se puede generar la presentación, el lote de la fórmula " +
                                                       codigo + " tiene errores."}));
    EXPECT_EQ(ui.de_tipo("mensaje")[0].titulo, "Error");
    EXPECT_EQ(ui.de_tipo("mensaje")[0].icono, Icono::Error);
    EXPECT_EQ(textos("errores"), (std::vector<std::string>{codigo}));
    EXPECT_EQ(textos("aviso"), (std::vector<std::string>{"Verificando archivos para la presentación.", ""}));

    auto filas = contenido(*oapp->berror);
    ASSERT_EQ(filas.size(), 1u);
    EXPECT_EQ(texto::recortar(filas[0][0]), codigo);
    EXPECT_EQ(texto::valor_numerico(filas[0][1]), 2);
    EXPECT_EQ(texto::valor_numerico(filas[0][2]), c.campo);
    EXPECT_EQ(utf8(texto::recortar_der(filas[0][3])), c.mensaje + "   Nro. Ref. 000002");

    EXPECT_EQ(prueba::leer_archivo(dia / "p3055.txt"), "anterior");
    EXPECT_TRUE(fs::exists(dia / "DISK1DE2" / "a.txt"));
    EXPECT_FALSE(fs::exists(dia / "p2929.txt"));
    // The presentation tables hold the forms that passed before the failing one.
    EXPECT_EQ(tabla::Tabla::abrir(oapp->datos() / "p2929.dbf")->cantidad(), c.formula == Formula::F3055 ? 2u : 0u);
    EXPECT_EQ(tabla::Tabla::abrir(oapp->datos() / "p3055.dbf")->cantidad(), 0u);
    ui.eventos.clear();
  }
}

TEST_F(Presentacion, UnLoteCargadoDosVecesSeDetectaEnElOrdenDeReferencia) {
  // The second import of the same file stores the records again (recnos 3
  // and 4); in reference order each copy follows its original.
  cargar(Formula::F3055, {prueba::registro_3055(1), prueba::registro_3055(2)});
  cargar(Formula::F3055, {prueba::registro_3055(1), prueba::registro_3055(2)});
  oapp->genera_presentacion('R');
  EXPECT_EQ(textos("errores"), (std::vector<std::string>{"3055"}));
  std::vector<std::string> duplicados;
  for (const auto& f : contenido(*oapp->berror))
    if (texto::valor_numerico(f[2]) == 0)
      duplicados.push_back(std::to_string(texto::valor_numerico(f[1])) + " " + utf8(texto::recortar_der(f[3])));
  EXPECT_EQ(duplicados, (std::vector<std::string>{"3 Registro duplicado.   Nro. Ref. 000001",
                                                  "4 Registro duplicado.   Nro. Ref. 000002"}));
  EXPECT_TRUE(carpetas_del_dia().empty());
}

TEST_F(Presentacion, DosVecesElMismoDia) {
  cargar(Formula::F3055, {prueba::registro_3055(1)});
  oapp->genera_presentacion('R');
  const fs::path dia = carpeta_del_dia();
  ASSERT_EQ(prueba::leer_lineas(dia / "p3055.txt").size(), 1u);
  fs::create_directories(dia / "DISK1DE2");
  fs::create_directories(dia / "otros");
  std::ofstream(dia / "DISK1DE2" / "p3055.txt") << "disco 1";
  std::ofstream(dia / "otros" / "nota.txt") << "queda";
  std::ofstream(dia / "suelto.txt") << "se va";

  cargar(Formula::F3055, {prueba::registro_3055(2), prueba::registro_3055(3)});
  ui.eventos.clear();
  oapp->genera_presentacion('R');
  generado_bien();
  std::set<std::string> quedan;
  for (const auto& e : fs::directory_iterator(dia)) quedan.insert(e.path().filename().string());
  EXPECT_EQ(quedan, (std::set<std::string>{"otros", "p2929.txt", "p3055.txt", "p9999.txt"}));
  EXPECT_EQ(prueba::leer_archivo(dia / "otros" / "nota.txt"), "queda");
  EXPECT_EQ(prueba::leer_lineas(dia / "p3055.txt").size(), 3u);
}

}  // namespace
}  // namespace quelvara

namespace quelvara {
namespace {

// The new files are written before what an earlier generation left is
// removed: when the writing fails, the folder of the day is as it was.
TEST_F(Presentacion, UnaFallaAlEscribirDejaLaCarpetaDelDiaComoEstaba) {
  cargar(Formula::F3055, {prueba::registro_3055(1), prueba::registro_3055(2)});
  const fs::path dia = base() / "present" / presentacion::fecha_de_hoy();
  fs::create_directories(dia / "DISK1DE2");
  { std::ofstream(dia / "DISK1DE2" / "p3055.txt") << "de antes"; }
  { std::ofstream(dia / "p2929.txt") << "de antes"; }
  { std::ofstream(dia / "nota.doc") << "de antes"; }
  fs::create_directories(dia / "p3055.txt");  // a folder where a file goes: the rename fails
  EXPECT_ANY_THROW(oapp->genera_presentacion('R'));
  std::set<std::string> quedan;
  for (const auto& e : fs::directory_iterator(dia)) quedan.insert(e.path().filename().string());
  EXPECT_EQ(quedan, (std::set<std::string>{"DISK1DE2", "p2929.txt", "nota.doc", "p3055.txt"}));
  EXPECT_EQ(prueba::leer_archivo(dia / "p2929.txt"), "de antes");
  EXPECT_EQ(prueba::leer_archivo(dia / "DISK1DE2" / "p3055.txt"), "de antes");

  // Once it can be written, the old entries go and the new files stay.
  fs::remove_all(dia / "p3055.txt");
  ui.eventos.clear();
  oapp->genera_presentacion('R');
  generado_bien();
  quedan.clear();
  for (const auto& e : fs::directory_iterator(dia)) quedan.insert(e.path().filename().string());
  EXPECT_EQ(quedan, (std::set<std::string>{"p2929.txt", "p3055.txt", "p9999.txt"}));
  EXPECT_EQ(prueba::leer_lineas(dia / "p3055.txt").size(), 2u);
}

}  // namespace
}  // namespace quelvara
