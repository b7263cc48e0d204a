// The batch import of each form, through the application object and a
// scripted user, over an installation in a temporary folder.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "apoyo/instalacion.h"
#include "core/app/pramel.h"
#include "core/comun/texto.h"

namespace quelvara {
namespace {

using prueba::Registro;
using texto::latin1;
using texto::utf8;

struct FilaError {
  std::string archivo;
  long long nroreg, nrocampo;
  std::string mensaje;  // UTF-8, trailing blanks removed
};

std::vector<FilaError> errores_de(const pramel& oapp) {
  std::vector<FilaError> r;
  for (uint32_t n : oapp.berror->recorrido())
    r.push_back({std::string(texto::recortar(oapp.berror->valor(n, 0))), oapp.berror->numero(n, 1),
                 oapp.berror->numero(n, 2), utf8(texto::recortar_der(oapp.berror->valor(n, 3)))});
  return r;
}

class Carga : public ::testing::Test, public prueba::Instalacion {
 protected:
  std::vector<FilaError> errores() const { return errores_de(*oapp); }
};

TEST_F(Carga, LoteValido3055EnOrdenConMayusculasEImpafor) {
  // Unsorted on purpose: the records are stored in reference order.
  auto ruta = lote("lote3055.txt", {prueba::registro_3055(3).linea(), prueba::registro_3055(1, 'P').linea(),
                                    prueba::registro_3055(2).linea()});
  importar(&pramel::valida_lote3055, ruta);

  ASSERT_EQ(ui.de_tipo("abrir").size(), 1u);
  EXPECT_EQ(ui.de_tipo("abrir")[0].titulo, "Ubique el archivo con el lote de la fórmula 3055");
  EXPECT_EQ(ui.de_tipo("abrir")[0].texto, "TXT|Nombre del archivo");
  auto avisos = ui.de_tipo("aviso");
  ASSERT_EQ(avisos.size(), 2u);
  EXPECT_EQ(avisos[0].texto, "Validando lote fórmula 3055");
  EXPECT_EQ(avisos[1].texto, "");
  auto ok = mensajes_de("Lote valido.");
  ASSERT_EQ(ok.size(), 1u) << (errores().empty() ? "" : errores()[0].mensaje);
  EXPECT_EQ(ok[0].titulo, "Fórmula 3055");
  EXPECT_EQ(ok[0].icono, Icono::Informacion);
  EXPECT_EQ(ok[0].detalle, "Se grabaron 3 registros de lote3055.txt.");
  EXPECT_TRUE(ui.de_tipo("errores").empty());
  EXPECT_TRUE(errores().empty());

  auto filas = contenido(*oapp->f3055);
  ASSERT_EQ(filas.size(), 3u);
  for (size_t i = 0; i < filas.size(); ++i) {
    Registro leido = prueba::registro_3055(static_cast<int>(i) + 1, i == 0 ? 'P' : 'H');
    const auto& guardado = filas[i];
    ASSERT_EQ(guardado.size(), 29u);
    EXPECT_EQ(guardado[1], leido.campo(2));
    EXPECT_EQ(guardado[6], texto::mayusculas(leido.campo(7)));  // "MARÍA GÓMEZ"
    EXPECT_EQ(utf8(texto::recortar(guardado[6])), "MARÍA GÓMEZ");
    for (int n : {8, 9, 10, 12, 13, 14, 15, 16, 17, 19, 23, 26})
      EXPECT_EQ(guardado[static_cast<size_t>(n - 1)], texto::mayusculas(leido.campo(n))) << "campo " << n;
    for (int n : {1, 2, 3, 4, 5, 6, 11, 18, 20, 21, 22, 24, 25, 27, 28})
      EXPECT_EQ(guardado[static_cast<size_t>(n - 1)], leido.campo(n)) << "campo " << n;
    EXPECT_EQ(guardado[28], "00000000006");  // 7 / 1.25 = 5.6
  }
  EXPECT_EQ(oapp->f3055->orden(), "refmonsiti");
}

TEST_F(Carga, ImpaforDe2929YLineaCorta) {
  struct Caso {
    const char* importe;
    const char* impafor;
  } casos[] = {{"00000000001", "00000000001"}, {"00000000002", "00000000001"}, {"00000000300", "00000000200"}};
  std::vector<std::string> lineas;
  int refer = 0;
  for (const auto& c : casos) lineas.push_back(prueba::registro_2929(++refer).con(14, c.importe).linea());
  // A line that ends after column 204: the remarks read as blanks.
  lineas.push_back(prueba::registro_2929(++refer).linea().substr(0, 204));
  importar(&pramel::valida_lote2929, lote("lote2929.txt", lineas));

  auto ok = mensajes_de("Lote valido.");
  ASSERT_EQ(ok.size(), 1u) << (errores().empty() ? "" : errores()[0].mensaje);
  EXPECT_EQ(ok[0].titulo, "fórmula 2929 ");
  auto filas = contenido(*oapp->f2929);
  ASSERT_EQ(filas.size(), 4u);
  for (size_t i = 0; i < std::size(casos); ++i) {
    EXPECT_EQ(filas[i][13], casos[i].importe);
    EXPECT_EQ(filas[i][19], casos[i].impafor) << casos[i].importe;
  }
  EXPECT_EQ(filas[3][18], std::string(20, ' '));
  EXPECT_EQ(filas[3][19], "00000000200");
  EXPECT_EQ(filas[0][11], "C1425ABC");
  EXPECT_EQ(oapp->f2929->orden(), "refmonsit");
}

TEST_F(Carga, Descripcion9999LimpiaConMinusculas) {
  importar(&pramel::valida_lote9999,
           lote("lote9999.txt", {prueba::registro_9999(7, 1, latin1("Casa en Córdoba (centro) ñandú")).linea(),
                                 prueba::registro_9999(7, 2, "segunda parte").linea()}));
  ASSERT_EQ(mensajes_de("Lote valido.").size(), 1u);
  EXPECT_EQ(mensajes_de("Lote valido.")[0].titulo, "Fórmula 9999");
  auto filas = contenido(*oapp->f9999);
  ASSERT_EQ(filas.size(), 2u);
  EXPECT_EQ(filas[0][6], texto::ajustar(latin1("Casa en Cordoba  centro  ñandu"), 250));
  EXPECT_EQ(filas[1][6], texto::ajustar("segunda parte", 250));
  EXPECT_EQ(oapp->f9999->orden(), "refsec");
}

TEST_F(Carga, UnRegistroInvalidoNoGuardaNadaYConservaLoAnterior) {
  // One record stored by an earlier import.
  importar(&pramel::valida_lote2929, lote("previo.txt", {prueba::registro_2929(100).linea()}));
  auto antes = contenido(*oapp->f2929);
  ASSERT_EQ(antes.size(), 1u);
  ui.eventos.clear();

  // Blank lines are not records: the invalid one is record 3.
  auto ruta = lote("lote.txt",
                   {prueba::registro_2929(1).linea(), "", std::string(224, ' '), prueba::registro_2929(2).linea(),
                    prueba::registro_2929(3).con(7, "").linea(), prueba::registro_2929(4).linea()});
  importar(&pramel::valida_lote2929, ruta);

  auto lista = ui.de_tipo("errores");
  ASSERT_EQ(lista.size(), 1u);
  EXPECT_EQ(lista[0].texto, "2929");
  auto filas = errores();
  ASSERT_EQ(filas.size(), 1u);
  EXPECT_EQ(filas[0].archivo, "2929");
  EXPECT_EQ(filas[0].nroreg, 3);
  EXPECT_EQ(filas[0].nrocampo, 7);
  EXPECT_EQ(filas[0].mensaje, "Nombre no informado.   Nro. Ref. 000003");
  EXPECT_TRUE(mensajes_de("Lote valido.").empty());
  EXPECT_EQ(contenido(*oapp->f2929), antes);
  EXPECT_EQ(oapp->f2929->orden(), "refmonsit");

  // The error list stays until the next import, which starts by emptying it.
  ui.rutas.push_back(std::nullopt);
  oapp->valida_lote2929();
  EXPECT_TRUE(errores().empty());
  EXPECT_EQ(contenido(*oapp->f2929), antes);
}

TEST(CargaLineasIguales, DosLineasIgualesSeguidas) {
  struct Caso {
    const char* nombre;
    void (pramel::*valida_lote)();
    Registro registro;
    bool duplicado;   // "Registro duplicado." on the second line
    bool guarda_dos;  // both lines pass
  } casos[] = {
      // Text already upper case: the stored first record equals the second line.
      {"3055 en mayusculas", &pramel::valida_lote3055,
       prueba::registro_3055(5)
           .con(7, "JUAN")
           .con(8, "CALLE")
           .con(9, "1")
           .con(10, "ROSARIO")
           .con(12, "2000")
           .con(13, "E1")
           .con(14, "F1")
           .con(15, "R1")
           .con(16, "SANTA FE")
           .con(17, "FR1")
           .con(19, "MENSUAL")
           .con(23, "FIJA")
           .con(26, ""),
       true, false},
      // Lower-case text: only the repeated reference catches it.
      {"3055 en minusculas", &pramel::valida_lote3055, prueba::registro_3055(5), false, false},
      // A trust-securities record of Form 2929 with lower-case text passes twice.
      {"2929 F en minusculas", &pramel::valida_lote2929, prueba::registro_2929(5, 'F'), false, true},
  };
  for (auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    prueba::Instalacion inst;
    auto linea = c.registro.linea();
    inst.importar(c.valida_lote, inst.lote("iguales.txt", {linea, linea}));
    auto filas = errores_de(*inst.oapp);
    bool duplicado = false, repetido = false;
    for (const auto& f : filas) {
      EXPECT_EQ(f.nroreg, 2);
      duplicado = duplicado || (f.nrocampo == 0 && f.mensaje.rfind("Registro duplicado.", 0) == 0);
      repetido = repetido || f.mensaje.rfind("Nro. Referencia repetido.", 0) == 0;
    }
    EXPECT_EQ(duplicado, c.duplicado);
    const tabla::Tabla& t = c.valida_lote == &pramel::valida_lote2929 ? *inst.oapp->f2929 : *inst.oapp->f3055;
    if (c.guarda_dos) {
      EXPECT_TRUE(filas.empty());
      EXPECT_EQ(t.cantidad(), 2u);
    } else {
      EXPECT_TRUE(repetido);
      EXPECT_EQ(t.cantidad(), 0u);
    }
  }
}

TEST_F(Carga, ElMismoLoteDosVecesGuardaTodoDosVeces) {
  auto ruta = lote("lote.txt", {prueba::registro_3055(1).linea(), prueba::registro_3055(2).linea()});
  ASSERT_TRUE(oapp->preparar_carga("f3055")) << prueba::mostrados(ui.mensajes());
  EXPECT_TRUE(ui.de_tipo("pregunta").empty());
  importar(&pramel::valida_lote3055, ruta);

  ui.respuestas.push_back(Respuesta::Si);
  ASSERT_TRUE(oapp->preparar_carga("f3055")) << prueba::mostrados(ui.mensajes());
  auto preguntas = ui.de_tipo("pregunta");
  ASSERT_EQ(preguntas.size(), 1u);
  EXPECT_EQ(preguntas[0].texto, "Actualiza el lote existente");
  EXPECT_EQ(preguntas[0].titulo, "");
  EXPECT_EQ(preguntas[0].botones, Botones::SiNo);
  importar(&pramel::valida_lote3055, ruta);

  EXPECT_EQ(mensajes_de("Lote valido.").size(), 2u);
  EXPECT_TRUE(errores().empty());
  auto filas = contenido(*oapp->f3055);
  ASSERT_EQ(filas.size(), 4u);
  EXPECT_EQ(filas[0], filas[2]);
  EXPECT_EQ(filas[1], filas[3]);
}

TEST_F(Carga, ImportacionCanceladaNoGuardaNada) {
  importar(&pramel::valida_lote3055, lote("previo.txt", {prueba::registro_3055(999999).linea()}));
  auto antes = contenido(*oapp->f3055);
  ui.eventos.clear();

  // Enough records for the scan to report its progress more than once.
  std::vector<std::string> lineas;
  for (int i = 1; i <= 20000; ++i) lineas.push_back(prueba::registro_3055(i).linea());
  ui.cancelar_en = 1;
  importar(&pramel::valida_lote3055, lote("grande.txt", lineas));

  EXPECT_GT(ui.llamadas_progreso, 0u);
  EXPECT_EQ(contenido(*oapp->f3055), antes);
  EXPECT_TRUE(mensajes_de("Lote valido.").empty());
  EXPECT_TRUE(ui.de_tipo("errores").empty());
  ASSERT_EQ(ui.de_tipo("mensaje").size(), 1u);
  EXPECT_EQ(ui.de_tipo("mensaje")[0].titulo, "Atención");
  EXPECT_EQ(ui.de_tipo("aviso").back().texto, "");
}

TEST_F(Carga, ArchivoIlegibleOSinElegir) {
  importar(&pramel::valida_lote3055, lote("previo.txt", {prueba::registro_3055(1).linea()}));
  auto antes = contenido(*oapp->f3055);
  ui.eventos.clear();

  importar(&pramel::valida_lote3055, dir / "no_existe.txt");
  auto m = ui.de_tipo("mensaje");
  ASSERT_EQ(m.size(), 1u);
  EXPECT_EQ(m[0].titulo, "Error");
  EXPECT_EQ(m[0].icono, Icono::Error);
  EXPECT_NE(m[0].texto.find("no_existe.txt"), std::string::npos);
  EXPECT_TRUE(ui.de_tipo("errores").empty());
  EXPECT_EQ(contenido(*oapp->f3055), antes);

  // The dialog cancelled: nothing but the emptied error list.
  ui.eventos.clear();
  oapp->berror->agregar({"3055", "1", "1", "fila anterior"});
  ui.rutas.push_back(std::nullopt);
  oapp->valida_lote3055();
  EXPECT_EQ(ui.eventos.size(), 1u);  // the dialog only
  EXPECT_TRUE(errores().empty());
  EXPECT_EQ(contenido(*oapp->f3055), antes);
}

TEST_F(Carga, SinPeriodoSePideAntesDelArchivo) {
  oapp->c_redhas = "        ";
  ui.periodos.push_back(false);
  oapp->valida_lote9999();
  ASSERT_EQ(ui.eventos.size(), 1u);
  EXPECT_EQ(ui.eventos[0].tipo, "periodo");
  EXPECT_EQ(ui.eventos[0].texto, "");  // without "B"

  ui.eventos.clear();
  ui.al_periodo = [this](bool) {
    oapp->c_redhas = prueba::periodo_hasta;
    return true;
  };
  importar(&pramel::valida_lote9999, lote("l.txt", {prueba::registro_9999(1).linea()}));
  EXPECT_EQ(ui.eventos[0].tipo, "periodo");
  ASSERT_EQ(mensajes_de("Lote valido.").size(), 1u);
  EXPECT_EQ(mensajes_de("Lote valido.")[0].detalle, "Se grabó 1 registro de l.txt.");
}

TEST_F(Carga, PrepararCarga) {
  // Empty table with a period: no question at all.
  EXPECT_TRUE(oapp->preparar_carga("f2929")) << prueba::mostrados(ui.mensajes());
  EXPECT_TRUE(ui.eventos.empty());

  importar(&pramel::valida_lote2929, lote("l.txt", {prueba::registro_2929(1).linea()}));
  ui.eventos.clear();
  ui.respuestas = {Respuesta::No};
  EXPECT_FALSE(oapp->preparar_carga("f2929"));
  EXPECT_EQ(ui.de_tipo("pregunta").size(), 1u);

  // No period: the period screen first; "Salir" there ends it without the question.
  ui.eventos.clear();
  oapp->c_redhas = "";
  ui.periodos.push_back(false);
  EXPECT_FALSE(oapp->preparar_carga("f2929"));
  ASSERT_EQ(ui.eventos.size(), 1u);
  EXPECT_EQ(ui.eventos[0].tipo, "periodo");
  EXPECT_EQ(ui.eventos[0].texto, "");

  // Accepted period, then the question on the stored records.
  ui.eventos.clear();
  ui.al_periodo = [this](bool) {
    oapp->c_redhas = prueba::periodo_hasta;
    return true;
  };
  ui.respuestas = {Respuesta::Si};
  EXPECT_TRUE(oapp->preparar_carga("f2929")) << prueba::mostrados(ui.mensajes());
  ASSERT_EQ(ui.eventos.size(), 2u);
  EXPECT_EQ(ui.eventos[0].tipo, "periodo");
  EXPECT_EQ(ui.eventos[1].tipo, "pregunta");
}


// A user whose machine stops in the middle of an import: the process ends at
// once, as in a power cut, while the scan is storing records.
class UsuarioInterrumpido : public prueba::InteraccionGuionada {
 public:
  bool progreso(uint64_t hecho, uint64_t) override {
    if (hecho >= 8192) _exit(7);
    return true;
  }
};

TEST(CargaInterrumpida, UnaCaidaEnMedioDeLaImportacionDejaLaTablaComoEstaba) {
  GTEST_FLAG_SET(death_test_style, "fast");
  prueba::CarpetaTemporal dir;
  std::filesystem::create_directories(dir / "datos");
  std::vector<std::string> lineas;
  for (int i = 1; i <= 20000; ++i) lineas.push_back(prueba::registro_3055(i).linea());
  prueba::escribir_lote(dir / "grande.txt", lineas);
  prueba::escribir_lote(dir / "previo.txt", {prueba::registro_3055(999999).linea()});

  std::vector<std::vector<std::string>> antes;
  {
    prueba::InteraccionGuionada ui;
    pramel oapp(dir.ruta(), ui);
    ASSERT_TRUE(oapp.controlar_archivos()) << prueba::mostrados(ui.mensajes());
    oapp.c_redhas = prueba::periodo_hasta;
    ui.rutas.push_back(dir / "previo.txt");
    oapp.valida_lote3055();
    antes = prueba::Instalacion::contenido(*oapp.f3055);
    ASSERT_EQ(antes.size(), 1u);
  }

  EXPECT_EXIT(
      {
        UsuarioInterrumpido ui;
        pramel oapp(dir.ruta(), ui);
        if (!oapp.controlar_archivos()) _exit(1);
        oapp.c_redhas = prueba::periodo_hasta;
        ui.rutas.push_back(dir / "grande.txt");
        oapp.valida_lote3055();
        _exit(0);  // not reached: the scan stops the process first
      },
      ::testing::ExitedWithCode(7), "");

  // The next start finds the table as it was, and it takes a new import.
  prueba::InteraccionGuionada ui;
  pramel oapp(dir.ruta(), ui);
  ASSERT_TRUE(oapp.controlar_archivos()) << prueba::mostrados(ui.mensajes());
  oapp.c_redhas = prueba::periodo_hasta;
  EXPECT_EQ(prueba::Instalacion::contenido(*oapp.f3055), antes);
  prueba::escribir_lote(dir / "otro.txt", {prueba::registro_3055(1).linea()});
  ui.rutas.push_back(dir / "otro.txt");
  oapp.valida_lote3055();
  EXPECT_EQ(oapp.f3055->cantidad(), 2u);
  EXPECT_EQ(prueba::Instalacion::contenido(*oapp.f3055).front(), antes.front());
}

}  // namespace
}  // namespace quelvara
