// The rules of the three forms on the record arrays, and the frame they share:
// duplicate check, chains, row order, the error row and the haircut check.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "apoyo/registros.h"
#include "core/app/pramel.h"
#include "core/app/sin_instalacion.h"
#include "core/comun/texto.h"
#include "core/validacion/formularios.h"

namespace quelvara {
namespace {

using datos::Formula;
using prueba::Registro;
using texto::latin1;
using validacion::Modo;

// A row as the tests compare it: field and message (UTF-8) without the suffix.
struct Fila {
  int campo;
  std::string mensaje;
  bool operator==(const Fila&) const = default;
};

std::ostream& operator<<(std::ostream& o, const Fila& f) { return o << '{' << f.campo << ", " << f.mensaje << '}'; }

class Reglas : public ::testing::Test {
 protected:
  SinUsuario ui;
  pramel oapp{std::filesystem::temp_directory_path(), ui};

  void SetUp() override {
    preparar_sin_instalacion(oapp);
    oapp.c_redhas = prueba::periodo_hasta;
  }

  std::vector<std::string>& registro(Formula f) {
    return f == Formula::F2929 ? oapp.r2929 : f == Formula::F3055 ? oapp.r3055 : oapp.r9999;
  }
  std::vector<std::string>& anterior(Formula f) {
    return f == Formula::F2929 ? oapp.r2929ant : f == Formula::F3055 ? oapp.r3055ant : oapp.r9999ant;
  }
  uint32_t nroreg = 0;  // the record number of the rows

  bool valida(Formula f, Modo m) {
    return f == Formula::F2929   ? oapp.valida_f2929(m, nroreg)
           : f == Formula::F3055 ? oapp.valida_f3055(m, nroreg)
                                 : oapp.valida_f9999(m, nroreg);
  }

  // Validates one record against a blank previous record (or `ant`); the rows
  // it wrote, their suffix checked and removed.
  std::vector<Fila> validar(const Registro& r, Modo modo = Modo::lote, const Registro* ant = nullptr,
                            std::string_view impafor = {}) {
    registro(r.formula) = r.campos;
    if (!impafor.empty()) registro(r.formula).emplace_back(impafor);
    if (ant) {
      anterior(r.formula) = ant->campos;
    } else {
      anterior(r.formula).clear();
      for (const auto& c : r.campos) anterior(r.formula).emplace_back(c.size(), ' ');
    }
    return escanear(r, modo);
  }

