#include <gtest/gtest.h>

#include <fstream>
#include <numeric>

#include "apoyo/carpeta_temporal.h"
#include "core/comun/texto.h"
#include "core/comun/valores.h"
#include "core/datos/esquemas.h"
#include "core/listados/pdf.h"
#include "core/listados/plan.h"

using namespace quelvara;
using namespace quelvara::listados;
using texto::latin1;
using texto::utf8;

namespace {

// The texts of the detail lines, as fixed-pitch lines (UTF-8).
std::vector<std::string> detalles(const Plan& p) {
  std::vector<std::string> r;
  for (const auto& l : p.lineas(TipoLinea::Detalle)) r.push_back(utf8(l.como_texto()));
  return r;
}

std::unique_ptr<tabla::Tabla> berror_con(const std::vector<std::vector<std::string>>& filas) {
  auto t = tabla::Tabla::en_memoria(datos::esquema_berror());
  for (auto& f : filas) t->agregar(f);
  t->fijar_orden("arc");
  return t;
}

// A small table of amounts for groups and totals.
std::unique_ptr<tabla::Tabla> importes(const std::vector<std::vector<std::string>>& filas) {
  tabla::Estructura e{{tabla::C("instrumen", 1), tabla::C("moneda", 1), tabla::C("refer", 6), tabla::C("vencto", 8),
                       tabla::C("importe", 11), tabla::C("desc", 60)},
                      {}};
  auto t = tabla::Tabla::en_memoria(e);
  for (auto& f : filas) t->agregar(f);
  return t;
}

Diseno diseno(const std::string& utf8_texto) { return interpretar_diseno(utf8_texto, "prueba"); }

const char* kImportes = R"(
[informe]
titulo = Instrumento {instrumen}
entidad = no
paginas = no
[columna]
campo = refer
titulo = Ref.
ancho = 6
[columna]
campo = vencto
titulo = Vencimiento
formato = fecha
ancho = 11
[columna]
campo = importe
titulo = Importe
formato = importe
ancho = 16
total = si
[grupo]
campos = instrumen, moneda
encabezado = Instrumento {instrumen} moneda {moneda}
pie = Total {instrumen}/{moneda} ({$cantidad})
[total]
texto = Total general ({$cantidad})
)";

}  // namespace

TEST(Listados, FormatoDeValores) {
  struct Caso {
    const char* valor;
    Formato f;
    const char* esperado;
  } casos[] = {
      {"00000123456", Formato::Importe, "1.234,56"},
      {"00000000005", Formato::Importe, "0,05"},
      {"12345678901", Formato::Importe, "123.456.789,01"},
      {"-0000000100", Formato::Importe, "-1,00"},
      {"           ", Formato::Importe, ""},
      {"12A", Formato::Importe, "12A"},
      {"20240131", Formato::Fecha, "31/01/2024"},
      {"        ", Formato::Fecha, ""},
      {"2024013 ", Formato::Fecha, "2024013"},
      {"       9", Formato::Numero, "9"},
      {"00012", Formato::Numero, "12"},
      {"Texto   ", Formato::Texto, "Texto"},
      {"  sangría", Formato::Texto, "  sangría"},
      {"20123456786", Formato::Cuit, "20-12345678-6"},
      {"2012345678 ", Formato::Cuit, "2012345678"},
  };
  for (auto& c : casos) EXPECT_EQ(utf8(formatear(latin1(c.valor), c.f)), c.esperado) << c.valor;
  EXPECT_EQ(utf8(encabezado_entidad("00123", latin1(" Banco Núñez  "), "20240101", "20240131")),
            "00123 Banco Núñez - Periodo de Asistencia: 01/01/2024 - 31/01/2024");
}

