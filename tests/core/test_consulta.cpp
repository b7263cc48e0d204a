// What the consultation screens show: the stored texts turned into the
// columns of the grids, the record sheet, and the Form 9999 work table with
// one row per item.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "apoyo/carpeta_temporal.h"
#include "apoyo/entorno.h"
#include "apoyo/registros.h"
#include "core/app/consulta.h"
#include "core/app/pramel.h"
#include "core/app/sin_instalacion.h"
#include "core/comun/texto.h"
#include "core/datos/catalogos.h"
#include "core/datos/esquemas.h"

using namespace quelvara;
using consulta::Vista;
using datos::Formula;
using texto::latin1;
using texto::utf8;

namespace {

TEST(ConsultaColumnas, TextoMostradoDeCadaVista) {
  auto provincias = datos::crear_provincias();
  struct Caso {
    Vista vista;
    std::string guardado, mostrado;
  } casos[] = {
      {Vista::Tal_cual, "00000123456", "00000123456"},
      {Vista::Tal_cual, "20301231", "20301231"},
      {Vista::Tal_cual, "perez    ", "perez"},
      {Vista::Cuit, "20123456786", "20-12345678-6"},
      {Vista::Cuit, "           ", "  -        - "},
      {Vista::Fecha, "20240315", "15/03/2024"},
      {Vista::Fecha, "        ", "  /  /    "},
      {Vista::Fecha, "2024031 ", "1 /03/2024"},  // rearranged by position, never reinterpreted
      {Vista::Importe, "00000123456", "1.234,56"},
      {Vista::Importe, "00000000007", "0,07"},
      {Vista::Importe, "00123456789", "1.234.567,89"},
      {Vista::Importe, "01250", "12,50"},
      {Vista::Importe, "           ", "0,00"},  // blank as "00000": a zero
      {Vista::Importe, "00000", "0,00"},
      {Vista::Importe, "12a45      ", "12a45"},  // a faulty value is shown as stored
      {Vista::Entero, "012", "12"},
      {Vista::Entero, "000", "0"},
      {Vista::Entero, "   ", "0"},
      {Vista::Provincia, "21", "SANTA FE"},
      {Vista::Provincia, "01", "CIUDAD AUTONOMA DE BUENOS AIRES"},
      {Vista::Provincia, "99", ""},
      {Vista::Provincia, "  ", ""},
      {Vista::Provincia, "1 ", ""},
  };
  for (const auto& c : casos)
    EXPECT_EQ(consulta::mostrar(c.vista, c.guardado, provincias.get()), c.mostrado)
        << "'" << c.guardado << "' vista " << static_cast<int>(c.vista);
}

TEST(ConsultaColumnas, CadaColumnaMuestraUnCampoDeSuTablaYOrdenaPorUnaEtiquetaQueExiste) {
  struct Caso {
    Formula f;
    const tabla::Estructura& e;
    size_t columnas;
    std::vector<std::string> ordenan;
  } casos[] = {
      {Formula::F2929, datos::esquema_f2929(), 20, {"Nro.Ref.", "Cuit/Cuil", "Vencimiento"}},
      {Formula::F3055, datos::esquema_f3055(), 27, {"Nro. Ref.", "Cuit/Cuil/CDI", "Vencimiento"}},
  };
  for (const auto& c : casos) {
    auto t = tabla::Tabla::en_memoria(c.e);
    const auto& cols = consulta::columnas(c.f);
    EXPECT_EQ(cols.size(), c.columnas);
    std::vector<std::string> ordenan;
    for (const auto& col : cols) {
      EXPECT_GE(c.e.posicion(col.campo), 0) << col.campo;
      if (col.orden) {
        EXPECT_TRUE(t->tiene_etiqueta(col.orden)) << col.orden;
        ordenan.push_back(col.titulo);
      }
    }
    EXPECT_EQ(ordenan, c.ordenan);
    EXPECT_TRUE(t->tiene_etiqueta(consulta::orden_inicial(c.f)));
  }
}

TEST(ConsultaFicha, TodosLosCamposConSuEtiquetaYSuValorEntero) {
  auto provincias = datos::crear_provincias();
  auto t = tabla::Tabla::en_memoria(datos::esquema_f3055());
  auto r = prueba::registro_3055(123456).con(6, "20123456786").con(7, std::string(50, 'N'));
  r.campos.push_back("00000000006");
  t->agregar(r.campos);
  auto datos3055 = consulta::ficha(Formula::F3055, *t, 1, provincias.get());
  ASSERT_EQ(datos3055.size(), datos::esquema_f3055().campos.size());
  auto valor = [&](const std::string& etiqueta) {
    for (const auto& d : datos3055)
      if (utf8(d.etiqueta) == etiqueta) return utf8(d.valor);
    return std::string("(sin la etiqueta)");
  };
  EXPECT_EQ(valor("Fórmula"), "3055");
  EXPECT_EQ(valor("Nro. Ref."), "123456");
  EXPECT_EQ(valor("Nombre"), std::string(50, 'N'));
  EXPECT_EQ(valor("Cuit/Cuil/CDI"), "20-12345678-6");
  EXPECT_EQ(valor("D.L. Provincia"), "21 SANTA FE");
  EXPECT_EQ(valor("Vencimiento"), "31/12/2030");
  EXPECT_EQ(valor("Tipo de fideicomiso"), "");

  auto t2 = tabla::Tabla::en_memoria(datos::esquema_f2929());
  auto r2 = prueba::registro_2929(7).con(11, "99");
  r2.campos.push_back("00000000200");
  t2->agregar(r2.campos);
  auto datos2929 = consulta::ficha(Formula::F2929, *t2, 1, provincias.get());
  ASSERT_EQ(datos2929.size(), datos::esquema_f2929().campos.size());
  EXPECT_EQ(utf8(datos2929[10].etiqueta), "Provincia");
  EXPECT_EQ(datos2929[10].valor, "99");
  EXPECT_EQ(datos2929[13].valor, "00000000300");
}

// f9999 from (refer, moneda, instrumen, nrosec, desc) rows, appended in the given order.
struct Pieza {
  int refer;
  char moneda, instrumen;
  int nrosec;
  std::string desc;
};
std::unique_ptr<tabla::Tabla> f9999_con(const std::vector<Pieza>& piezas) {
  auto t = tabla::Tabla::en_memoria(datos::esquema_f9999());
  for (const auto& p : piezas) {
    auto r = prueba::registro_9999(p.refer, p.nrosec, p.desc);
    r.con(3, std::string(1, p.instrumen)).con(4, std::string(1, p.moneda));
    t->agregar(r.campos);
  }
  return t;
}

// The rows of temp_9999 in its order: refer moneda instrumen, and the number of pieces.
std::vector<std::string> filas(const consulta::temp_9999& t) {
  std::vector<std::string> r;
  const auto& tt = t.tabla();
  for (uint32_t rec : tt.recorrido())
    r.push_back(std::string(tt.valor(rec, 1)) + " " + std::string(tt.valor(rec, 3)) + " " +
                std::string(tt.valor(rec, 2)) + " x" + std::to_string(t.piezas(rec)));
  return r;
}

TEST(ConsultaTemp9999, UnaFilaPorItemConLaDescripcionEntera) {
  const std::string a(250, 'a'), b = "segunda parte", c = "fin";
  // Stored out of order: the build reads them by reference, currency and sequence.
  auto f = f9999_con({{123456, 'P', 'A', 3, c}, {123456, 'P', 'A', 1, a}, {123456, 'P', 'A', 2, b}});
  consulta::temp_9999 t(*f);
  ASSERT_EQ(filas(t), (std::vector<std::string>{"123456 P A x3"}));
  const uint32_t rec = t.tabla().recorrido().at(0);
  EXPECT_EQ(t.descri(rec), a + texto::ajustar(b, 250) + texto::ajustar(c, 250));
  EXPECT_EQ(t.tabla().valor(rec, 0), "9999");
  EXPECT_EQ(t.tabla().valor(rec, 4), "00000150000");
  EXPECT_EQ(f->orden(), "refsec");

  auto datos_fila = consulta::ficha(t, rec);
  ASSERT_FALSE(datos_fila.empty());
  EXPECT_TRUE(datos_fila.back().largo);
  EXPECT_EQ(datos_fila.back().valor, t.descri(rec));
}

TEST(ConsultaTemp9999, AgrupaPorReferenciaMonedaEInstrumento) {
  struct Caso {
    const char* que;
    std::vector<Pieza> piezas;
    std::vector<std::string> filas;
  } casos[] = {
      {"las dos monedas: dolares primero",
       {{5, 'P', 'A', 1, "p"}, {5, 'D', 'A', 1, "d1"}, {5, 'D', 'A', 2, "d2"}},
       {"000005 D A x2", "000005 P A x1"}},
      {"el instrumento cambia entre piezas",
       {{7, 'P', 'A', 1, "x"}, {7, 'P', 'I', 2, "y"}, {7, 'P', 'A', 3, "z"}},
       {"000007 P A x1", "000007 P I x1", "000007 P A x1"}},
      {"seis digitos y orden por referencia",
       {{999999, 'P', 'I', 1, "x"}, {100000, 'P', 'A', 1, "y"}},
       {"100000 P A x1", "999999 P I x1"}},
      {"sin registros", {}, {}},
  };
  for (const auto& c : casos) {
    auto f = f9999_con(c.piezas);
    consulta::temp_9999 t(*f);
    EXPECT_EQ(filas(t), c.filas) << c.que;
  }
}

TEST(ConsultaTemp9999, NoVeLosRegistrosBorrados) {
  auto f = f9999_con({{1, 'P', 'A', 1, "uno"}, {1, 'P', 'A', 2, "dos"}, {2, 'P', 'A', 1, "otro"}});
  f->marcar_borrado(2);
  consulta::temp_9999 t(*f);
  EXPECT_EQ(filas(t), (std::vector<std::string>{"000001 P A x1", "000002 P A x1"}));
  EXPECT_EQ(texto::recortar(t.descri(t.tabla().recorrido().at(0))), "uno");
}

// Over enough records to be read in parts on several threads: items of one to
// seven pieces, the instrument changing inside some references, so that items
// straddle the borders of the parts; each row against the pieces as built.
TEST(ConsultaTemp9999, MuchosRegistrosEnPartes) {
  for (const char* hilos : {"1", "3", "8"}) {
    prueba::fijar_variable("QUELVARA_HILOS", hilos);
    auto f = tabla::Tabla::en_memoria(datos::esquema_f9999());
    std::vector<std::string> esperadas;
    std::vector<uint32_t> piezas;
    for (int item = 0; f->total() < 120000; ++item) {
      const int refer = item / 3 + 1;
      const char moneda = item % 3 == 2 ? 'P' : 'D';
      const char instrumen = item % 3 == 1 ? 'I' : 'A';  // two items of one reference in dollars
      const int cuantas = item % 7 + 1;
      for (int s = 1; s <= cuantas; ++s) {
        auto r = prueba::registro_9999(refer, (item % 3 == 1 ? 10 : 0) + s, "p" + std::to_string(item));
        r.con(3, std::string(1, instrumen)).con(4, std::string(1, moneda)).con(5, texto::ceros(item, 11));
        f->agregar(r.campos);
      }
      esperadas.push_back(texto::ceros(refer, 6) + " " + moneda + " " + instrumen + " x" + std::to_string(cuantas));
      piezas.push_back(static_cast<uint32_t>(cuantas));
    }
    consulta::temp_9999 t(*f);
    ASSERT_EQ(filas(t), esperadas) << hilos;
    const auto orden = t.tabla().recorrido();
    for (size_t i = 0; i < orden.size(); i += 997) {
      EXPECT_EQ(t.tabla().valor(orden[i], 4), texto::ceros(static_cast<long long>(i), 11)) << hilos << " " << i;
      EXPECT_EQ(texto::recortar(t.descri(orden[i]).substr(0, 250)), "p" + std::to_string(i)) << hilos;
    }
  }
  prueba::quitar_variable("QUELVARA_HILOS");
}

TEST(ConsultaObservaciones, CuentaConPuntoDeMilesYCampoPorSuEtiqueta) {
  const std::pair<size_t, const char*> cuentas[] = {
      {0, "0 registros serían rechazados al presentar"},
      {1, "1 registro sería rechazado al presentar"},
      {23, "23 registros serían rechazados al presentar"},
      {1234, "1.234 registros serían rechazados al presentar"},
      {1000000, "1.000.000 registros serían rechazados al presentar"},
  };
  for (const auto& [n, texto] : cuentas) EXPECT_EQ(utf8(consulta::rechazados(n)), texto) << n;

  auto t = tabla::Tabla::en_memoria(datos::esquema_f3055());
  const std::pair<std::vector<std::string>, const char*> filas[] = {
      {{"3055", "1", "7", "Nombre vacio"}, "Nombre: Nombre vacio"},
      {{"3055", "1", "1", "X"}, "Fórmula: X"},
      {{"3055", "1", "99", "Y"}, "Campo 99: Y"},
  };
  for (const auto& [fila, texto] : filas) EXPECT_EQ(utf8(consulta::observacion(Formula::F3055, *t, fila)), texto);
}

// The check on a thread of its own gives what the check gives where it is
// called; destroyed at once it stops without waiting for the rest.
TEST(ConsultaObservaciones, RevisionEnSuHiloYDetenidaAlDestruirse) {
  prueba::CarpetaTemporal dir;
  SinUsuario ui;
  pramel oapp{dir.ruta(), ui};
  preparar_sin_instalacion(oapp);
  oapp.c_redhas = prueba::periodo_hasta;
  oapp.f3055 = tabla::Tabla::en_memoria(datos::esquema_f3055());
  {
    tabla::Tabla::Lote lote(*oapp.f3055);
    for (int i = 0; i < 60000; ++i) {
      std::vector<std::string> v = prueba::registro_3055(i % 20000 + 1).campos;
      v.push_back(i % 3 ? "00000000005" : "00000000001");
      lote.agregar(v);
    }
    lote.confirmar();
  }
  const validacion::Contexto c = oapp.contexto_validacion(Formula::F3055);
  const auto esperado = validacion::observar_presentacion(c, *oapp.f3055);
  ASSERT_TRUE(esperado && esperado->cuantas() > 0);

  consulta::Revision r(oapp, Formula::F3055);
  while (!r.terminada()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_EQ(r.cambios(), oapp.f3055->cambios());
  const auto obtenido = r.tomar();
  ASSERT_TRUE(obtenido) << r.falla();
  ASSERT_EQ(obtenido->cuantas(), esperado->cuantas());
  for (size_t i = 0; i < obtenido->cuantas(); ++i) ASSERT_EQ(obtenido->fila(i), esperado->fila(i)) << i;

  for (int vez = 0; vez < 3; ++vez) consulta::Revision detenida(oapp, Formula::F3055);
}

}  // namespace