  std::vector<Fila> escanear(const Registro& r, Modo modo) {
    oapp.berror->vaciar();
    const bool ok = valida(r.formula, modo);
    std::vector<Fila> filas;
    for (uint32_t n : oapp.berror->recorrido()) {
      std::string m(texto::recortar_der(oapp.berror->valor(n, 3)));
      // The suffix is removed; a message cut at 100 characters is kept whole.
      const std::string sufijo(texto::recortar_der("   Nro. Ref. " + r.campo(2)));
      EXPECT_EQ(texto::recortar(oapp.berror->valor(n, 0)), datos::formulario(r.formula).codigo);
      EXPECT_EQ(oapp.berror->numero(n, 1), nroreg);
      if (m.size() > sufijo.size() && m.compare(m.size() - sufijo.size(), sufijo.size(), sufijo) == 0)
        m.resize(m.size() - sufijo.size());
      else if (m.size() != 100) ADD_FAILURE() << "sin sufijo: " << m;
      filas.push_back({static_cast<int>(oapp.berror->numero(n, 2)), texto::utf8(m)});
    }
    EXPECT_EQ(ok, filas.empty());
    return filas;
  }
};

struct Caso {
  const char* nombre;
  std::function<void(Registro&)> cambio;
  std::vector<Fila> filas;
};

void sin_cambio(Registro&) {}

// Form 3055 records of each instrument that break no rule.
Registro valido_3055(int refer, char ins) {
  Registro r = prueba::registro_3055(refer, ins);
  if (ins == 'P' || ins == 'N') r.con(17, "");
  if (ins == 'N') r.con(14, "");
  if (ins == 'E') {
    for (int n : {13, 14, 15, 17, 18, 19, 23}) r.con(n, "");
    r.con(22, "00000").con(24, "000").con(25, "000").con(20, "");
  }
  return r;
}

TEST_F(Reglas, Formula2929) {
  const Caso casos[] = {
      {"valido", sin_cambio, {}},
      {"T valido", [](Registro& r) { r.con(5, "T"); }, {}},
      {"F con blancos",
       [](Registro& r) {
         r.con(5, "F").con(2, "").con(3, "X").con(4, "9");
         for (int n : {13, 15, 16, 17, 18}) r.con(n, "");
       },
       {}},
      {"F con referencia no numerica", [](Registro& r) { r.con(5, "F").con(2, "ab"); }, {}},
      {"F con referencia cero", [](Registro& r) { r.con(5, "F").con(2, "000000"); }, {}},
      {"formula", [](Registro& r) { r.con(1, "2930"); }, {{1, "Código de fórmula erróneo."}}},
      {"importe cero", [](Registro& r) { r.con(14, "00000000000"); }, {{14, "Importe no puede ser ceros."}}},
      {"importe blanco", [](Registro& r) { r.con(14, ""); }, {{14, "Importe no puede ser ceros."}}},
      {"importe con letras tras el numero", [](Registro& r) { r.con(14, "12abc"); }, {}},
      {"importe negativo", [](Registro& r) { r.con(14, "-0000000005"); }, {}},
      {"cuit", [](Registro& r) { r.con(6, "20000000001"); }, {{6, "Nro. Cuit/Cuil/CDI erróneo."}}},
      {"direccion",
       [](Registro& r) { r.con(7, "").con(8, "").con(10, "").con(11, "99").con(12, "0999"); },
       {{7, "Nombre no informado."},
        {8, "Domicilio Legal: calle no informada."},
        {10, "Domicilio Legal: localidad no informada."},
        {11, "Domicilio Legal: provincia errónea."},
        {12, "Domicilio Legal: código postal erróneo."}}},
      {"provincia blanca", [](Registro& r) { r.con(11, ""); }, {{11, "Domicilio Legal: provincia errónea."}}},
      {"referencia blanca", [](Registro& r) { r.con(2, ""); }, {{2, "Nro.Referencia no informado."}}},
      {"referencia no numerica", [](Registro& r) { r.con(2, "12a456"); }, {{2, "Nro.Referencia no numérico."}}},
      {"referencia cero", [](Registro& r) { r.con(2, "000000"); }, {{2, "Nro.Referencia no puede ser cero."}}},
      {"moneda y situacion",
       [](Registro& r) { r.con(3, "p").con(4, "2"); },
       {{3, "Moneda errónea."}, {4, "Situación errónea."}}},
      {"instrumento en minuscula", [](Registro& r) { r.con(5, "f"); }, {{5, "Instrumento erróneo."}}},
      {"instrumento H", [](Registro& r) { r.con(5, "H"); }, {{5, "Instrumento erróneo."}}},
      {"vencimiento blanco", [](Registro& r) { r.con(13, ""); }, {{13, "Fecha de vencimiento errónea."}}},
      {"vencimiento 29 de febrero no bisiesto",
       [](Registro& r) { r.con(13, "20270229"); },
       {{13, "Fecha de vencimiento errónea."}}},
      {"vencimiento 29 de febrero bisiesto", [](Registro& r) { r.con(13, "20280229"); }, {}},
      {"vencimiento el ultimo dia",
       [](Registro& r) { r.con(13, prueba::periodo_hasta); },
       {{13, "Fecha de vencimiento debe ser mayor a la fecha hasta de la Asistencia."}}},
      {"vencimiento el dia siguiente", [](Registro& r) { r.con(13, "20270101"); }, {}},
      {"tasa blanca T",
       [](Registro& r) { r.con(5, "T").con(15, ""); },
       {{15, "Porcentaje de Tasa no puede ser ceros."}}},
      {"tasa no numerica", [](Registro& r) { r.con(15, "1,5"); }, {{15, "Porcentaje de Tasa no numérico."}}},
      {"tipo de tasa", [](Registro& r) { r.con(16, ""); }, {{16, "Tipo de Tasa no informada."}}},
      {"12 de 12 canceladas",
       [](Registro& r) { r.con(17, "012").con(18, "012"); },
       {{18, "Cuotas Canceladas debe ser menor a Cantidad de Cuotas."}}},
      {"000 cuotas",
       [](Registro& r) { r.con(17, "000").con(18, "005"); },
       {{17, "Cantidad de Cuotas debe ser distinto de ceros."}}},
      {"cuotas blancas",
       [](Registro& r) { r.con(17, "").con(18, ""); },
       {{17, "Cantidad de Cuotas no informada."}, {18, "Cuotas Canceladas no informada."}}},
      {"cuotas no numericas",
       [](Registro& r) { r.con(17, "1a").con(18, "x"); },
       {{17, "Cantidad de Cuotas no numérica."}, {18, "Cuotas Canceladas no numérica."}}},
      {"cuotas con letra tras el numero",
       [](Registro& r) { r.con(17, "5a").con(18, "007"); },
       {{17, "Cantidad de Cuotas no numérica."}, {18, "Cuotas Canceladas debe ser menor a Cantidad de Cuotas."}}},
      {"orden de las filas",
       [](Registro& r) { r.con(1, "").con(2, "").con(14, "0").con(6, "1"); },
       {{1, "Código de fórmula erróneo."},
        {14, "Importe no puede ser ceros."},
        {6, "Nro. Cuit/Cuil/CDI erróneo."},
        {2, "Nro.Referencia no informado."}}},
  };
  for (const Caso& c : casos) {
    Registro r = prueba::registro_2929(1);
    c.cambio(r);
    EXPECT_EQ(validar(r), c.filas) << c.nombre;
  }
}

TEST_F(Reglas, Formula3055) {
  const std::string corto = "Folio Real o Matrícula debe ser blancos para Prendas, Otros Creditos y Fideicomisos.";
  const Caso casos[] = {
      {"H valido", sin_cambio, {}},
      {"M valido", [](Registro& r) { r = valido_3055(1, 'M'); }, {}},
      {"P valido", [](Registro& r) { r = valido_3055(1, 'P'); }, {}},
      {"N valido", [](Registro& r) { r = valido_3055(1, 'N'); }, {}},
      {"E valido", [](Registro& r) { r = valido_3055(1, 'E'); }, {}},
      {"E con ceros en blanco", [](Registro& r) { r = valido_3055(1, 'E').con(22, "").con(24, "").con(25, ""); }, {}},
      {"E con vencimiento cualquiera", [](Registro& r) { r = valido_3055(1, 'E').con(20, "xx"); }, {}},
      {"id_ff y tipo_ff no se validan", [](Registro& r) { r.con(27, "abc").con(28, "?"); }, {}},
      {"formula", [](Registro& r) { r.con(1, "2929"); }, {{1, "Código de fórmula erróneo."}}},
      {"referencia", [](Registro& r) { r.con(2, ""); }, {{2, "Nro. Referencia no informado."}}},
      {"referencia no numerica", [](Registro& r) { r.con(2, "1 2"); }, {{2, "Nro. Referencia no numérico."}}},
      {"referencia cero", [](Registro& r) { r.con(2, "0"); }, {{2, "Nro. Referencia no puede ser cero."}}},
      {"moneda situacion",
       [](Registro& r) { r.con(3, "").con(4, "2"); },
       {{3, "Moneda errónea."}, {4, "Situación errónea."}}},
      {"direccion",
       [](Registro& r) { r.con(6, "").con(7, "").con(8, "").con(10, "").con(11, "2").con(12, "C1425AB"); },
       {{6, "Nro. Cuit/Cuil/CDI erróneo."},
        {7, "Nombre no informado."},
        {8, "Domicilio Legal Calle no informada."},
        {10, "Domicilio Legal Localidad no informada."},
        {11, "Domicilio Legal provincia errónea."},
        {12, "Domicilio Legal Código Postal erróneo."}}},
      {"X con blancos",
       [](Registro& r) { r.con(5, "X").con(13, "").con(15, "").con(20, "").con(14, "").con(17, ""); },
       {{5, "Tipo de Instrumento inválido."},
        {18, "Fecha de Constitución debe ser blancos para prendas y fideicomisos."}}},
      {"h minuscula", [](Registro& r) { r.con(5, "h").con(18, ""); }, {{5, "Tipo de Instrumento inválido."}}},
      {"H sin escritura ni folio",
       [](Registro& r) { r.con(13, "").con(14, "").con(17, ""); },
       {{13, "Nro. de Escritura no informado."},
        {14, "Folio no informado."},
        {17, "Folio Real o Matrícula no informada."}}},
      {"P sin inscripcion ni patente",
       [](Registro& r) { r = valido_3055(1, 'P').con(13, "").con(14, ""); },
       {{13, "Nro. de Inscripción no informado."}, {14, "Patente errónea."}}},
      {"N con folio",
       [](Registro& r) { r = valido_3055(1, 'N').con(14, "f1"); },
       {{14, "Folio debe ser informado en blanco para fideicomisos u Otros Creditos."}}},
      {"P con folio real",
       [corto](Registro& r) { r = valido_3055(1, 'P').con(17, "x"); },
       {{17, corto + "   Nro. Ref. 000"}}},  // cut after the 100th character
      {"E con campos de credito",
       [](Registro& r) {
         r = valido_3055(1, 'E');
         for (int n : {13, 14, 15, 18, 19, 23}) r.con(n, "x");
         r.con(18, "20200101").con(22, "00001").con(24, "001").con(25, "0");
       },
       {{13, "Nro. de Instrumento debe ser blancos para Fideicomisos."},
        {14, "Folio debe ser informado en blanco para fideicomisos u Otros Creditos."},
        {15, "Registro debe ser blancos para fideicomisos."},
        {18, "Fecha de Constitución debe ser blancos para prendas y fideicomisos."},
        {19, "Periodicidad de Amortización debe ser blancos para fideicomisos."},
        {22, "Tasa debe ser ceros para fideicomisos."},
        {23, "Tipo de Tasa debe ser blancos para fideicomisos."},
        {24, "Cantidad de Cuotas debe ser ceros para fideicomisos."},
        {25, "Cuotas Canceladas debe ser ceros para fideicomisos."}}},
      {"credito sin registro, bien ni amortizacion",
       [](Registro& r) { r.con(15, "").con(16, "").con(19, ""); },
       {{15, "Registro no informado."},
        {16, "Localidad o Provincia del bien no informada."},
        {19, "Periodicidad de Amortización no informado."}}},
      {"constitucion", [](Registro& r) { r.con(18, ""); }, {{18, "Fecha de Constitución no informada."}}},
      {"constitucion erronea", [](Registro& r) { r.con(18, "20230229"); }, {{18, "Fecha de Constitución errónea."}}},
      {"vencimiento blanco", [](Registro& r) { r.con(20, ""); }, {{20, "Fecha de Vencimiento no informada."}}},
      {"vencimiento erroneo", [](Registro& r) { r.con(20, "20270229"); }, {{20, "Fecha de Vencimiento errónea."}}},
      {"vencimiento el ultimo dia",
       [](Registro& r) { r.con(20, prueba::periodo_hasta); },
       {{20, "Fecha de Vencimiento debe ser mayor a la Fecha Hasta de la Asistencia."}}},
      {"vencimiento el dia siguiente", [](Registro& r) { r.con(20, "20270101"); }, {}},
      {"importe", [](Registro& r) { r.con(21, "0000000000A"); }, {{21, "Importe no numérico."}}},
      {"importe cero", [](Registro& r) { r.con(21, ""); }, {{21, "Importe no puede ser ceros."}}},
      {"tasa", [](Registro& r) { r.con(22, ""); }, {{22, "Tasa no informada."}}},
      {"tasa no numerica", [](Registro& r) { r.con(22, "01,00"); }, {{22, "Tasa no numérica."}}},
      {"tasa cero", [](Registro& r) { r.con(22, "00000"); }, {{22, "Tasa no puede ser ceros."}}},
      {"tipo de tasa", [](Registro& r) { r.con(23, ""); }, {{23, "Tipo de Tasa no informada."}}},
      {"cuotas 000",
       [](Registro& r) { r.con(24, "000"); },
       {{24, "Cantidad de Cuotas no informada."}, {25, "Cuotas Canceladas debe ser menor a Cantidad de Cuotas."}}},
      {"cuotas blancas",
       [](Registro& r) { r.con(24, ""); },
       {{24, "Cantidad de Cuotas no informada."}, {25, "Cuotas Canceladas debe ser menor a Cantidad de Cuotas."}}},
      {"cuotas 0 con blancos",
       [](Registro& r) { r.con(24, "0"); },
       {{25, "Cuotas Canceladas debe ser menor a Cantidad de Cuotas."}}},
      {"cuotas no numericas", [](Registro& r) { r.con(24, "1a"); }, {{24, "Cantidad de Cuotas no numérica."}}},
      {"canceladas", [](Registro& r) { r.con(25, ""); }, {{25, "Cuotas Canceladas no informada."}}},
      {"canceladas no numericas", [](Registro& r) { r.con(25, "-1"); }, {{25, "Cuotas Canceladas no numérica."}}},
      {"todas canceladas",
       [](Registro& r) { r.con(25, "120"); },
       {{25, "Cuotas Canceladas debe ser menor a Cantidad de Cuotas."}}},
  };
  for (const Caso& c : casos) {
    Registro r = prueba::registro_3055(1);
    c.cambio(r);
    EXPECT_EQ(validar(r), c.filas) << c.nombre;
  }
}

TEST_F(Reglas, FilaDeErrorCortadaALos100) {
  nroreg = 4711;
  Registro r = valido_3055(123456, 'P').con(17, "x");
  validar(r);
  ASSERT_EQ(oapp.berror->cantidad(), 1u);
  const std::string m =
      latin1("Folio Real o Matrícula debe ser blancos para Prendas, Otros Creditos y Fideicomisos.   Nro. Ref. 123");
  ASSERT_EQ(m.size(), 100u);
  EXPECT_EQ(oapp.berror->valor(1, 3), m);
  EXPECT_EQ(oapp.berror->valor(1, 0), "3055      ");
  EXPECT_EQ(oapp.berror->numero(1, 1), 4711);
  EXPECT_EQ(oapp.berror->numero(1, 2), 17);
}

TEST_F(Reglas, DuplicadoPrimeroYLasDemasReglas) {
  Registro g = prueba::registro_2929(5);
  EXPECT_EQ(validar(g, Modo::lote, &g),
            (std::vector<Fila>{{0, "Registro duplicado."}, {2, "Nro. Referencia repetido."}}));
  Registro h = prueba::registro_3055(5);
  EXPECT_EQ(validar(h, Modo::lote, &h),
            (std::vector<Fila>{{0, "Registro duplicado."}, {2, "Nro. Referencia repetido."}}));
  // "F" records are not checked for a repeated reference, only for a duplicate.
  Registro f = prueba::registro_2929(5, 'F');
  EXPECT_EQ(validar(f, Modo::lote, &f), (std::vector<Fila>{{0, "Registro duplicado."}}));
  Registro f2 = f;
  f2.con(19, "otra obs");
  EXPECT_EQ(validar(f2, Modo::lote, &f), std::vector<Fila>{});
  // Same reference, currency, situation and instrument: repeated, not duplicate.
  Registro h2 = h;
  h2.con(7, "otro nombre");
  EXPECT_EQ(validar(h2, Modo::lote, &h), (std::vector<Fila>{{2, "Nro. Referencia repetido."}}));
  h2 = h;
  h2.con(3, "D");
  EXPECT_EQ(validar(h2, Modo::lote, &h), std::vector<Fila>{});
}

// The rows that apply to each instrument: a row for other instruments still
// ends the chain above it when it begins one of its own, and a record whose
// instrument field is not one character gets only the rows for every record
// and those for "none of" some letters.
TEST(Marco, FilasPorInstrumento) {
  using validacion::Aplica;
  using validacion::Enlace;
  using validacion::Regla;
  using validacion::prueba::blanco;
  constexpr Enlace N = Enlace::Nueva, L = Enlace::Luego;
  const std::vector<Regla> filas = {
      {1, N, 1, Aplica{"A"}, blanco, "", 0, "a1", ""},       {1, L, 1, Aplica{}, blanco, "", 0, "l1", ""},
      {2, N, 1, Aplica{"AC"}, blanco, "", 0, "a2", ""},      {2, L, 1, Aplica{}, blanco, "", 0, "l2", ""},
      {3, N, 1, Aplica{"A", true}, blanco, "", 0, "x3", ""}, {3, L, 3, Aplica{"B"}, blanco, "", 0, "b3", ""},
  };
  const validacion::Reglamento rg("0000", 2, filas);
  const validacion::Busquedas busquedas;
  const validacion::Entorno e{busquedas, "20261231", Modo::lote, nullptr};
  struct Esperado {
    std::string instrumento;
    std::vector<std::string> fallas;
  } casos[] = {
      {"A", {"a1", "a2"}},       {"B", {"l1", "l2", "x3"}},  // l2 is tried: the row for A and C began a chain
      {"C", {"l1", "a2", "x3"}}, {"AB", {"l1", "l2", "x3"}}, {"", {"l1", "l2", "x3"}},
  };
  for (const Esperado& c : casos) {
    const std::vector<std::string_view> r = {"   ", c.instrumento, ""}, ant = {"x", "x", "x"};
    std::vector<validacion::Falla> fallas;
    EXPECT_EQ(validacion::aplicar(rg, validacion::Caso{r, ant, e}, fallas), false) << c.instrumento;
    std::vector<std::string> mensajes;
    for (const auto& f : fallas) mensajes.push_back(*f.mensaje);
    EXPECT_EQ(mensajes, c.fallas) << '[' << c.instrumento << ']';
  }
}

// The frame's own exact comparison (the duplicate check, the rows of equals
// and differs-from) at every length up to twenty, with one byte changed at
// every place, and with one more byte; the same through the rows' functions,
// as for a record without every field the rows name (the empty second field
// is blank).
TEST(Marco, ComparacionExactaACadaLargo) {
  using validacion::Aplica;
  using validacion::Enlace;
  using validacion::Regla;
  const std::string letras = "ABCDEFGHIJKLMNOPQRSTU";
  const validacion::Busquedas busquedas;
  const validacion::Entorno e{busquedas, "20261231", Modo::lote, nullptr};
  for (size_t n = 0; n <= 20; ++n) {
    const std::string a = letras.substr(0, n);
    const std::vector<Regla> filas = {
        {1, Enlace::Nueva, 1, Aplica{}, validacion::prueba::igual, a, 0, "igual", ""},
        {2, Enlace::Nueva, 1, Aplica{}, validacion::prueba::distinto, a, 0, "distinto", ""}};
    std::vector<Regla> con_otro = filas;
    con_otro.push_back({3, Enlace::Nueva, 2, Aplica{}, validacion::prueba::blanco, "", 0, "blanco", ""});
    const validacion::Reglamento rg("0000", 0, filas), por_funciones("0000", 0, con_otro);
    auto mensajes = [&](const validacion::Reglamento& reglamento, const std::string& r, const std::string& ant) {
      const std::vector<std::string_view> vr = {r}, va = {ant};
      std::vector<validacion::Falla> fallas;
      validacion::aplicar(reglamento, validacion::Caso{vr, va, e}, fallas);
      std::vector<std::string> m;
      for (const auto& f : fallas) m.push_back(*f.mensaje);
      return m;
    };
    std::vector<std::pair<std::string, std::vector<std::string>>> casos = {{a, {"Registro duplicado.", "igual"}},
                                                                           {a + "V", {"distinto"}}};
    for (size_t i = 0; i < n; ++i) casos.push_back({a.substr(0, i) + "#" + a.substr(i + 1), {"distinto"}});
    for (auto& [b, esperado] : casos) {
      EXPECT_EQ(mensajes(rg, b, a), esperado) << n << ' ' << b;
      esperado.push_back("blanco");
      EXPECT_EQ(mensajes(por_funciones, b, a), esperado) << n << ' ' << b;
    }
  }
}

TEST_F(Reglas, AforoSoloEnPresentacion) {
  struct CasoAforo {
    Formula f;
    const char* importe;
    const char* impafor;
    bool bien;
  } casos[] = {
      {Formula::F3055, "00000000007", "00000000006", true},  {Formula::F3055, "00000000007", "00000000005", false},
      {Formula::F3055, "00000010000", "00000008000", true},  {Formula::F2929, "00000000001", "00000000001", true},
      {Formula::F2929, "00000000002", "00000000001", true},  {Formula::F2929, "00000000300", "00000000200", true},
      {Formula::F2929, "00000000300", "00000000201", false}, {Formula::F2929, "-0000000005", "-0000000003", true},
  };
  for (const auto& c : casos) {
    Registro r = c.f == Formula::F3055 ? prueba::registro_3055(1) : prueba::registro_2929(1);
    r.con(c.f == Formula::F3055 ? 21 : 14, c.importe);
    oapp.ncoef_aforo = {};
    const std::vector<Fila> filas = validar(r, Modo::presentacion, nullptr, c.impafor);
    if (c.bien) {
      EXPECT_EQ(filas, std::vector<Fila>{}) << c.importe << ' ' << c.impafor;
    } else if (c.f == Formula::F3055) {
      EXPECT_EQ(filas, (std::vector<Fila>{{29, "Importe Aforado modificado."}}));
    } else {
      EXPECT_EQ(filas, (std::vector<Fila>{{20, "Importe Aforado erróneo."}}));
    }
    EXPECT_EQ(oapp.ncoef_aforo.centesimos(), c.f == Formula::F3055 ? 125 : 150);
    // Batch mode never makes the check.
    EXPECT_EQ(validar(r, Modo::lote, nullptr, c.impafor), std::vector<Fila>{});
  }
  // An instrument without a coefficient gets no haircut check.
  Registro x = prueba::registro_3055(1).con(5, "X").con(18, "");
  EXPECT_EQ(validar(x, Modo::presentacion, nullptr, "99999999999"),
            (std::vector<Fila>{{5, "Tipo de Instrumento inválido."}}));
}

// Form 9999: a presentation-mode scan, each record's previous record being
// the one before it; the rows of each record.
class Reglas9999 : public Reglas {
 protected:
  std::vector<std::vector<Fila>> escanear_todos(const std::vector<Registro>& rs) {
    std::vector<std::vector<Fila>> r;
    oapp.r9999ant.clear();
    for (int w : prueba::anchos_lote(Formula::F9999)) oapp.r9999ant.emplace_back(static_cast<size_t>(w), ' ');
    for (const Registro& x : rs) {
      oapp.r9999 = x.campos;
      r.push_back(escanear(x, Modo::presentacion));
      oapp.r9999ant = x.campos;
    }
    return r;
  }
};

TEST_F(Reglas9999, Secuencias) {
  using prueba::registro_9999;
  const std::vector<Fila> nada;
  auto otro_importe = [](Registro r) { return r.con(5, "00000150001"); };
  struct Secuencia {
    const char* nombre;
    std::vector<Registro> registros;
    std::vector<std::vector<Fila>> filas;
  } casos[] = {
      {"item de tres",
       {registro_9999(1, 1, "a"), registro_9999(1, 2, "b"), registro_9999(1, 3, "c")},
       {nada, nada, nada}},
      {"pieza repetida",
       {registro_9999(1, 1, "a"), registro_9999(1, 2, "a")},
       {nada, {{2, "Nro.Referencia repetido."}}}},
      {"otro importe",
       {registro_9999(1, 1, "a"), otro_importe(registro_9999(1, 2, "b"))},
       {nada, {{5, "Moneda distinta para el mismo Nro. de Referencia."}, {6, "Nro. de Secuencia debe ser 01."}}}},
      {"otro importe numerado 01",
       {registro_9999(1, 1, "a"), otro_importe(registro_9999(1, 1, "b"))},
       {nada, {{5, "Moneda distinta para el mismo Nro. de Referencia."}}}},
      // No record is exempt: not even one whose description is "01".
      {"otro importe con descripcion 01",
       {registro_9999(1, 1, "a"), otro_importe(registro_9999(1, 1, "01"))},
       {nada, {{5, "Moneda distinta para el mismo Nro. de Referencia."}}}},
      {"moneda erronea no compara importes",
       {registro_9999(1, 1, "a"), otro_importe(registro_9999(1, 1, "b")).con(4, "X")},
       {nada, {{4, "Moneda errónea."}}}},
      {"falta el 02",
       {registro_9999(1, 1, "a"), registro_9999(1, 3, "c")},
       {nada, {{6, "Nro. de Secuencia no correlativo."}}}},
      {"empieza en 02", {registro_9999(1, 2, "a")}, {{{6, "Nro. de Secuencia debe ser 01."}}}},
      {"00", {registro_9999(1, 0, "a")}, {{{6, "Nro. de Secuencia no debe ser ceros."}}}},
      {"0 y blanco", {registro_9999(1, 1, "a").con(6, "0")}, {{{6, "Nro. de Secuencia debe ser 01."}}}},
      {"0 y blanco en el item",
       {registro_9999(1, 1, "a"), registro_9999(1, 1, "b").con(6, "0")},
       {nada, {{6, "Nro. de Secuencia no correlativo."}}}},
      {"secuencia", {registro_9999(1, 1, "a").con(6, "")}, {{{6, "Nro. de Secuencia no informado."}}}},
      {"secuencia no numerica", {registro_9999(1, 1, "a").con(6, "1a")}, {{{6, "Nro. de Secuencia no numérico."}}}},
      {"pesos y dolares",
       {registro_9999(1, 1, "a"), registro_9999(1, 1, "a").con(4, "D"), registro_9999(1, 2, "b").con(4, "D")},
       {nada, nada, nada}},
      {"campos",
       {registro_9999(1, 1, "").con(1, "999").con(3, "B").con(5, "")},
       {{{1, "Código de fórmula erróneo."},
         {3, "Tipo de Instrumento inválido."},
         {5, "Importe no puede ser ceros."},
         {7, "Descripción no informado."}}}},
      {"referencia e importe",
       {registro_9999(1, 1, "a").con(2, "x").con(5, "1.5")},
       {{{2, "Nro.Referencia no numérico."}, {5, "Importe no numérico."}}}},
      {"referencia blanca y cero",
       {registro_9999(1, 1, "a").con(2, ""), registro_9999(0, 1, "a")},
       {{{2, "Nro.Referencia no informado."}}, {{2, "Nro.Referencia no puede ser cero."}}}},
      {"duplicado",
       {registro_9999(1, 1, "a"), registro_9999(1, 1, "a")},
       {nada,
        {{0, "Registro duplicado."}, {2, "Nro.Referencia repetido."}, {6, "Nro. de Secuencia no correlativo."}}}},
  };
  for (const auto& c : casos) EXPECT_EQ(escanear_todos(c.registros), c.filas) << c.nombre;
}

TEST_F(Reglas9999, LimpiezaDeLaDescripcionEnElArreglo) {
  Registro r = prueba::registro_9999(1, 1, latin1("Campo en Córdoba (norte) Ñandú"));
  EXPECT_EQ(validar(r, Modo::presentacion), std::vector<Fila>{});
  EXPECT_EQ(texto::utf8(texto::recortar_der(oapp.r9999[6])), "Campo en Cordoba  norte  Ñandu");
  EXPECT_EQ(oapp.r9999[6].size(), 250u);
  // Only characters outside the set: passes, the array's description turns blank.
  Registro raro = prueba::registro_9999(1, 1, "(#)@");
  EXPECT_EQ(validar(raro, Modo::lote), std::vector<Fila>{});
  EXPECT_EQ(oapp.r9999[6], std::string(250, ' '));
}

}  // namespace
}  // namespace quelvara