// The shipped error list layout over berror: rows in the arc order, entity
// heading, count, and the row filter.
TEST(Listados, ListaDeErroresEnOrdenArc) {
  Diseno d = cargar_diseno(std::filesystem::path(QV_DIR_FUENTES) / "reports", "lerrores");
  auto t = berror_con({{"3055", "10", "2", "diez"},
                       {"3055", "9", "0", "nueve"},
                       {"3055", "1", "12", "uno-doce"},
                       {"3055", "1", "2", "uno-dos-a"},
                       {"3055", "11", "2", "once"},
                       {"3055", "1", "2", "uno-dos-b"}});
  Opciones o{nullptr, "00042", "Banco Prueba", "20240301", "20240331", {}};
  Plan p = armar_plan(d, *t, o);
  std::vector<std::string> esperadas;
  for (auto [reg, campo, msj] : {std::tuple{"1", "2", "uno-dos-a"},
                                 {"1", "2", "uno-dos-b"},
                                 {"1", "12", "uno-doce"},
                                 {"9", "0", "nueve"},
                                 {"10", "2", "diez"},
                                 {"11", "2", "once"}}) {
    char b[200];
    std::snprintf(b, sizeof b, "%-10s %8s %5s %s", "3055", reg, campo, msj);
    esperadas.push_back(b);
  }
  EXPECT_EQ(detalles(p), esperadas);
  ASSERT_EQ(p.cantidad_paginas(), 1u);
  EXPECT_EQ(utf8(p.lineas(TipoLinea::Titulo).at(0).como_texto()).find("Errores de la fórmula 3055") !=
                std::string::npos,
            true);
  EXPECT_EQ(utf8(p.lineas(TipoLinea::Entidad).at(0).como_texto()),
            "00042 Banco Prueba - Periodo de Asistencia: 01/03/2024 - 31/03/2024");
  EXPECT_EQ(utf8(p.lineas(TipoLinea::Total).at(0).como_texto()), "Cantidad de errores: 6");
  EXPECT_NE(utf8(p.lineas(TipoLinea::Pie).at(0).como_texto()).find("Página 1 de 1"), std::string::npos);

  o.filtro = [](const tabla::Tabla& t, uint32_t r) { return t.numero(r, 1) == 1; };
  Plan f = armar_plan(d, *t, o);
  EXPECT_EQ(f.registros.size(), 3u);
  EXPECT_EQ(utf8(f.lineas(TipoLinea::Total).at(0).como_texto()), "Cantidad de errores: 3");
}

TEST(Listados, GruposYTotales) {
  auto t = importes({{"H", "P", "000001", "20250115", "00000123456"},
                     {"H", "P", "000002", "        ", "00000000044"},
                     {"H", "D", "000003", "20251231", "00000100000"},
                     {"P", "D", "000004", "20260101", "00000000001"}});
  Plan p = armar_plan(diseno(kImportes), *t, {});
  std::vector<std::string> lineas;
  for (auto& l : p.pagina(0).lineas)
    if (l.tipo != TipoLinea::Titulo && l.tipo != TipoLinea::Blanco && l.tipo != TipoLinea::Encabezados &&
        l.tipo != TipoLinea::Regla)
      lineas.push_back(utf8(l.como_texto()));
  // Columns: refer at 0 (6), vencto at 7 (11), importe at 19 (16, right);
  // footer texts before the summed column, the sums under it.
  auto fila = [](const char* ref, const char* venc, const char* imp) {
    char b[80];
    std::snprintf(b, sizeof b, "%-6s %-11s %16s", ref, venc, imp);
    return std::string(texto::recortar_der(b));
  };
  auto pie = [](const char* txt, const char* imp) {
    char b[80];
    std::snprintf(b, sizeof b, "%-18s %16s", txt, imp);
    return std::string(b);
  };
  std::vector<std::string> esperadas = {
      "Instrumento H moneda P",
      fila("000001", "15/01/2025", "1.234,56"),
      fila("000002", "", "0,44"),
      pie("Total H/P (2)", "1.235,00"),
      "Instrumento H moneda D",
      fila("000003", "31/12/2025", "1.000,00"),
      pie("Total H/D (1)", "1.000,00"),
      "Instrumento P moneda D",
      fila("000004", "01/01/2026", "0,01"),
      pie("Total P/D (1)", "0,01"),
      pie("Total general (4)", "2.235,01"),
  };
  EXPECT_EQ(lineas, esperadas);
  EXPECT_EQ(utf8(p.lineas(TipoLinea::Titulo).at(0).como_texto()).find("Instrumento H") != std::string::npos, true);
}

