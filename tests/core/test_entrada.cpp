// The entry screens below the screen: the checks of "Grabar" of both forms,
// the records written, the haircut, the search of a debtor's records and the
// changes of the stored table.
#include <gtest/gtest.h>

#include <functional>

#include "apoyo/entradas.h"
#include "apoyo/instalacion.h"
#include "core/app/entrada.h"
#include "core/app/entrada_2929.h"
#include "core/app/entrada_3055.h"
#include "core/comun/texto.h"

namespace quelvara::entrada {
namespace {

using prueba::Instalacion;
using prueba::valido_2929;
using prueba::valido_3055;
using texto::latin1;
using texto::utf8;

// One case: a change to a valid entry, adding or modifying, and the first
// failed check (message in UTF-8, "" for none).
template <class D>
struct Caso {
  const char* que;
  std::function<void(D&)> cambiar;
  bool alta;
  std::string mensaje;
  Campo foco = Campo::nroiden;
};

class Entrada : public testing::Test {
 protected:
  Instalacion inst;  // period 2026-01-01 .. 2026-12-31
  pramel& oapp = *inst.oapp;

  template <class D, class F>
  void comprobar(const std::vector<Caso<D>>& casos, D (*base)(), F verificar) {
    for (const auto& c : casos) {
      D d = base();
      c.cambiar(d);
      auto r = verificar(oapp, d, c.alta);
      if (c.mensaje.empty()) {
        EXPECT_FALSE(r) << c.que << ": " << utf8(r->mensaje);
        continue;
      }
      ASSERT_TRUE(r) << c.que;
      EXPECT_EQ(utf8(r->mensaje), c.mensaje) << c.que;
      EXPECT_EQ(r->foco, c.foco) << c.que;
      EXPECT_EQ(r->de_cuit, c.foco == Campo::nroiden) << c.que;
    }
  }
};

TEST_F(Entrada, ChequeosDeGrabar2929EnSuOrden) {
  Datos2929 guardado = valido_2929();
  inst.oapp->f2929->agregar(registro_2929(guardado));  // reference 000012, pesos, situation 1
  using C = Caso<Datos2929>;
  const std::vector<C> casos = {
      {"completo, otra referencia", [](auto& d) { d.refer = 13; }, true, ""},
      {"sin cuit",
       [](auto& d) {
         d.nroiden = "";
         d.nombre = "";
       },
       true, "Debe ingresar el Nro. de Cuit/Cuil/CDi.", Campo::nroiden},
      {"cuit incompleto", [](auto& d) { d.nroiden = "2012345"; }, true, "Nro. de Cuit/Cuil/CDi inválido.",
       Campo::nroiden},
      {"cuit mal", [](auto& d) { d.nroiden[10] = d.nroiden[10] == '9' ? '0' : d.nroiden[10] + 1; }, true,
       "Nro. de Cuit/Cuil/CDi inválido.", Campo::nroiden},
      {"sin nombre ni calle",
       [](auto& d) {
         d.nombre = "  ";
         d.dlcalle = "";
       },
       true, "Debe ingresar el nombre.", Campo::nombre},
      {"sin calle", [](auto& d) { d.dlcalle = ""; }, true, "Debe ingresar la calle del domicilio legal.",
       Campo::dlcalle},
      {"sin cp", [](auto& d) { d.dlcp = ""; }, true, "Debe ingresar el código postal del domicilio legal.",
       Campo::dlcp},
      {"cp mal", [](auto& d) { d.dlcp = "12A4"; }, true, "Código postal inválido.", Campo::dlcp},
      {"cp de cuatro",
       [](auto& d) {
         d.dlcp = "1234";
         d.refer = 14;
       },
       true, ""},
      {"sin localidad", [](auto& d) { d.dllocal = ""; }, true, "Debe ingresar la localidad del domicilio legal.",
       Campo::dllocal},
      {"sin provincia", [](auto& d) { d.dlprov = ""; }, true, "Debe ingresar la provincia del domicilio legal.",
       Campo::dlprov},
      {"sin instrumento", [](auto& d) { d.instrumen = ' '; }, true, "Debe ingresar el tipo de instrumento.",
       Campo::instrumen},
      {"sin vencimiento", [](auto& d) { d.vencto = ""; }, true, "Debe ingresar la fecha de vencimiento.",
       Campo::vencto},
      {"vencimiento a medio escribir", [](auto& d) { d.vencto = "202701"; }, true,
       "Debe ingresar la fecha de vencimiento.", Campo::vencto},
      {"vence el ultimo dia", [](auto& d) { d.vencto = "20261231"; }, true,
       "Fecha de vencimiento debe ser mayor \na la fecha hasta de la Asistencia.", Campo::vencto},
      {"vence al dia siguiente",
       [](auto& d) {
         d.vencto = "20270101";
         d.refer = 15;
       },
       true, ""},
      {"sin importe", [](auto& d) { d.importe = valores::Importe{}; }, true, "Debe ingresar el importe.",
       Campo::importe},
      {"sin referencia", [](auto& d) { d.refer = 0; }, true, "Debe ingresar el número de referencia.", Campo::refer},
      {"referencia existente", [](auto&) {}, true, "Nro. de referencia existente", Campo::refer},
      {"misma referencia en dolares", [](auto& d) { d.moneda = 'D'; }, true, ""},
      {"misma referencia en situacion 2", [](auto& d) { d.situacion = '2'; }, true, ""},
      {"misma referencia al modificar", [](auto&) {}, false, ""},
      {"sin cuotas",
       [](auto& d) {
         d.refer = 13;
         d.totcuotas = 0;
         d.cuotacanc = 0;
       },
       true, "Debe ingresar la cantidad de cuotas.", Campo::totcuotas},
      {"canceladas igual a cuotas",
       [](auto& d) {
         d.refer = 13;
         d.cuotacanc = 36;
       },
       true, "Cuotas canceladas debe ser menor a la cantidad de cuotas.", Campo::cuotacanc},
      {"canceladas una menos",
       [](auto& d) {
         d.refer = 13;
         d.cuotacanc = 35;
       },
       true, ""},
      {"sin tasa",
       [](auto& d) {
         d.refer = 13;
         d.ptasa = 0;
       },
       true, "Debe ingresar la tasa.", Campo::ptasa},
      {"sin tipo de tasa",
       [](auto& d) {
         d.refer = 13;
         d.tipotasa = " ";
       },
       true, "Debe ingresar el tipo de tasa.", Campo::tipotasa},
      {"T como G",
       [](auto& d) {
         d.instrumen = 'T';
         d.refer = 0;
       },
       true, "Debe ingresar el número de referencia.", Campo::refer},
      {"sin referencia al modificar", [](auto& d) { d.refer = 0; }, false, ""},
      {"F sin referencia ni cuotas",
       [](auto& d) {
         d.instrumen = 'F';
         d.refer = 0;
         d.ptasa = d.totcuotas = d.cuotacanc = 0;
         d.tipotasa = "";
       },
       true, ""},
      {"F con referencia existente", [](auto& d) { d.instrumen = 'F'; }, true, ""},
  };
  comprobar(casos, valido_2929, verificar_2929);
  // A deleted record's reference is free again.
  inst.oapp->f2929->marcar_borrado(1);
  EXPECT_FALSE(verificar_2929(oapp, guardado, true));
}

TEST_F(Entrada, ChequeosDeGrabar3055EnSuOrden) {
  using C = Caso<Datos3055>;
  const std::string escritura = "Debe ingresar el Nro. de Escritura.",
                    inscripcion = "Debe ingresar el Nro. de Inscripción.";
  const std::vector<C> casos = {
      {"H completo", [](auto&) {}, true, ""},
      {"sin cuit", [](auto& d) { d.nroiden = ""; }, true, "Debe ingresar el Nro. de Cuit/Cuil/CDi.", Campo::nroiden},
      {"cuit mal", [](auto& d) { d.nroiden = "11111111111"; }, true, "Nro. de Cuit/Cuil/CDi inválido.",
       Campo::nroiden},
      {"sin vencimiento ni nombre",
       [](auto& d) {
         d.vencto = "";
         d.nombre = "";
       },
       true, "Debe ingresar la fecha de vencimiento.", Campo::vencto},
      {"vence el ultimo dia", [](auto& d) { d.vencto = "20261231"; }, true,
       "Fecha de vencimiento debe ser mayor \na la fecha hasta de la asistencia.", Campo::vencto},
      {"vence al dia siguiente", [](auto& d) { d.vencto = "20270101"; }, true, ""},
      {"sin nombre", [](auto& d) { d.nombre = ""; }, true, "Debe ingresar el Nombre.", Campo::nombre},
      {"sin importe", [](auto& d) { d.importe = valores::Importe{}; }, true, "Debe ingresar el Importe.",
       Campo::importe},
      {"sin registro", [](auto& d) { d.registro = ""; }, true, "Debe ingresar el Registro.", Campo::registro},
      {"sin calle", [](auto& d) { d.dlcalle = ""; }, true, "Debe ingresar la Calle del Domicilio Legal.",
       Campo::dlcalle},
      {"sin cp", [](auto& d) { d.dlcp = ""; }, true, "Debe ingresar el Código Postal del Domicilio Legal.",
       Campo::dlcp},
      {"cp mal", [](auto& d) { d.dlcp = "50000"; }, true, "Código Postal inválido.", Campo::dlcp},
      {"sin localidad", [](auto& d) { d.dllocal = ""; }, true, "Debe ingresar la Localidad del Domicilio Legal.",
       Campo::dllocal},
      {"sin provincia", [](auto& d) { d.dlprov = ""; }, true, "Debe ingresar la Provincia del Domicilio Legal.",
       Campo::dlprov},
      {"sin referencia", [](auto& d) { d.refer = 0; }, true, "Debe ingresar el Nro. de Referencia.", Campo::refer},
      {"sin referencia al modificar", [](auto& d) { d.refer = 0; }, false, ""},
      {"H sin folio", [](auto& d) { d.foliopat = ""; }, true, "Debe ingresar el Folio.", Campo::foliopat},
      {"M sin folio",
       [](auto& d) {
         d.instrumen = 'M';
         d.foliopat = "";
       },
       true, "Debe ingresar el Folio.", Campo::foliopat},
      {"P sin patente",
       [](auto& d) {
         d.instrumen = 'P';
         d.foliopat = "";
       },
       true, "Debe ingresar la Patente.", Campo::foliopat},
      {"N sin folio",
       [](auto& d) {
         d.instrumen = 'N';
         d.foliopat = "";
       },
       true, ""},
      {"sin localidad del bien", [](auto& d) { d.locpcia = ""; }, true,
       "Debe ingresar la Localidad o Provincia del bien.", Campo::locpcia},
      {"sin cuotas", [](auto& d) { d.totcuotas = 0; }, true, "Debe ingresar la Cantidad de Cuotas.", Campo::totcuotas},
      {"sin tipo de tasa", [](auto& d) { d.tipotasa = ""; }, true, "Debe ingresar el Tipo de Tasa.", Campo::tipotasa},
      {"sin tasa", [](auto& d) { d.ptasa = 0; }, true, "Debe ingresar la Tasa.", Campo::ptasa},
      {"sin amortizacion", [](auto& d) { d.peramort = ""; }, true, "Debe ingresar el Periodo de Amortización.",
       Campo::peramort},
      {"H sin escritura", [](auto& d) { d.nroinst = ""; }, true, escritura, Campo::nroinst},
      {"P sin inscripcion",
       [](auto& d) {
         d.instrumen = 'P';
         d.nroinst = "";
       },
       true, inscripcion, Campo::nroinst},
      {"sin instrumento sin inscripcion",
       [](auto& d) {
         d.instrumen = ' ';
         d.nroinst = "";
       },
       true, inscripcion, Campo::nroinst},
      {"sin instrumento completo", [](auto& d) { d.instrumen = ' '; }, true, ""},
      {"canceladas igual a cuotas", [](auto& d) { d.cuotacanc = 36; }, true,
       "Cuotas Canceladas debe ser menor a la Cantidad de Cuotas.", Campo::cuotacanc},
      {"H sin folio real", [](auto& d) { d.folioreal = ""; }, true, "Debe ingresar el Folio Real.", Campo::folioreal},
      {"N sin folio real",
       [](auto& d) {
         d.instrumen = 'N';
         d.folioreal = "";
       },
       true, ""},
      {"H sin constitucion", [](auto& d) { d.feconst = ""; }, true, "Debe ingresar la Fecha de Constitución.",
       Campo::feconst},
      {"P sin constitucion",
       [](auto& d) {
         d.instrumen = 'P';
         d.feconst = "";
       },
       true, ""},
      {"E con lo minimo",
       [](auto& d) {
         d = Datos3055{};
         d.instrumen = 'E';
         d.nroiden = prueba::cuit_valido(3);
         d.nombre = "FIDEICOMISO";
         d.vencto = "20280101";
         d.importe = valores::Importe(100);
       },
       true, ""},
  };
  comprobar(
      casos, +[] { return valido_3055(); }, verificar_3055);
}

TEST_F(Entrada, RegistroGrabado2929) {
  const auto lista = instrumentos(*oapp.aforo, "2929");
  Datos2929 d = valido_2929();
  d.nombre = latin1("PEÑA");
  d.impafor = aforado(oapp, lista, 'G', d.importe);
  EXPECT_EQ(d.impafor.centesimos(), 82304);  // 1.234,56 / 1,50 = 823,04
  EXPECT_EQ(oapp.ncoef_aforo.centesimos(), 150);
  oapp.f2929->agregar(registro_2929(d));
  auto r = Instalacion::contenido(*oapp.f2929).at(0);
  const std::vector<std::string> esperado = {"2929",
                                             "000012",
                                             "P",
                                             "1",
                                             "G",
                                             d.nroiden,
                                             texto::ajustar(latin1("PEÑA"), 50),
                                             texto::ajustar("SAN MARTIN", 50),
                                             "123  ",
                                             texto::ajustar("CABA", 25),
                                             "01",
                                             "C1043AAZ",
                                             "20270115",
                                             "00000123456",
                                             "01250",
                                             texto::ajustar("FIJA", 10),
                                             "036",
                                             "003",
                                             std::string(20, ' '),
                                             "00000082304"};
  EXPECT_EQ(r, esperado);
  // Read back, the entries are those typed (texts at full width).
  Datos2929 l = leer_2929(*oapp.f2929, 1);
  EXPECT_EQ(registro_2929(l), r);

  // F without reference or instalments: zeros and blanks.
  Datos2929 f = valido_2929();
  f.instrumen = 'F';
  f.refer = 0;
  f.ptasa = f.totcuotas = f.cuotacanc = 0;
  f.tipotasa = "";
  oapp.f2929->agregar(registro_2929(f));
  r = Instalacion::contenido(*oapp.f2929).at(1);
  EXPECT_EQ(r[1], "000000");
  EXPECT_EQ(r[14] + r[16] + r[17], "00000000000");
  EXPECT_EQ(r[19], "00000000000");  // no haircut typed
}

TEST_F(Entrada, ElAforadoSoloConInstrumento) {
  const auto l2929 = instrumentos(*oapp.aforo, "2929");
  const auto l3055 = instrumentos(*oapp.aforo, "3055");
  ASSERT_EQ(l2929.size(), 3u);
  EXPECT_EQ(std::string() + l2929[0].cinstrumen + l2929[1].cinstrumen + l2929[2].cinstrumen, "FGT");
  EXPECT_EQ(utf8(l2929[1].cdescri), "Pagarés");
  ASSERT_EQ(l3055.size(), 5u);
  EXPECT_EQ(std::string() + l3055[0].cinstrumen + l3055[2].cinstrumen + l3055[4].cinstrumen, "HEN");
  struct {
    const std::vector<Instrumento>& lista;
    char letra;
    long long importe, aforado;
  } casos[] = {
      {l3055, 'H', 123456, 98765},  // 987,648 to the nearest hundredth
      {l3055, 'E', 1, 1},           // 0,008
      {l2929, 'T', 100, 67},        // 0,6666...
      {l2929, 'G', 99999999999, 66666666666},
      {l2929, ' ', 123456, 0},  // no instrument chosen yet
      {l2929, 'H', 123456, 0},  // not an instrument of the form
  };
  for (const auto& c : casos)
    EXPECT_EQ(aforado(oapp, c.lista, c.letra, valores::Importe(c.importe)).centesimos(), c.aforado) << c.letra;
}

TEST_F(Entrada, RegistroGrabado3055) {
  Datos3055 h = valido_3055('H');
  h.impafor = aforado(oapp, instrumentos(*oapp.aforo, "3055"), 'H', h.importe);
  auto r = registro_3055(h);
  EXPECT_EQ(r[1], "001234");
  EXPECT_EQ(r[20], "00000123456");
  EXPECT_EQ(r[21], "01250");
  EXPECT_EQ(r[23], "036");
  EXPECT_EQ(r[24], "000");
  EXPECT_EQ(r[17], "20200310");
  EXPECT_EQ(r[26] + r[27], "00000000000");  // a new record belongs to no trust
  EXPECT_EQ(r[28], "00000098765");

  // E: what the E set does not show is blank, the hidden boxes as they are.
  Datos3055 e = valido_3055('E');
  e.locpcia = "GUARDADA";
  e.obs = "OBS";
  e.id_ff = "30712345671";
  e.tipo_ff = "A";
  r = registro_3055(e);
  for (int campo : {13, 14, 15, 17, 18, 19, 22, 23, 24, 25}) EXPECT_EQ(r[static_cast<size_t>(campo - 1)], "") << campo;
  EXPECT_EQ(r[15], "GUARDADA");
  EXPECT_EQ(r[25], "OBS");
  EXPECT_EQ(r[26] + "|" + r[27], "00000000000|");  // rewritten as E it loses the trust

  // Another instrument keeps the trust of the record it replaces.
  Datos3055 p = valido_3055('P');
  p.id_ff = "30712345671";
  p.tipo_ff = "A";
  r = registro_3055(p);
  EXPECT_EQ(r[26] + "|" + r[27], "30712345671|A");
  oapp.f3055->agregar(r);
  Datos3055 l = leer_3055(*oapp.f3055, 1);
  EXPECT_EQ(l.id_ff + l.tipo_ff, "30712345671A");
  EXPECT_EQ(texto::ajustar(registro_3055(l)[6], 50), texto::ajustar(p.nombre, 50));
  EXPECT_EQ(l.feconst, "20200310");

  // A record without instrument is written with a blank one.
  Datos3055 sin = valido_3055(' ');
  EXPECT_EQ(registro_3055(sin)[4], " ");
}

TEST_F(Entrada, BusquedaDeUnDeudor) {
  auto& t = *oapp.f3055;
  const std::string a = prueba::cuit_valido(5), b = prueba::cuit_valido(6);
  auto alta = [&](const std::string& cuit, long long refer, char moneda, char sit) {
    Datos3055 d = valido_3055();
    d.nroiden = cuit;
    d.refer = refer;
    d.moneda = moneda;
    d.situacion = sit;
    return t.agregar(registro_3055(d));
  };
  const uint32_t r30 = alta(a, 30, 'P', '1'), r10 = alta(a, 10, 'P', '1');
  alta(b, 20, 'P', '1');
  alta(a, 5, 'D', '1');
  alta(a, 7, 'P', '2');
  const uint32_t r10b = alta(a, 10, 'P', '1'), r20 = alta(a, 20, 'P', '1');
  EXPECT_EQ(registros_de(t, a, 'P', '1'), (std::vector<uint32_t>{r10, r10b, r20, r30}));
  t.marcar_borrado(r10b);
  EXPECT_EQ(registros_de(t, a, 'P', '1'), (std::vector<uint32_t>{r10, r20, r30}));
  EXPECT_EQ(registros_de(t, a, 'D', '2'), std::vector<uint32_t>{});
  EXPECT_EQ(utf8(titulo_busqueda("3055", a, 'D', '1')), "Fórmula 3055 - Cuit: " + a.substr(0, 2) + "-" +
                                                            a.substr(2, 8) + "-" + a.substr(10) +
                                                            " Moneda: Dólares Situación: 1");
}

TEST_F(Entrada, CambiosDeLaTablaYDepuracionAlCerrar) {
  struct Caso {
    bool depurar_al_modificar;
    tabla::Tabla* t;
    std::vector<std::string> (*registro)(long long refer);
  };
  auto r2929 = [](long long refer) {
    Datos2929 d = valido_2929();
    d.refer = refer;
    return registro_2929(d);
  };
  auto r3055 = [](long long refer) {
    Datos3055 d = valido_3055();
    d.refer = refer;
    return registro_3055(d);
  };
  for (const Caso& c : {Caso{true, oapp.f2929.get(), +r2929}, Caso{false, oapp.f3055.get(), +r3055}}) {
    Unidad u(*c.t, c.depurar_al_modificar);
    const uint32_t uno = u.agregar(c.registro(1));
    const uint32_t dos = u.agregar(c.registro(2));
    u.agregar(c.registro(3));
    EXPECT_FALSE(u.leliminoreg);
    const uint32_t nuevo = u.modificar(uno, c.registro(11));
    EXPECT_TRUE(u.leliminoreg);
    // Form 2929: the replaced record is gone from the file at once.
    EXPECT_EQ(c.t->total(), c.depurar_al_modificar ? 3u : 4u);
    EXPECT_EQ(c.t->valor(nuevo, 1), "000011");
    u.eliminar(c.depurar_al_modificar ? dos - 1 : dos);
    EXPECT_EQ(c.t->cantidad(), 2u);
    u.cerrar();
    EXPECT_EQ(c.t->total(), 2u);
    std::vector<std::string> refs;
    for (const auto& r : Instalacion::contenido(*c.t)) refs.push_back(r[1]);
    EXPECT_EQ(refs, (std::vector<std::string>{"000003", "000011"}));
  }
}

TEST_F(Entrada, CerrarSinBorrarNoTocaElArchivo) {
  oapp.f2929->agregar(registro_2929(valido_2929()));
  const auto ruta = oapp.f2929->archivo();
  const std::string antes = prueba::leer_archivo(ruta);
  Unidad u(*oapp.f2929, true);
  u.cerrar();
  EXPECT_EQ(prueba::leer_archivo(ruta), antes);
}

}  // namespace
}  // namespace quelvara::entrada
