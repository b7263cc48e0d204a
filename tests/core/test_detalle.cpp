// The explanation of the error rows: columns and found text per kind of rule,
// the summary, the look at the whole file, the batch line of a record, the
// spreadsheet export, and the companion that the application keeps.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "apoyo/carpeta_temporal.h"
#include "apoyo/instalacion.h"
#include "apoyo/registros.h"
#include "core/app/pramel.h"
#include "core/app/sin_instalacion.h"
#include "core/carga/detalle.h"
#include "core/carga/importacion.h"
#include "core/comun/texto.h"
#include "core/validacion/reglas.h"

namespace quelvara {
namespace {

namespace fs = std::filesystem;
using carga::Detalle;
using carga::Diagnostico;
using datos::Formula;
using prueba::Registro;
using texto::latin1;
using texto::utf8;

// The batch import of the lines into nothing (as quelvara-cli validar does),
// and the companion of its error rows.
struct Validacion {
  prueba::CarpetaTemporal dir;
  SinUsuario ui;
  pramel oapp{dir.ruta(), ui};
  fs::path archivo = dir / "lote.txt";
  std::unique_ptr<Diagnostico> diag;

  Validacion(Formula f, const std::vector<std::string>& lineas, std::string_view fin = "\r\n") {
    preparar_sin_instalacion(oapp);
    oapp.c_redhas = prueba::periodo_hasta;
    prueba::escribir_lote(archivo, lineas, fin);
    auto trabajo = carga::leer_lote(f, archivo);
    validacion::Contexto c = oapp.contexto_validacion(f);
    carga::importar(c, *trabajo, nullptr);
    diag = Diagnostico::de_lote(f, *oapp.berror, *trabajo, archivo, oapp.c_redhas);
  }
  // The rows of one record, in the order they were written.
  std::vector<uint32_t> filas_de(uint32_t nroreg) const {
    std::vector<uint32_t> r;
    for (uint32_t n = 1; n <= oapp.berror->total(); ++n)
      if (oapp.berror->numero(n, 1) == nroreg) r.push_back(n);
    return r;
  }
};

std::string puntos(size_t n) { return std::string(n, '\xB7'); }

TEST(Detalle, ColumnasYTextoHalladoPorClaseDeRegla) {
  struct Caso {
    const char* que;
    Registro registro;
    int campo;
    const char* nombre;
    int desde, hasta;
    std::string hallado;   // ISO 8859-1
    const char* esperado;  // UTF-8
  };
  const Registro dup = [] {
    Registro g = prueba::registro_2929(1);
    for (auto& c : g.campos) c = texto::mayusculas(c);
    return g;
  }();
  const std::vector<Caso> casos = {
      {"código de fórmula", prueba::registro_3055(1).con(1, "3056"), 1, "formula", 1, 4, "3056", "3055"},
      {"una de varias letras", prueba::registro_3055(1).con(3, "X"), 3, "moneda", 11, 11, "X", "una de: P, D"},
      {"texto obligatorio en blanco", prueba::registro_3055(1).con(7, ""), 7, "nombre", 25, 74, puntos(50),
       "no en blanco"},
      {"fecha inválida", prueba::registro_3055(1).con(20, "20261301"), 20, "vencto", 248, 255, "20261301",
       "8 dígitos AAAAMMDD"},
      {"fecha no posterior al período", prueba::registro_3055(1).con(20, "20261130"), 20, "vencto", 248, 255,
       "20261130", "AAAAMMDD posterior al 31/12/2026"},
      {"CUIT", prueba::registro_3055(1).con(6, "2012345678"), 6, "nroiden", 14, 24, "2012345678\xB7",
       "11 dígitos de CUIT/CUIL/CDI con dígito verificador válido"},
      {"código postal", prueba::registro_3055(1).con(12, "12"), 12, "dlcp", 157, 164, "12" + puntos(6),
       "4 dígitos (1000 a 9999), o letra, 4 dígitos y 3 letras"},
      {"en blanco para fideicomisos", prueba::registro_3055(1, 'E').con(13, "x"), 13, "nroinst", 165, 174,
       "x" + puntos(9), "en blanco"},
      {"ceros o blanco para fideicomisos", prueba::registro_3055(1, 'E').con(22, "00001"), 22, "ptasa", 267, 271,
       "00001", "00000 o en blanco"},
      {"comparación con otro campo", prueba::registro_3055(1).con(25, "120"), 25, "cuotacanc", 285, 287, "120",
       "3 dígitos, menor que la cantidad de cuotas"},
      {"último campo de la línea", prueba::registro_2929(1).con(5, "X"), 5, "instrumen", 13, 13, "X",
       "una de: F, G, T"},
      {"fecha de 2929", prueba::registro_2929(1).con(13, "2026"), 13, "vencto", 165, 172, "2026" + puntos(4),
       "8 dígitos AAAAMMDD"},
      {"secuencia de 9999", prueba::registro_9999(1, 2), 6, "nrosec", 24, 25, "02", "01"},
      {"descripción de 9999", prueba::registro_9999(1).con(7, ""), 7, "desc", 26, 275, puntos(250), "no en blanco"},
      {"bytes de control y barra", prueba::registro_3055(1).con(3, "\t").con(5, "\\"), 3, "moneda", 11, 11, "\\x09",
       "una de: P, D"},
      {"barra invertida", prueba::registro_3055(1).con(5, "\\"), 5, "instrumen", 13, 13, "\\\\",
       "una de: H, E, P, M, N"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.que);
    Validacion v(c.registro.formula, {c.registro.linea()});
    Detalle d;
    bool hallada = false;
    for (uint32_t n : v.filas_de(1))
      if (v.oapp.berror->numero(n, 2) == c.campo) {
        d = v.diag->detalle(*v.oapp.berror, n);
        hallada = true;
      }
    ASSERT_TRUE(hallada) << "no hay fila del campo " << c.campo;
    EXPECT_EQ(d.nombre, c.nombre);
    EXPECT_EQ(d.desde, c.desde);
    EXPECT_EQ(d.hasta, c.hasta);
    EXPECT_EQ(d.hallado, c.hallado);
    EXPECT_EQ(utf8(d.esperado), c.esperado);
  }

  // The whole record: the duplicate row spans the line and shows no text.
  Validacion v(Formula::F2929, {dup.linea(), dup.linea()});
  const std::vector<uint32_t> filas = v.filas_de(2);
  ASSERT_FALSE(filas.empty());
  const Detalle d = v.diag->detalle(*v.oapp.berror, filas[0]);
  EXPECT_EQ(v.oapp.berror->numero(filas[0], 2), 0);
  EXPECT_EQ(d.nombre, "registro");
  EXPECT_EQ(d.desde, 1);
  EXPECT_EQ(d.hasta, 224);
  EXPECT_EQ(d.hallado, "");
  EXPECT_EQ(d.esperado, "distinto del registro anterior");
}

// Every rule row of every form carries its shape, rows of one field with one
// message agree on it, and the error help gives that shape for the row's
// message as berror holds it (suffix and reference after it).
TEST(Detalle, CadaFilaDeReglaConSuFormaEsperada) {
  for (Formula f : {Formula::F2929, Formula::F3055, Formula::F9999}) {
    const carga::Descriptor descriptor(f, "20261231");
    const auto& reglas = validacion::reglamento(f).reglas;
    std::vector<const validacion::Regla*> filas{&validacion::regla_duplicado()};
    for (const validacion::Regla& r : reglas) filas.push_back(&r);
    for (const validacion::Regla* r : filas) {
      SCOPED_TRACE(utf8(r->mensaje));
      EXPECT_FALSE(r->esperado.empty());
      for (const validacion::Regla& otra : reglas)
        if (otra.campo == r->campo && otra.mensaje == r->mensaje) {
          EXPECT_EQ(otra.esperado, r->esperado);
        }
      std::string esperado = latin1(r->esperado);
      if (const size_t p = esperado.find("{hasta}"); p != std::string::npos) esperado.replace(p, 7, "31/12/2026");
      const std::string mensaje = (r->mensaje + "   Nro. Ref. 000001").substr(0, 100);
      EXPECT_EQ(descriptor.describir(r->campo, mensaje, "").esperado, esperado);
    }
  }
}

TEST(Detalle, ElTextoDeLaReglaSinLaReferencia) {
  const std::vector<std::pair<std::string, std::string>> casos = {
      {"Moneda errónea.   Nro. Ref. 000010      ", "Moneda errónea."},
      // Cut at 100 characters inside the suffix.
      {"Folio Real o Matrícula debe ser blancos para Prendas, Otros Creditos y Fideicomisos.   Nro. Ref. 000",
       "Folio Real o Matrícula debe ser blancos para Prendas, Otros Creditos y Fideicomisos."},
      {"Sin sufijo.  ", "Sin sufijo."},
  };
  for (const auto& [m, r] : casos) EXPECT_EQ(utf8(carga::texto_regla(latin1(m))), r) << m;
}

TEST(Detalle, ResumenDeLaCorrida) {
  // Record 1: two rows; 2: one; 3: none; 4: four (instrument Z also breaks
  // the constitution-date rule). Rule texts by frequency, ties
  // alphabetically; the references never split a message.
  std::vector<std::string> l = {
      prueba::registro_3055(1).con(3, "X").con(7, "").linea(),
      prueba::registro_3055(2).con(7, "").linea(),
      prueba::registro_3055(3).linea(),
      prueba::registro_3055(4).con(3, "X").con(7, "").con(5, "Z").linea(),
      "",
  };
  Validacion v(Formula::F3055, l);
  const carga::Resumen& r = v.diag->resumen;
  EXPECT_EQ(r.leidos, 4u);
  EXPECT_EQ(r.con_errores, 3u);
  EXPECT_EQ(r.filas, 7u);
  ASSERT_EQ(r.frecuentes.size(), 3u);
  EXPECT_EQ(utf8(r.frecuentes[0].first), "Nombre no informado.");
  EXPECT_EQ(r.frecuentes[0].second, 3u);
  EXPECT_EQ(utf8(r.frecuentes[1].first), "Moneda errónea.");
  EXPECT_EQ(r.frecuentes[1].second, 2u);
  EXPECT_EQ(utf8(r.frecuentes[2].first), "Fecha de Constitución debe ser blancos para prendas y fideicomisos.");
  ASSERT_EQ(r.por_mensaje.size(), 4u);
  EXPECT_EQ(utf8(r.por_mensaje[3].first), "Tipo de Instrumento inválido.");
  const auto lineas = carga::lineas_resumen(r);
  ASSERT_EQ(lineas.size(), 2u);
  EXPECT_EQ(utf8(lineas[0]), "Registros leídos: 4 - Registros con errores: 3 - Filas de error: 7");
  EXPECT_EQ(utf8(lineas[1]),
            "Mensajes más frecuentes: Nombre no informado. (3); Moneda errónea. (2); "
            "Fecha de Constitución debe ser blancos para prendas y fideicomisos. (1)");

  carga::Resumen grande;
  grande.leidos = 999999;
  grande.con_errores = 1234;
  grande.filas = 1234567;
  EXPECT_EQ(utf8(carga::lineas_resumen(grande).at(0)),
            "Registros leídos: 999.999 - Registros con errores: 1.234 - Filas de error: 1.234.567");
  grande.leidos.reset();
  EXPECT_EQ(utf8(carga::lineas_resumen(grande).at(0)), "Registros con errores: 1.234 - Filas de error: 1.234.567");
}

TEST(Detalle, AvisoDeArchivoDeOtraFormula) {
  prueba::CarpetaTemporal dir;
  auto examen = [&](Formula f, const std::vector<std::string>& lineas) {
    prueba::escribir_lote(dir / "x.txt", lineas);
    std::vector<std::string> r;
    for (const auto& a : carga::examinar_lote(f, dir / "x.txt").advertencias) r.push_back(utf8(a));
    return r;
  };
  std::vector<std::string> l2929, l3055, cortas, presentacion, casi;
  for (int i = 1; i <= 20; ++i) {
    l2929.push_back(prueba::registro_2929(i).linea());
    l3055.push_back(prueba::registro_3055(i).linea());
    cortas.push_back(std::string(texto::recortar_der(prueba::registro_3055(i).con(26, "").con(28, "").linea())));
    presentacion.push_back("00123" + std::string(16, '0') + prueba::registro_3055(i).linea() + "00000000006" +
                           "2.00      ");
    casi.push_back(i <= 18 ? l2929.back() : l3055.back());
  }
  EXPECT_EQ(examen(Formula::F3055, l2929),
            (std::vector<std::string>{"El archivo parece ser de la fórmula 2929: 20 de sus 20 líneas llevan 2929 en "
                                      "las columnas 1 a 4; se validó como fórmula 3055.",
                                      "Las líneas tienen 224 caracteres; la fórmula 3055 espera 319."}));
  // A right file, and lines that end early (their last fields blank), say nothing.
  EXPECT_TRUE(examen(Formula::F3055, l3055).empty());
  EXPECT_TRUE(examen(Formula::F3055, cortas).empty());
  // A presentation file loaded as a batch: its form code is not at column 1.
  EXPECT_EQ(examen(Formula::F3055, presentacion),
            (std::vector<std::string>{"Las líneas tienen 361 caracteres; la fórmula 3055 espera 319."}));
  // Nine lines in ten carry the other code: still "nearly every"; the
  // lengths are mixed but most are 224.
  EXPECT_EQ(examen(Formula::F3055, casi).size(), 2u);
  casi[17] = l3055[17];  // 17 of 20 is not
  EXPECT_EQ(examen(Formula::F3055, casi),
            (std::vector<std::string>{"Las líneas tienen 224 caracteres; la fórmula 3055 espera 319."}));
  EXPECT_TRUE(examen(Formula::F3055, {}).empty());
  EXPECT_TRUE(carga::examinar_lote(Formula::F3055, dir / "no_existe.txt").advertencias.empty());
}

TEST(Detalle, LineaDelLoteDeUnRegistroConErrores) {
  // Blank lines do not count; LF ends; the third line is longer than the layout.
  const std::string malo = prueba::registro_3055(2).con(7, "").linea();
  const std::string largo = prueba::registro_3055(3).con(3, "X").linea() + "sobra";
  Validacion v(Formula::F3055, {prueba::registro_3055(1).linea(), "", "   ", malo, largo}, "\n");
  EXPECT_EQ(v.diag->linea(2), malo);
  EXPECT_EQ(v.diag->linea(3), largo);
  EXPECT_EQ(v.diag->linea(1), std::nullopt);  // no error there
  EXPECT_EQ(v.diag->linea(4), std::nullopt);
  // The file changed since: no line rather than a wrong one.
  prueba::escribir_lote(v.archivo, {largo, malo}, "\n");
  EXPECT_EQ(v.diag->linea(2), std::nullopt);
}

// A minimal reader of the exported file: records of fields, with quotes.
std::vector<std::vector<std::string>> leer_csv(const std::string& s) {
  std::vector<std::vector<std::string>> filas(1);
  std::string campo;
  bool comillas = false;
  filas.back().clear();
  for (size_t i = 0; i < s.size(); ++i) {
    const char c = s[i];
    if (comillas) {
      if (c == '"' && i + 1 < s.size() && s[i + 1] == '"') campo += '"', ++i;
      else if (c == '"') comillas = false;
      else campo += c;
    } else if (c == '"') {
      comillas = true;
    } else if (c == ';') {
      filas.back().push_back(campo), campo.clear();
    } else if (c == '\r' && i + 1 < s.size() && s[i + 1] == '\n') {
      filas.back().push_back(campo), campo.clear();
      filas.emplace_back();
      ++i;
    } else {
      campo += c;
    }
  }
  if (filas.back().empty()) filas.pop_back();
  return filas;
}

TEST(Detalle, ExportacionCsvLeidaDeVuelta) {
  // A reference with a semicolon and a quote, a found text a spreadsheet
  // would take for a formula, an accent.
  const Registro a = prueba::registro_3055(1).con(2, "1;\"2").con(3, "=");
  const Registro b = prueba::registro_3055(2).con(7, "");
  Validacion v(Formula::F3055, {a.linea(), b.linea()});
  v.oapp.berror->fijar_orden("arc");
  const fs::path csv = v.dir / "errores.csv";
  carga::exportar_csv(*v.oapp.berror, v.diag.get(), csv);
  const std::string s = prueba::leer_archivo(csv);
  ASSERT_EQ(s.substr(0, 3), "\xEF\xBB\xBF");
  const auto filas = leer_csv(s.substr(3));
  ASSERT_EQ(filas.size(), v.oapp.berror->cantidad() + 1);
  EXPECT_EQ(filas[0],
            (std::vector<std::string>{"Fórmula", "Registro", "Campo", "Mensaje de error", "Nombre del campo",
                                      "Desde columna", "Hasta columna", "Texto encontrado", "Forma esperada"}));
  const std::vector<uint32_t> orden = v.oapp.berror->recorrido();
  for (size_t i = 0; i < orden.size(); ++i) {
    const uint32_t n = orden[i];
    const Detalle d = v.diag->detalle(*v.oapp.berror, n);
    const std::vector<std::string>& f = filas[i + 1];
    ASSERT_EQ(f.size(), 9u) << i;
    EXPECT_EQ(f[0], "3055");
    EXPECT_EQ(f[1], std::to_string(v.oapp.berror->numero(n, 1)));
    EXPECT_EQ(f[2], std::to_string(v.oapp.berror->numero(n, 2)));
    EXPECT_EQ(f[3], utf8(texto::recortar_der(v.oapp.berror->valor(n, 3))));
    EXPECT_EQ(f[4], d.nombre);
    EXPECT_EQ(f[5], std::to_string(d.desde));
    EXPECT_EQ(f[6], std::to_string(d.hasta));
    EXPECT_EQ(f[7], (d.hallado.front() == '=' ? "'" : "") + utf8(d.hallado));
    EXPECT_EQ(f[8], utf8(d.esperado));
  }
  // The row of the currency "=" of record 1, and the UTF-8 of the middle dots.
  EXPECT_EQ(filas[2][7], "'=");
  EXPECT_NE(s.find("Nro. Ref. 1;\"\"2"), std::string::npos);
  EXPECT_NE(s.find("··········"), std::string::npos);
  EXPECT_FALSE(fs::exists(v.dir / "errores.csv.tmp"));

  // Without the companion: the four columns and empty ones.
  carga::exportar_csv(*v.oapp.berror, nullptr, csv);
  const auto solas = leer_csv(prueba::leer_archivo(csv).substr(3));
  ASSERT_EQ(solas.size(), filas.size());
  EXPECT_EQ(solas[1],
            (std::vector<std::string>{filas[1][0], filas[1][1], filas[1][2], filas[1][3], "", "", "", "", ""}));
}

// The application keeps the companion beside berror and forgets it whenever
// berror is emptied; after a presentation check the rows show the stored text.
TEST(Detalle, CompanieroDeBerrorEnLaAplicacion) {
  prueba::Instalacion inst;
  pramel& oapp = *inst.oapp;
  bool visto = false;
  inst.ui.al_lista_errores = [&](std::string_view) {
    ASSERT_TRUE(oapp.berror_detalle);
    EXPECT_TRUE(oapp.berror_detalle->describe(*oapp.berror));
    EXPECT_EQ(oapp.berror_detalle->archivo, inst.dir / "lote.txt");
    EXPECT_EQ(oapp.berror_detalle->resumen.leidos, 2u);
    visto = true;
  };
  inst.importar(&pramel::valida_lote3055, inst.lote("lote.txt", {prueba::registro_3055(1).linea(),
                                                                 prueba::registro_3055(2).con(7, "").linea()}));
  EXPECT_TRUE(visto);
  EXPECT_TRUE(oapp.berror_detalle);
  inst.ui.rutas.push_back(std::nullopt);  // the next import: no file chosen
  oapp.valida_lote3055();
  EXPECT_FALSE(oapp.berror_detalle);

  // A stored record whose haircut amount was changed: the presentation check's row.
  inst.importar(&pramel::valida_lote3055, inst.lote("bueno.txt", {prueba::registro_3055(5).linea()}));
  ASSERT_EQ(oapp.f3055->cantidad(), 1u);
  oapp.f3055->reemplazar(1, {{28, "00000000099"}});
  oapp.espacio_libre = [](const fs::path&) { return uint64_t{1} << 40; };
  Detalle d;
  std::optional<std::string> linea = "?";
  inst.ui.al_lista_errores = [&](std::string_view) {
    ASSERT_TRUE(oapp.berror_detalle);
    ASSERT_EQ(oapp.berror->cantidad(), 1u);
    d = oapp.berror_detalle->detalle(*oapp.berror, 1);
    linea = oapp.berror_detalle->linea(1);
  };
  oapp.genera_presentacion('R');
  EXPECT_EQ(d.nombre, "impafor");
  EXPECT_EQ(d.desde, 0);  // not in a batch line
  EXPECT_EQ(d.hallado, "00000000099");
  EXPECT_EQ(d.esperado, latin1("importe dividido por el coeficiente del instrumento, al centésimo"));
  EXPECT_EQ(linea, std::nullopt);
  EXPECT_TRUE(oapp.verifica_presentacion(Formula::F2929)) << prueba::mostrados(inst.ui.mensajes());
  EXPECT_FALSE(oapp.berror_detalle);  // emptied with berror
}

}  // namespace
}  // namespace quelvara