// Every page repeats the headings and carries "Página n de m"; a group with
// `salto` starts a new page, titled after its first row.
TEST(Listados, PaginasYSaltos) {
  Diseno d = diseno(std::string(kImportes).replace(std::string(kImportes).find("paginas = no"), 12, "paginas = si"));
  Geometria g = geometria(d);
  int capacidad = g.lineas - lineas_cabecera(d) - lineas_pie(d);
  std::vector<std::vector<std::string>> filas;
  int n = capacidad * 2 + 5;  // one group: header + n rows + footer + total
  for (int i = 0; i < n; ++i) filas.push_back({"H", "P", texto::ceros(i + 1, 6), "20250101", "00000000100"});
  auto t = importes(filas);
  Plan p = armar_plan(d, *t, {});
  size_t cuerpo = static_cast<size_t>(n + 3);
  size_t m = (cuerpo + capacidad - 1) / capacidad;
  ASSERT_EQ(p.cantidad_paginas(), m);
  auto pies = p.lineas(TipoLinea::Pie);
  ASSERT_EQ(pies.size(), m);
  for (size_t i = 0; i < m; ++i) {
    EXPECT_NE(utf8(pies[i].como_texto()).find("Página " + std::to_string(i + 1) + " de " + std::to_string(m)),
              std::string::npos);
    EXPECT_LE(static_cast<int>(p.pagina(i).lineas.size()), g.lineas);
  }
  EXPECT_EQ(p.lineas(TipoLinea::Encabezados).size(), m);
  EXPECT_EQ(detalles(p).size(), static_cast<size_t>(n));
  EXPECT_EQ(detalles(p).back().substr(0, 6), texto::ceros(n, 6));

  std::string con_salto = kImportes;
  con_salto.insert(con_salto.find("[total]"), "salto = si\n");
  auto t2 = importes({{"H", "P", "000001", "", "1"}, {"H", "P", "000002", "", "1"}, {"P", "D", "000003", "", "1"}});
  Plan s = armar_plan(diseno(con_salto), *t2, {});
  ASSERT_EQ(s.cantidad_paginas(), 2u);
  EXPECT_EQ(utf8(s.pagina(1).lineas[0].como_texto()).find("Instrumento P") != std::string::npos, true);
  EXPECT_EQ(detalles(s).size(), 3u);
}

// A sum wider than its column reaches left into the blanks, or goes down to a
// line of its own; it is never cut or starred.
// Without groups or wrapped columns every record takes one line: the pages
// hold `capacidad` records each, every page's title is taken from its first
// record, and the total (two lines here: its text is too long to stand before
// the sums) stays on the last page when it fits and opens a new one when not.
TEST(Listados, UnaLineaPorRegistroPaginaComoElRecorrido) {
  const char* kSinGrupos = R"(
[informe]
titulo = Desde {refer}
entidad = no
paginas = si
[columna]
campo = refer
titulo = Ref.
ancho = 6
[columna]
campo = importe
titulo = Importe
formato = importe
ancho = 16
total = si
[total]
texto = Total general de registros listados ({$cantidad})
)";
  Diseno d = diseno(kSinGrupos);
  const Geometria g = geometria(d);
  const size_t capacidad = static_cast<size_t>(g.lineas - lineas_cabecera(d) - lineas_pie(d));
  // The last: enough records for the sums to be taken on several threads.
  for (size_t n :
       {size_t{1}, capacidad - 2, capacidad - 1, capacidad, capacidad + 1, 2 * capacidad + 5, size_t{60001}}) {
    SCOPED_TRACE("registros: " + std::to_string(n));
    std::vector<std::vector<std::string>> filas;
    for (size_t i = 0; i < n; ++i)
      filas.push_back({"H", "P", texto::ceros(static_cast<long long>(i + 1), 6), "", "100"});
    auto t = importes(filas);
    Plan p = armar_plan(d, *t, {});
    const size_t paginas_registros = (n + capacidad - 1) / capacidad;
    const size_t en_la_ultima = n - (paginas_registros - 1) * capacidad;
    const size_t m = paginas_registros + (en_la_ultima + 2 > capacidad ? 1 : 0);
    ASSERT_EQ(p.cantidad_paginas(), m);
    size_t vistos = 0;
    for (size_t k = 0; k < m; ++k) {
      const Pagina pg = p.pagina(k);
      std::vector<std::string> det;
      for (const Linea& l : pg.lineas)
        if (l.tipo == TipoLinea::Detalle) det.push_back(utf8(l.como_texto()));
      const size_t primero = std::min(k * capacidad, n - 1) + 1;  // a page of the total alone: the last record's
      EXPECT_EQ(texto::recortar(utf8(pg.lineas.front().como_texto())),
                "Desde " + texto::ceros(static_cast<long long>(primero), 6));
      if (!det.empty())
        EXPECT_EQ(det.front().substr(0, 6), texto::ceros(static_cast<long long>(k * capacidad + 1), 6));
      EXPECT_EQ(det.size(), k < paginas_registros ? std::min(capacidad, n - k * capacidad) : 0u);
      vistos += det.size();
      EXPECT_NE(
          utf8(pg.lineas.back().como_texto()).find("Página " + std::to_string(k + 1) + " de " + std::to_string(m)),
          std::string::npos);
      EXPECT_LE(pg.lineas.size(), static_cast<size_t>(g.lineas));
    }
    EXPECT_EQ(vistos, n);
    const Pagina ultima = p.pagina(m - 1);
    std::vector<std::string> total;
    for (const Linea& l : ultima.lineas)
      if (l.tipo == TipoLinea::Total) total.push_back(utf8(l.como_texto()));
    ASSERT_EQ(total.size(), 2u);
    EXPECT_EQ(total[0], "Total general de registros listados (" + texto::con_miles(static_cast<long long>(n)) + ")");
    EXPECT_NE(total[1].find(utf8(valores::Importe(static_cast<long long>(n) * 100).texto())), std::string::npos);
  }
}

TEST(Listados, TotalesAnchosNuncaSeCortan) {
  const char* d = R"(
[informe]
entidad = no
paginas = no
[columna]
campo = refer
ancho = 6
[columna]
campo = vencto
ancho = 11
[columna]
campo = importe
formato = importe
ancho = 8
total = si
[columna]
campo = importe
formato = importe
ancho = 8
total = si
[total]
texto = Total ({$cantidad})
)";
  struct Caso {
    std::vector<const char*> importes;
    std::vector<std::string> lineas;
  } casos[] = {
      {{"00000000100", "00000000250"}, {"Total (2)              3,50     3,50"}},
      // Wider than their columns: the last reaches left over the blank
      // before it, and the one on its left moves left to keep a blank.
      {{"00001000000", "00000000001"}, {"Total (2)        10.000,01 10.000,01"}},
      // Would touch the text: the text goes above, the sums stay on one line.
      {{"99999999999", "99999999999"}, {"Total (2)", "   1.999.999.999,98 1.999.999.999,98"}},
      {std::vector<const char*>(100, "99999999999"), {"Total (100)", " 99.999.999.999,00 99.999.999.999,00"}},
      // The count with its thousands point.
      {std::vector<const char*>(1000, "00000000001"), {"Total (1.000)         10,00    10,00"}},
  };
  for (const auto& c : casos) {
    std::vector<std::vector<std::string>> filas;
    for (const char* i : c.importes) filas.push_back({"H", "P", "000001", "", i});
    auto t = importes(filas);
    Plan p = armar_plan(diseno(d), *t, {});
    std::vector<std::string> total;
    for (const auto& l : p.lineas(TipoLinea::Total)) total.push_back(utf8(l.como_texto()));
    EXPECT_EQ(total, c.lineas);
  }
}

// The largest totals a million records make, on the shipped summary: the
// count and both amounts on the line of "Total general", each whole.
TEST(Listados, TotalesDeUnMillonDeRegistrosEnUnaLinea) {
  auto t = tabla::Tabla::en_memoria({{tabla::C("formula", 4), tabla::C("descri", 100), tabla::C("informe", 10),
                                      tabla::C("cantidad", 9), tabla::C("importe", 18), tabla::C("impafor", 18)},
                                     {}});
  // A million records of 999.999.999,99 each, haircut by a coefficient of 1.
  t->agregar({"3055", "Créditos Hipotecarios - Pesos", "rhipo", "1000000", "99999999999000000", "99999999999000000"});
  const Plan p = armar_plan(cargar_diseno(std::filesystem::path(QV_DIR_FUENTES) / "reports", "rresumen"), *t, {});
  const auto totales = p.lineas(TipoLinea::Total);
  ASSERT_EQ(totales.size(), 1u);
  const std::string l = totales[0].como_texto();
  EXPECT_EQ(l.find("Total general"), 0u) << l;
  EXPECT_NE(l.find(" 1000000 999.999.999.990.000,00 999.999.999.990.000,00"), std::string::npos) << l;
}

TEST(Listados, TextoLargoSeAjustaSinCortarPalabras) {
  std::string d = kImportes;
  d.insert(d.find("[grupo]"), "[columna]\ncampo = desc\nancho = 12\najustar = si\n");
  auto t = importes({{"A", "P", "000001", "", "1", "casa de dos plantas con parque"}});
  Plan p = armar_plan(diseno(d), *t, {});
  auto det = detalles(p);
  ASSERT_EQ(det.size(), 3u);
  EXPECT_NE(det[0].find("casa de dos"), std::string::npos);
  EXPECT_EQ(det[1].substr(det[1].find_first_not_of(' ')), "plantas con");
  EXPECT_EQ(det[2].substr(det[2].find_first_not_of(' ')), "parque");
}

TEST(Listados, CampoCalculadoYTablaVacia) {
  std::string d = kImportes;
  d.insert(d.find("[grupo]"), "[columna]\ncampo = nombre_moneda\nancho = 8\n");
  d.insert(d.find("[total]") + 7, "\n");
  auto t = importes({{"A", "D", "000001", "", "1"}});
  Opciones o;
  o.calculados["nombre_moneda"] = [](const tabla::Tabla& t, uint32_t r) {
    return std::string(t.valor(r, 1) == "D" ? latin1("Dólares") : "Pesos");
  };
  EXPECT_NE(detalles(armar_plan(diseno(d), *t, o)).at(0).find("Dólares"), std::string::npos);

  std::string vacio = kImportes;
  vacio.insert(vacio.find("[columna]"), "vacio = Nada que listar.\n");
  auto v = importes({});
  Plan p = armar_plan(diseno(vacio), *v, {});
  ASSERT_EQ(p.cantidad_paginas(), 1u);
  EXPECT_EQ(utf8(p.lineas(TipoLinea::Vacio).at(0).como_texto()), "Nada que listar.");
  EXPECT_NE(utf8(p.lineas(TipoLinea::Total).at(0).como_texto()).find("0,00"), std::string::npos);
}

TEST(Listados, DisenosErroneosDanMensajeClaro) {
  struct Caso {
    const char* texto;
    const char* dice;
  } casos[] = {
      {"[informe]\n[columna]\ncampo=a\n[pagina]\n", "línea 4: sección [pagina] desconocida"},
      {"[informe]\ncolor = rojo\n", "línea 2: clave «color» desconocida en la sección [informe]"},
      {"[informe]\npapel = A3\n", "valor «A3» no admitido"},
      {"[informe]\nletra = grande\n", "se esperaba un número"},
      {"[informe]\nletra = 90\n", "fuera del rango"},
      {"campo = a\n", "fuera de toda sección"},
      {"[columna]\ncampo = a\n", "falta la sección [informe]"},
      {"[informe]\n", "no tiene ninguna sección [columna]"},
      {"[informe]\n[columna]\ntitulo = x\n", "no dice qué campo muestra"},
      {"[informe]\n[columna]\ncampo = a\ntotal = si\n", "sólo se suman columnas"},
      {"[informe]\ntitulo = Hola {a\n[columna]\ncampo = a\n", "falta la llave de cierre"},
      {"[informe]\n[columna]\ncampo = a\nancho = 400\n", "las columnas ocupan 400 caracteres"},
      {"[informe]\n[columna]\ncampo = a\ncampo = b\n", "aparece dos veces"},
      {"[informe]\n[columna]\ncampo = a\nsin igual\n", "se esperaba «clave = valor»"},
      {"[informe]\n[grupo]\nsalto = si\n[columna]\ncampo = a\n", "el grupo 1 no dice sus campos"},
  };
  for (auto& c : casos) {
    try {
      interpretar_diseno(c.texto, "prueba");
      ADD_FAILURE() << "aceptado: " << c.texto;
    } catch (const ErrorDiseno& e) {
      std::string m = utf8(e.what());
      EXPECT_NE(m.find(c.dice), std::string::npos) << m;
      EXPECT_EQ(m.rfind("Diseño de informe «prueba»", 0), 0u) << m;
    }
  }
  // Unknown fields are found when the layout meets its table, even with no rows.
  auto t = importes({});
  for (const char* d :
       {"[informe]\n[columna]\ncampo = nada\n", "[informe]\ntitulo = {nada}\n[columna]\ncampo = refer\n",
        "[informe]\n[columna]\ncampo = refer\n[grupo]\ncampos = refer, nada\n"}) {
    try {
      armar_plan(diseno(d), *t, {});
      ADD_FAILURE() << "aceptado: " << d;
    } catch (const ErrorDiseno& e) {
      EXPECT_NE(utf8(e.what()).find("nombra el campo «nada», que la tabla no tiene"), std::string::npos) << e.what();
    }
  }
  quelvara::prueba::CarpetaTemporal dir;
  try {
    cargar_diseno(dir.ruta(), "falta");
    ADD_FAILURE();
  } catch (const ErrorDiseno& e) {
    EXPECT_NE(utf8(e.what()).find("No se encuentra el diseño de informe"), std::string::npos);
  }
  // A layout written in ISO 8859-1 reads like its UTF-8 form.
  std::ofstream(dir / "l1.informe", std::ios::binary)
      << latin1("[informe]\ntitulo = Situación\n[columna]\ncampo = refer\n");
  Plan p = armar_plan(cargar_diseno(dir.ruta(), "l1"), *t, {});
  EXPECT_NE(utf8(p.lineas(TipoLinea::Titulo).at(0).como_texto()).find("Situación"), std::string::npos);
}

// The PDF writer: every page once, in order; stopped, it leaves no file and
// keeps the one that was there.
TEST(Listados, PdfCompletoODetenidoSinRastro) {
  quelvara::prueba::CarpetaTemporal dir;
  std::string d = kImportes;
  d.replace(d.find("paginas = no"), 12, "paginas = si");
  std::vector<std::vector<std::string>> filas;
  for (int i = 0; i < 300; ++i) filas.push_back({"H", "P", texto::ceros(i + 1, 6), "20250101", "00000000100"});
  auto t = importes(filas);
  Plan p = armar_plan(diseno(d), *t, {});
  ASSERT_GT(p.cantidad_paginas(), 3u);
  const auto archivo = dir / "l.pdf";
  std::vector<size_t> avances;
  ASSERT_TRUE(escribir_pdf(p, archivo, latin1("Título"), [&](size_t n) {
    avances.push_back(n);
    return true;
  }));
  std::vector<size_t> esperados(p.cantidad_paginas());
  std::iota(esperados.begin(), esperados.end(), size_t{1});
  EXPECT_EQ(avances, esperados);
  std::ifstream f(archivo, std::ios::binary);
  std::string todo((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  EXPECT_EQ(todo.rfind("%PDF-1.4", 0), 0u);
  EXPECT_NE(todo.find("/Count " + std::to_string(p.cantidad_paginas())), std::string::npos);
  EXPECT_EQ(todo.substr(todo.size() - 6), "%%EOF\n");

  EXPECT_FALSE(escribir_pdf(p, archivo, "x", [](size_t n) { return n < 2; }));
  std::ifstream g(archivo, std::ios::binary);
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(g)), std::istreambuf_iterator<char>()), todo);
  EXPECT_FALSE(std::filesystem::exists(dir / "l.pdf.tmp"));
  EXPECT_FALSE(escribir_pdf(p, dir / "no" / "existe.pdf", "x"));
}
