#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <sstream>
#include <thread>

#include "apoyo/carpeta_temporal.h"
#include "apoyo/entorno.h"
#include "apoyo/hijo.h"
#include "apoyo/registros.h"
#include "core/comun/texto.h"
#include "core/tabla/diario.h"
#include "core/tabla/tabla.h"
#include "platform/hora.h"

using namespace quelvara;
using prueba::leer_archivo;
using namespace quelvara::tabla;
using prueba::CarpetaTemporal;

namespace {

// A small layout with two tags, one with ALLTRIM, used by the order tests.
Estructura chica() {
  Estructura e{{C("refer", 6), C("venc", 4), C("texto", 5)}, {{"VTOREF", "ALLTRIM(venc)+refer"}, {"refer", "refer"}}};
  return e;
}

}  // namespace

// The bytes of a tiny table, computed by hand from the DBF layout.
TEST(TablaArchivo, BytesEscritosSonLosEsperados) {
  CarpetaTemporal tmp;
  Estructura e{{C("nombre", 3), N("cant", 5, 2), D("fec")}, {}};
  e.campos[0].sin_traduccion = true;
  e.campos[1].nulos = true;
  {
    auto t = Tabla::crear(tmp / "chica.dbf", e);
    EXPECT_EQ(t->agregar({"ab", "1.5", "20240131"}), 1u);
    EXPECT_EQ(t->agregar({"xyzw", "", ""}), 2u);
  }
  const std::string b = leer_archivo(tmp / "chica.dbf");
  const size_t cab = 32 + 3 * 32 + 1 + 263;
  ASSERT_EQ(b.size(), cab + 2 * 17 + 1);

  std::time_t ahora = std::time(nullptr);
  const std::tm hoy = plataforma::hora_local(ahora);
  std::string esperado(cab, '\0');
  esperado[0] = 0x30;
  esperado[1] = static_cast<char>(hoy.tm_year);
  esperado[2] = static_cast<char>(hoy.tm_mon + 1);
  esperado[3] = static_cast<char>(hoy.tm_mday);
  esperado[4] = 2;  // records
  esperado[8] = static_cast<char>(cab & 0xFF);
  esperado[9] = static_cast<char>(cab >> 8);
  esperado[10] = 17;    // 1 + 3 + 5 + 8
  esperado[29] = 0x03;  // Windows-1252
  auto descriptor = [&](int i, const char* nombre, char tipo, int despl, int ancho, int dec, int flags) {
    size_t p = 32 + 32 * i;
    std::memcpy(&esperado[p], nombre, std::strlen(nombre));
    esperado[p + 11] = tipo;
    esperado[p + 12] = static_cast<char>(despl);
    esperado[p + 16] = static_cast<char>(ancho);
    esperado[p + 17] = static_cast<char>(dec);
    esperado[p + 18] = static_cast<char>(flags);
  };
  descriptor(0, "NOMBRE", 'C', 1, 3, 0, 0x04);
  descriptor(1, "CANT", 'N', 4, 5, 2, 0x02);
  descriptor(2, "FEC", 'D', 9, 8, 0, 0);
  esperado[32 + 3 * 32] = 0x0D;
  esperado += " ab   1.520240131";
  esperado += " xyz             ";
  esperado += '\x1A';
  EXPECT_EQ(b, esperado);

  auto t = Tabla::abrir(tmp / "chica.dbf");
  EXPECT_TRUE(misma_estructura(t->estructura().campos, e.campos));
  EXPECT_EQ(t->total(), 2u);
  EXPECT_EQ(t->valor(1, 1), "  1.5");
  EXPECT_EQ(t->valor(2, 0), "xyz");
  EXPECT_EQ(t->numero(1, 1), 1);
  EXPECT_EQ(leer_archivo(tmp / "chica.dbf"), esperado) << "opening must not touch the file";
}

TEST(TablaArchivo, ArchivoDaniadoSeInformaYNoSeToca) {
  CarpetaTemporal tmp;
  Estructura e{{C("a", 4), N("b", 6)}, {{"a", "a"}}};
  {
    auto t = Tabla::crear(tmp / "base.dbf", e);
    for (int i = 0; i < 5; ++i) t->agregar({"r" + std::to_string(i), std::to_string(i)});
  }
  const std::string bueno = leer_archivo(tmp / "base.dbf");
  const size_t cab = 32 + 2 * 32 + 264;
  // Each damage: the file cut to a length (entero = not cut) and bytes overwritten.
  const size_t entero = std::string::npos;
  struct Caso {
    const char* que;
    size_t largo;
    std::vector<std::pair<size_t, char>> bytes;
  } casos[] = {
      {"vacio", 0, {}},
      {"solo 20 bytes", 20, {}},
      {"cortado en la cabecera", cab - 10, {}},
      {"cortado en un registro", cab + 2 * 11 + 5, {}},
      {"cantidad de registros excesiva", entero, {{5, 0x7F}}},
      {"largo de cabecera mayor que el archivo", entero, {{9, 0x7F}}},
      {"largo de cabecera menor que los campos", entero, {{8, 40}, {9, 0}}},
      {"largo de registro incoherente", entero, {{10, 12}}},
      {"largo de cabecera que no cuadra con los campos", entero, {{8, static_cast<char>((cab + 1) & 0xFF)}}},
      {"banderas de tabla desconocidas", entero, {{28, 0x01}}},
      {"banderas de tabla con memo", entero, {{28, 0x02}}},
      {"tipo de campo desconocido", entero, {{32 + 11, 'X'}}},
      {"ancho de campo cero", entero, {{32 + 16, 0}}},
      {"sin fin de campos", entero, {{32 + 64, 'Q'}}},
      {"version desconocida", entero, {{0, static_cast<char>(0x8B)}}},
      {"nombre de campo sin terminar", entero, {{32 + 1, 'A'}, {32 + 10, 'A'}}},
      {"marca de borrado desconocida", entero, {{cab + 11 * 3, 'X'}}},
      {"marca de borrado nula", entero, {{cab, '\0'}}},
  };
  for (const auto& c : casos) {
    std::string malo = bueno;
    if (c.largo != entero) malo.resize(c.largo);
    for (auto [pos, v] : c.bytes) malo.at(pos) = v;
    prueba::escribir_archivo(tmp / "t.dbf", malo);
    EXPECT_THROW(Tabla::abrir(tmp / "t.dbf"), TablaDaniada) << c.que;
    EXPECT_EQ(leer_archivo(tmp / "t.dbf"), malo) << c.que;
  }
}

TEST(TablaArchivo, ExcesoTrasElUltimoRegistroSeIgnoraYLuegoSeCorta) {
  CarpetaTemporal tmp;
  Estructura e{{C("a", 4)}, {}};
  {
    auto t = Tabla::crear(tmp / "t.dbf", e);
    t->agregar({"uno"});
  }
  // Records written past the end by an append that never reached the
  // header, after its intent.
  std::string b = leer_archivo(tmp / "t.dbf");
  diario::escribir(tmp / "t.dbf", diario::formar_alta(diario::identidad_de(tmp / "t.dbf", b), b.size(), 1));
  b.pop_back();
  b += " dos  tre";
  prueba::escribir_archivo(tmp / "t.dbf", b);
  auto t = Tabla::abrir(tmp / "t.dbf");
  EXPECT_EQ(t->total(), 1u);
  t->agregar({"cua"});
  t.reset();
  const std::string d = leer_archivo(tmp / "t.dbf");
  EXPECT_EQ(d.size(), 32 + 32 + 264 + 2 * 5 + 1u);
  EXPECT_EQ(d.substr(d.size() - 11), " uno  cua \x1A");
}

TEST(TablaArchivo, UsoExclusivo) {
  if (prueba::es_hijo()) {
    // The other process: 0 when the table is refused as in use, 1 when it opens.
    prueba::avisar_listo();
    int codigo = 3;
    try {
      Tabla::abrir(prueba::argumento_hijo());
      codigo = 1;
    } catch (const TablaEnUso&) {
      codigo = 0;
    } catch (...) {
      codigo = 2;
    }
    std::_Exit(codigo);
  }
  CarpetaTemporal tmp;
  Estructura e{{C("a", 4)}, {}};
  auto t = Tabla::crear(tmp / "t.dbf", e);
  EXPECT_THROW(Tabla::abrir(tmp / "t.dbf"), TablaEnUso);
  EXPECT_THROW(Tabla::crear(tmp / "t.dbf", e), TablaEnUso);

  // Another process is refused too, also after a rewrite replaced the file.
  t->agregar({"x"});
  t->reemplazar(1, {{0, "y"}});
  t->agregar({"z"});
  t->marcar_borrado(2);
  t->depurar();
  auto probar_en_otro_proceso = [&]() { return prueba::iniciar_hijo((tmp / "t.dbf").string())->esperar(); };
  EXPECT_EQ(probar_en_otro_proceso(), 0);

  t.reset();
  EXPECT_EQ(probar_en_otro_proceso(), 1) << "released when closed";
  auto otra = Tabla::abrir(tmp / "t.dbf");
  EXPECT_EQ(otra->valor(1, 0), "y   ");
}

// Every change is checked against a plain model: the records in a vector,
// the orders computed by a stable sort of blank-padded keys.
class TablaModelo : public ::testing::TestWithParam<bool> {};

TEST_P(TablaModelo, OrdenesYBusquedasSiguenCadaCambio) {
  CarpetaTemporal tmp;
  const bool persistente = GetParam();
  std::unique_ptr<Tabla> t = persistente ? Tabla::crear(tmp / "m.dbf", chica()) : Tabla::en_memoria(chica());
  struct Reg {
    std::string refer, venc, texto;
    bool borrado = false;
  };
  std::vector<Reg> modelo;
  auto clave = [](const Reg& r, bool vtoref) {
    std::string k = vtoref ? std::string(texto::recortar(r.venc)) + r.refer : r.refer;
    k.resize(vtoref ? 10 : 6, ' ');
    return k;
  };
  auto verificar = [&](const std::string& paso) {
    ASSERT_EQ(t->total(), modelo.size()) << paso;
    uint32_t vivos = 0;
    for (size_t i = 0; i < modelo.size(); ++i) {
      ASSERT_EQ(t->valor(i + 1, 0), modelo[i].refer) << paso;
      ASSERT_EQ(t->valor(i + 1, 1), modelo[i].venc) << paso;
      ASSERT_EQ(t->borrado(i + 1), modelo[i].borrado) << paso;
      vivos += !modelo[i].borrado;
    }
    ASSERT_EQ(t->cantidad(), vivos) << paso;
    for (const char* etiqueta : {"vtoref", "REFER", ""}) {
      std::vector<uint32_t> esperado;
      for (uint32_t r = 1; r <= modelo.size(); ++r)
        if (!modelo[r - 1].borrado) esperado.push_back(r);
      if (*etiqueta) {
        bool v = etiqueta[0] == 'v';
        std::stable_sort(esperado.begin(), esperado.end(),
                         [&](uint32_t a, uint32_t b) { return clave(modelo[a - 1], v) < clave(modelo[b - 1], v); });
      }
      if (*etiqueta) ASSERT_EQ(t->recorrido_por(etiqueta), esperado) << paso << " recorrido_por " << etiqueta;
      t->fijar_orden(etiqueta);
      ASSERT_EQ(t->recorrido(), esperado) << paso << " orden " << etiqueta;
    }
    for (const char* buscada : {"001", "002", "003", "009", "00", "0010"}) {
      uint32_t esperado = 0;
      for (uint32_t r : t->recorrido())  // refer order, the last one set
        if (!esperado && texto::iguales(modelo[r - 1].refer, buscada)) esperado = r;
      ASSERT_EQ(t->buscar("refer", buscada), esperado) << paso << " buscar " << buscada;
    }
  };

  std::mt19937 azar(7);
  auto refer = [&] { return "00" + std::to_string(azar() % 4) + "   "; };
  auto venc = [&]() -> std::string {
    switch (azar() % 4) {
      case 0: return "    ";
      case 1: return "  12";
      case 2: return "12  ";
      default: return "0" + std::to_string(azar() % 3) + "  ";
    }
  };
  for (int paso = 0; paso < 160; ++paso) {
    const int op = static_cast<int>(azar() % 8);
    std::string nombre = "paso " + std::to_string(paso) + " op " + std::to_string(op);
    if (op <= 1 || modelo.empty()) {
      Reg r{refer(), venc(), "t" + std::to_string(paso)};
      t->agregar({r.refer, r.venc, r.texto});
      modelo.push_back(r);
    } else if (op == 2) {
      Tabla::Lote lote(*t);
      std::vector<Reg> nuevos;
      for (int k = 0, n = static_cast<int>(azar() % 4); k < n; ++k) {
        nuevos.push_back({refer(), venc(), "l"});
        lote.agregar({nuevos.back().refer, nuevos.back().venc, "l"});
      }
      if (azar() % 3) {
        lote.confirmar();
        modelo.insert(modelo.end(), nuevos.begin(), nuevos.end());
      }
    } else if (op == 3) {
      uint32_t r = 1 + azar() % modelo.size();
      modelo[r - 1].refer = refer();
      modelo[r - 1].venc = venc();
      t->reemplazar(r, {{0, modelo[r - 1].refer}, {1, modelo[r - 1].venc}});
    } else if (op == 4) {
      uint32_t r = 1 + azar() % modelo.size();
      modelo[r - 1].borrado = !modelo[r - 1].borrado;
      t->marcar_borrado(r, modelo[r - 1].borrado);
    } else if (op >= 6) {
      // Some records (a deleted one, the same one twice) replaced by 0 to 2 new ones.
      std::vector<uint32_t> quitar;
      for (int k = 0, q = static_cast<int>(azar() % 3); k < q; ++k)
        quitar.push_back(1 + static_cast<uint32_t>(azar() % modelo.size()));
      if (!quitar.empty() && azar() % 4 == 0) quitar.push_back(quitar.front());
      std::vector<std::vector<std::string>> nuevos;
      std::vector<Reg> regs;
      for (int k = 0, m = static_cast<int>(azar() % 3); k < m; ++k) {
        regs.push_back({refer(), venc(), "s" + std::to_string(paso)});
        nuevos.push_back({regs.back().refer, regs.back().venc, regs.back().texto});
      }
      const bool purgar = op == 7;
      nombre += purgar ? " sustituir depurando" : " sustituir";
      const std::vector<uint32_t> recnos = t->sustituir(quitar, nuevos, purgar);
      for (uint32_t r : quitar) modelo[r - 1].borrado = true;
      if (purgar) std::erase_if(modelo, [](const Reg& r) { return r.borrado; });
      std::vector<uint32_t> esperados;
      for (const Reg& r : regs) {
        modelo.push_back(r);
        esperados.push_back(static_cast<uint32_t>(modelo.size()));
      }
      ASSERT_EQ(recnos, esperados) << nombre;
    } else if (azar() % 4 == 0) {
      t->depurar();
      std::erase_if(modelo, [](const Reg& r) { return r.borrado; });
    }
    verificar(nombre);
    if (HasFatalFailure()) return;
  }
  if (persistente) {
    t.reset();
    t = Tabla::abrir(tmp / "m.dbf");
    ASSERT_TRUE(t->tiene_etiqueta("VTOREF"));
    verificar("reabierta");
  }
  // A recno out of range changes nothing.
  const uint32_t fuera = t->total() + 1;
  EXPECT_THROW(t->sustituir({1, fuera}, {{"009", "", "x"}}, true), ErrorTabla);
  EXPECT_THROW(t->sustituir({0}, {}), ErrorTabla);
  verificar("sustituir rechazado");
  t->vaciar();
  modelo.clear();
  verificar("vaciada");
}

INSTANTIATE_TEST_SUITE_P(Ambas, TablaModelo, ::testing::Values(true, false),
                         [](const auto& i) { return i.param ? std::string("EnDisco") : std::string("EnMemoria"); });

// Enough records for the orders to be built side by side after a batch.
TEST(TablaCambios, OrdenesDeUnLoteGrande) {
  auto t = Tabla::en_memoria(chica());
  std::vector<std::pair<std::string, std::string>> regs;  // refer, venc
  std::mt19937 azar(11);
  {
    Tabla::Lote lote(*t);
    for (int i = 0; i < 60000; ++i) {
      std::string refer = std::to_string(azar() % 1000), venc = std::to_string(azar() % 50);
      regs.push_back({refer, venc});
      lote.agregar({refer, venc});
    }
    lote.confirmar();
  }
  for (const char* etiqueta : {"refer", "vtoref"}) {
    std::vector<uint32_t> esperado(regs.size());
    for (uint32_t r = 1; r <= regs.size(); ++r) esperado[r - 1] = r;
    auto clave = [&](uint32_t r) {
      std::string refer = regs[r - 1].first, venc = regs[r - 1].second;
      refer.resize(6, ' ');
      std::string k = etiqueta[0] == 'r' ? refer : venc + refer;
      k.resize(10, ' ');
      return k;
    };
    std::stable_sort(esperado.begin(), esperado.end(), [&](uint32_t a, uint32_t b) { return clave(a) < clave(b); });
    t->fijar_orden(etiqueta);
    EXPECT_EQ(t->recorrido(), esperado) << etiqueta;
  }
}

// Records appended one at a time after the orders are built, past the
// number that they gather apart before joining the order, some deleted and
// some given another key on the way: the orders and searches stay those of a
// stable sort of the records as they are.
TEST(TablaCambios, OrdenesTrasMuchasAltasDeAUna) {
  auto t = Tabla::en_memoria(chica());
  std::vector<std::string> refer;  // per recno
  std::vector<bool> borrado;
  std::mt19937 azar(5);
  auto nueva = [&] { return std::to_string(azar() % 500); };
  for (int i = 0; i < 3000; ++i) {
    refer.push_back(nueva());
    borrado.push_back(false);
  }
  {
    Tabla::Lote lote(*t);
    for (const auto& r : refer) lote.agregar({r, "01"});
    lote.confirmar();
  }
  t->fijar_orden("refer");
  (void)t->recorrido();
  auto verificar = [&](int paso) {
    std::vector<uint32_t> esperado;
    for (uint32_t r = 1; r <= refer.size(); ++r)
      if (!borrado[r - 1]) esperado.push_back(r);
    auto clave = [&](uint32_t r) { return texto::ajustar(refer[r - 1], 6); };
    std::stable_sort(esperado.begin(), esperado.end(), [&](uint32_t a, uint32_t b) { return clave(a) < clave(b); });
    ASSERT_EQ(t->recorrido(), esperado) << paso;
    for (int k = 0; k < 20; ++k) {
      const std::string buscada = std::to_string(k * 25);
      uint32_t primero = 0;
      for (uint32_t r : esperado)
        if (!primero && refer[r - 1] == buscada) primero = r;
      ASSERT_EQ(t->buscar("refer", buscada), primero) << paso << " " << buscada;
    }
  };
  for (int paso = 1; paso <= 2600; ++paso) {
    refer.push_back(paso % 3 ? nueva() : "0");  // many equal keys among old and new records
    borrado.push_back(false);
    t->agregar({refer.back(), "01"});
    if (paso % 7 == 0) {
      const uint32_t r = 1 + azar() % static_cast<uint32_t>(refer.size());
      borrado[r - 1] = !borrado[r - 1];
      t->marcar_borrado(r, borrado[r - 1]);
    }
    if (paso == 300) {  // a new key for a recent record
      refer[refer.size() - 2] = nueva();
      t->reemplazar(static_cast<uint32_t>(refer.size() - 1), {{0, refer[refer.size() - 2]}});
    }
    // From the 300th, the 1024 records appended since join the order at the 1324th.
    if (paso % 97 == 0 || (paso >= 1322 && paso <= 1326) || paso == 2600) verificar(paso);
    if (HasFatalFailure()) return;
  }
  t->depurar();
  std::vector<std::string> quedan;
  for (size_t i = 0; i < refer.size(); ++i)
    if (!borrado[i]) quedan.push_back(refer[i]);
  refer = quedan;
  borrado.assign(refer.size(), false);
  verificar(0);
}

// Orders not built yet, first used by several threads at once: each is
// built once and every thread finds what one thread alone finds.
TEST(TablaCambios, OrdenesPedidasDesdeVariosHilosALaVez) {
  auto t = Tabla::en_memoria(chica());
  auto lote = [&](int desde) {
    Tabla::Lote l(*t);
    for (int i = desde; i < desde + 60000; ++i) l.agregar({std::to_string(i % 7001), std::to_string(i % 13)});
    l.confirmar();
  };
  for (int vuelta = 0; vuelta < 2; ++vuelta) {
    lote(vuelta * 60000);  // the orders are to be sorted again
    std::vector<std::vector<uint32_t>> halladas(8);
    std::vector<std::thread> hilos;
    for (int h = 0; h < 8; ++h)
      hilos.emplace_back([&, h] {
        const char* etiqueta = h % 2 ? "refer" : "vtoref";
        for (int k = 0; k < 50; ++k) {
          const std::string refer = std::to_string((h * 50 + k) * 17 % 7001);
          const std::string clave = h % 2 ? refer : std::to_string(k % 13) + texto::ajustar(refer, 6);
          halladas[h].push_back(t->buscar(etiqueta, clave));
        }
      });
    for (auto& h : hilos) h.join();
    // The first recno of each key, by a plain scan.
    std::map<std::string, uint32_t> primera[2];
    for (int e = 0; e < 2; ++e)
      for (uint32_t r = t->total(); r >= 1; --r) primera[e][t->clave(e ? "refer" : "vtoref", r)] = r;
    for (int h = 0; h < 8; ++h) {
      for (int k = 0; k < 50; ++k) {
        const std::string refer = std::to_string((h * 50 + k) * 17 % 7001);
        std::string clave = h % 2 ? refer : std::to_string(k % 13) + texto::ajustar(refer, 6);
        clave.resize(h % 2 ? 6 : 10, ' ');
        const auto it = primera[h % 2].find(clave);
        ASSERT_EQ(halladas[h][k], it == primera[h % 2].end() ? 0u : it->second) << "vuelta " << vuelta << " " << clave;
      }
    }
  }
}

// Enough records for one order to be sorted in stretches on several threads
// and merged: short keys (prefix only), long keys (past the prefix), ALLTRIM,
// many equal keys (kept in recno order), with and without deleted records.
TEST(TablaCambios, OrdenesDeMuchosRegistrosEnVariosHilos) {
  Estructura e{{C("refer", 6), C("venc", 4), C("texto", 20)},
               {{"refer", "refer"}, {"vtoref", "ALLTRIM(venc)+refer"}, {"largo", "texto+refer"}}};
  auto t = Tabla::en_memoria(e);
  std::vector<std::vector<std::string>> regs;
  std::mt19937 azar(5);
  {
    Tabla::Lote lote(*t);
    for (int i = 0; i < 150000; ++i) {
      std::vector<std::string> v = {std::to_string(azar() % 3000), azar() % 5 ? std::to_string(azar() % 40) : "",
                                    "prefijo-comun-" + std::to_string(azar() % 7)};
      lote.agregar(v);
      regs.push_back(v);
    }
    lote.confirmar();
  }
  auto verificar = [&](const std::string& paso) {
    for (const char* etiqueta : {"refer", "vtoref", "largo"}) {
      std::vector<uint32_t> esperado;
      for (uint32_t r = 1; r <= regs.size(); ++r)
        if (!t->borrado(r)) esperado.push_back(r);
      std::vector<std::string> claves(regs.size() + 1);
      for (uint32_t r : esperado) claves[r] = t->clave(etiqueta, r);
      std::stable_sort(esperado.begin(), esperado.end(),
                       [&](uint32_t a, uint32_t b) { return claves[a] < claves[b]; });
      t->fijar_orden(etiqueta);
      ASSERT_EQ(t->recorrido(), esperado) << paso << " " << etiqueta;
    }
  };
  // The keys under test are the table's own: check one of each by hand.
  EXPECT_EQ(t->clave("largo", 1), texto::ajustar(regs[0][2], 20) + texto::ajustar(regs[0][0], 6));
  verificar("sin borrados");
  for (uint32_t r = 3; r <= regs.size(); r += 7) t->marcar_borrado(r);
  verificar("con borrados");
}

// Records appended already in key order need no sort: the order is the
// stored one, equal keys in recno order; stretches each in order but out of
// order with each other (the second's keys below the first's) are still
// merged.
TEST(TablaCambios, OrdenDeRegistrosYaOrdenados) {
  prueba::fijar_variable("QUELVARA_HILOS", "3");
  Estructura e{{C("refer", 6), C("texto", 4)}, {{"refer", "refer"}}};
  for (const bool partidos : {false, true}) {
    SCOPED_TRACE(partidos ? "tramos fuera de orden" : "en orden");
    auto t = Tabla::en_memoria(e);
    const int n = 150000;
    {
      Tabla::Lote lote(*t);
      for (int i = 0; i < n; ++i) {
        // In order: keys rising in pairs. Out of order: the last third first.
        const int k = partidos ? (i < 2 * n / 3 ? n + i : i) : i / 2;
        lote.agregar({texto::ceros(k, 6), std::to_string(i % 10)});
      }
      lote.confirmar();
    }
    std::vector<uint32_t> esperado(n);
    for (uint32_t r = 1; r <= static_cast<uint32_t>(n); ++r) esperado[r - 1] = r;
    std::stable_sort(esperado.begin(), esperado.end(),
                     [&](uint32_t a, uint32_t b) { return t->clave("refer", a) < t->clave("refer", b); });
    if (!partidos) {
      EXPECT_EQ(esperado[0], 1u);
    }
    t->fijar_orden("refer");
    EXPECT_EQ(t->recorrido(), esperado);
  }
  prueba::quitar_variable("QUELVARA_HILOS");
}

// Room for a large batch in a work table: the records that no one writes
// read blank (blanked on several threads), those written read as written,
// whether alone, in blocks, or written over, the records before the batch
// are kept, and a discarded batch leaves nothing.
TEST(TablaCambios, LugarReservadoGrandeEnMemoriaQuedaEnBlanco) {
  prueba::fijar_variable("QUELVARA_HILOS", "3");
  Estructura e{{C("refer", 6), C("texto", 250)}, {}};
  auto t = Tabla::en_memoria(e);
  t->agregar({"000001", "antes"});
  const uint32_t cuantos = 70000;  // about 18 MB of room
  {
    Tabla::Lote lote(*t);
    lote.reservar(cuantos);
  }
  EXPECT_EQ(t->total(), 1u);
  {
    Tabla::Lote lote(*t);
    const uint32_t base = lote.reservar(cuantos);
    const std::string escrito = " 000777" + std::string(250, 'x');
    // Batch positions written: a block of two and one over its second, a
    // block of three, single records, the first and the last.
    lote.escribir_reservados(base + 500, escrito + escrito);
    for (uint32_t i : {0u, 501u, 12345u, cuantos - 1}) lote.escribir_reservados(base + i, escrito);
    lote.escribir_reservados(base + 20000, escrito + escrito + escrito);
    lote.confirmar();
  }
  prueba::quitar_variable("QUELVARA_HILOS");
  ASSERT_EQ(t->total(), cuantos + 1);
  EXPECT_EQ(t->valor(1, 1), texto::ajustar("antes", 250));
  for (uint32_t n = 2; n <= t->total(); ++n) {
    const uint32_t i = n - 2;  // batch position
    const bool escrito = i == 0 || i == 500 || i == 501 || i == 12345 || (i >= 20000 && i <= 20002) ||
                         i == cuantos - 1;
    ASSERT_FALSE(t->borrado(n)) << n;
    ASSERT_EQ(t->valor(n, 0), escrito ? "000777" : "      ") << n;
    ASSERT_EQ(t->valor(n, 1), std::string(250, escrito ? 'x' : ' ')) << n;
  }
}

// Room reserved in a batch and written by several threads, between records
// appended one by one: the same table as appending them in order, confirmed
// all at once; discarded, the table as it was.
TEST(TablaCambios, LoteConLugarReservado) {
  for (bool persistente : {true, false}) {
    SCOPED_TRACE(persistente ? "en disco" : "en memoria");
    CarpetaTemporal tmp;
    Estructura e{{C("refer", 6), C("texto", 5)}, {{"refer", "refer"}}};
    auto t = persistente ? Tabla::crear(tmp / "t.dbf", e) : Tabla::en_memoria(e);
    auto esperada = persistente ? Tabla::crear(tmp / "e.dbf", e) : Tabla::en_memoria(e);
    t->agregar({"000009", "antes"});
    esperada->agregar({"000009", "antes"});
    const std::string antes = persistente ? leer_archivo(tmp / "t.dbf") : "";
    auto registro = [](int i) { return " " + texto::ceros(i, 6) + texto::ajustar("r" + std::to_string(i % 10), 5); };
    auto llenar = [&](Tabla::Lote& lote) {
      lote.agregar({"000001", "uno"});
      const uint32_t base = lote.reservar(6000);
      EXPECT_EQ(base, 1u);
      EXPECT_EQ(lote.cantidad(), 6001u);
      // Each thread writes every other block of 100 records, the last first.
      std::vector<std::thread> hilos;
      for (int h = 0; h < 2; ++h)
        hilos.emplace_back([&, h] {
          for (int b = 59 - h; b >= 0; b -= 2) {
            std::string bloque;
            for (int i = b * 100; i < (b + 1) * 100; ++i) bloque += registro(6000 - i);
            lote.escribir_reservados(base + static_cast<uint32_t>(b) * 100, bloque);
          }
        });
      for (auto& h : hilos) h.join();
      lote.agregar({"000002", "dos"});
    };
    {
      Tabla::Lote lote(*t);
      llenar(lote);
      EXPECT_THROW(lote.escribir_reservados(6000, registro(1) + registro(2)), ErrorTabla);  // past the room
      EXPECT_THROW(lote.escribir_reservados(1, registro(1).substr(1)), ErrorTabla);         // not whole records
      EXPECT_THROW(lote.escribir_reservados(1, "*" + registro(1).substr(1)), ErrorTabla);   // a deletion mark
    }
    EXPECT_EQ(t->total(), 1u);
    if (persistente) {
      EXPECT_EQ(leer_archivo(tmp / "t.dbf"), antes);
    }
    {
      Tabla::Lote lote(*t);
      llenar(lote);
      lote.confirmar();
    }
    {
      Tabla::Lote lote(*esperada);
      lote.agregar({"000001", "uno"});
      for (int i = 0; i < 6000; ++i) lote.agregar_crudo(registro(6000 - i).substr(1));
      lote.agregar({"000002", "dos"});
      lote.confirmar();
    }
    ASSERT_EQ(t->total(), esperada->total());
    ASSERT_EQ(t->cantidad(), esperada->cantidad());
    std::vector<std::string> a, b;
    for (uint32_t r = 1; r <= t->total(); ++r) {
      t->leer(r, a);
      esperada->leer(r, b);
      ASSERT_EQ(a, b) << r;
    }
    t->fijar_orden("refer");
    esperada->fijar_orden("refer");
    EXPECT_EQ(t->recorrido(), esperada->recorrido());
    if (persistente) {
      t.reset();
      esperada.reset();
      std::string x = leer_archivo(tmp / "t.dbf"), y = leer_archivo(tmp / "e.dbf");
      ASSERT_EQ(x.size(), y.size());
      EXPECT_EQ(x.substr(4), y.substr(4));  // past the date of the last update
    }
  }
}

TEST(TablaCambios, DepurarConservaLosNoBorrados) {
  CarpetaTemporal tmp;
  auto t = Tabla::crear(tmp / "t.dbf", chica());
  for (int i = 1; i <= 10; ++i) t->agregar({"00" + std::to_string(i % 3), "", std::to_string(i)});
  for (uint32_t r = 1; r <= 10; r += 2) t->marcar_borrado(r);
  t->depurar();
  ASSERT_EQ(t->total(), 5u);
  for (uint32_t r = 1; r <= 5; ++r) {
    EXPECT_FALSE(t->borrado(r));
    EXPECT_EQ(texto::recortar(t->valor(r, 2)), std::to_string(2 * r));
  }
  t->fijar_orden("refer");
  // refer 000: 6; 001: 4, 10; 002: 2, 8 (recnos 3; 2, 5; 1, 4 after the purge)
  EXPECT_EQ(t->recorrido(), (std::vector<uint32_t>{3, 2, 5, 1, 4}));
  t.reset();
  auto r = Tabla::abrir(tmp / "t.dbf");
  EXPECT_EQ(r->total(), 5u);
  EXPECT_EQ(texto::recortar(r->valor(5, 2)), "10");
}

TEST(TablaCambios, LoteSinConfirmarDejaLaTablaComoEstaba) {
  const int muchos = 20000;  // more than one write chunk, so some reach the disk
  if (prueba::es_hijo()) {
    // The other process: an append that is never confirmed, left when part of
    // it has reached the file.
    const std::string archivo = prueba::argumento_hijo();
    const auto antes = std::filesystem::file_size(archivo);
    auto t = Tabla::abrir(archivo);
    auto* lote = new Tabla::Lote(*t);
    prueba::avisar_listo();
    for (int i = 0; i < muchos; ++i) lote->agregar({"z", "z"});
    for (int i = 0; i < 5000 && std::filesystem::file_size(archivo) <= antes; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    std::_Exit(0);
  }
  CarpetaTemporal tmp;
  Estructura e{{C("a", 200), C("b", 100)}, {{"a", "a"}}};
  {
    auto t = Tabla::crear(tmp / "t.dbf", e);
    t->agregar({"uno", "1"});
    t->agregar({"dos", "2"});
  }
  const std::string antes = leer_archivo(tmp / "t.dbf");
  {
    auto t = Tabla::abrir(tmp / "t.dbf");
    {
      Tabla::Lote lote(*t);
      for (int i = 0; i < muchos; ++i) lote.agregar({"x" + std::to_string(i), "y"});
      EXPECT_EQ(lote.cantidad(), static_cast<uint32_t>(muchos));
      EXPECT_EQ(t->total(), 2u);
    }
    EXPECT_EQ(t->total(), 2u);
    EXPECT_EQ(leer_archivo(tmp / "t.dbf"), antes);
  }
  // A process that dies in the middle of a batch leaves the table readable as before.
  ASSERT_EQ(prueba::iniciar_hijo((tmp / "t.dbf").string())->esperar(), 0);
  EXPECT_GT(leer_archivo(tmp / "t.dbf").size(), antes.size());
  auto t = Tabla::abrir(tmp / "t.dbf");
  EXPECT_EQ(t->total(), 2u);
  {
    Tabla::Lote lote(*t);
    lote.agregar({"tres", "3"});
    lote.confirmar();
  }
  t->fijar_orden("a");
  EXPECT_EQ(t->recorrido(), (std::vector<uint32_t>{2, 3, 1}));  // dos, tres, uno
  t.reset();
  t = Tabla::abrir(tmp / "t.dbf");
  EXPECT_EQ(t->total(), 3u);
  EXPECT_EQ(leer_archivo(tmp / "t.dbf").size(), antes.size() + 301);
  EXPECT_EQ(texto::recortar(t->valor(3, 0)), "tres");
}

TEST(TablaTexto, LeeLineasDeCualquierFormaYEscribeConCrLf) {
  CarpetaTemporal tmp;
  Estructura e{{C("a", 3), C("b", 4)}, {{"b", "b"}}};
  // Lines of every kind, many of them, so that lines cross the read chunks,
  // ended by LF, CR LF or a lone CR (some lines carry a CR of their own).
  std::mt19937 azar(3);
  std::string archivo;
  for (int i = 0; i < 700000; ++i) {
    std::string l;
    switch (azar() % 9) {
      case 0: l = ""; break;
      case 7: l = "abcdef"; break;
      case 1: l = "ab"; break;
      case 2: l = "abcdefg"; break;
      case 3: l = "abcdefghijklmnop"; break;
      case 4: l = std::string("a\0c", 3) + "\xff\x01x"; break;
      case 5: l = "     "; break;
      case 6: l = "1234567\r"; break;
      default: l = "xy\r"; break;
    }
    static const char* const fines[] = {"\n", "\r\n", "\r"};
    archivo += l + fines[azar() % 3];
  }
  archivo += "ultimo";  // no line end at the end
  // The lines as a plain reading of the rule gives them, blank ones left out.
  std::vector<std::string> esperados;
  std::string actual;
  auto cerrar = [&] {
    std::string r = actual.substr(0, 7);
    r.resize(7, ' ');
    if (!texto::en_blanco(r)) esperados.push_back(r);
    actual.clear();
  };
  for (size_t i = 0; i < archivo.size(); ++i) {
    if (archivo[i] == '\n') {
      cerrar();
    } else if (archivo[i] == '\r') {
      cerrar();
      if (i + 1 < archivo.size() && archivo[i + 1] == '\n') ++i;
    } else {
      actual += archivo[i];
    }
  }
  cerrar();
  ASSERT_EQ(esperados.back(), "ultimo ");
  prueba::escribir_archivo(tmp / "lote.txt", archivo);

  auto t = Tabla::en_memoria(e);
  uint32_t n = t->agregar_desde_texto(tmp / "lote.txt", [](std::string_view l) { return !texto::en_blanco(l); });
  ASSERT_EQ(n, esperados.size());
  ASSERT_EQ(t->total(), esperados.size());
  for (uint32_t r = 1; r <= t->total(); ++r) {
    std::string v = std::string(t->valor(r, 0)) + std::string(t->valor(r, 1));
    ASSERT_EQ(v, esperados[r - 1]) << "registro " << r;
  }

  // A CR LF split between two read chunks (of 4 MiB) is one line end.
  {
    const size_t chunk = 4u << 20;
    std::string f;
    while (f.size() + 3 < chunk - 10) f += "ab\n";
    const size_t lineas_ab = f.size() / 3;
    f += std::string(chunk - 1 - f.size(), 'z');
    f += "\r\ncd\r";
    prueba::escribir_archivo(tmp / "partido.txt", f);
    auto u = Tabla::en_memoria(e);
    ASSERT_EQ(u->agregar_desde_texto(tmp / "partido.txt"), lineas_ab + 2);
    EXPECT_EQ(u->valor(static_cast<uint32_t>(lineas_ab + 1), 0), "zzz");
    EXPECT_EQ(u->valor(static_cast<uint32_t>(lineas_ab + 2), 0), "cd ");
  }

  // The export: every field at full width, CR LF, current order, filter, no deleted records.
  auto u = Tabla::en_memoria(e);
  u->agregar({"z", "2"});
  u->agregar({"y", "1"});
  u->agregar({"x", "3"});
  u->agregar({"w", "0"});
  u->marcar_borrado(4);
  u->fijar_orden("b");
  u->copiar_a_texto(tmp / "salida.txt", [](const Tabla& t, uint32_t r) { return t.valor(r, 0) != "x  "; });
  EXPECT_EQ(leer_archivo(tmp / "salida.txt"), "y  1   \r\nz  2   \r\n");
  EXPECT_FALSE(std::filesystem::exists(tmp / "salida.txt.tmp"));

  // A text file that is not there is a clear error, the table unchanged.
  EXPECT_THROW(t->agregar_desde_texto(tmp / "no_existe.txt"), ErrorTabla);
  EXPECT_EQ(t->total(), esperados.size());
}

// A file cut into parts read on several threads gives the records of the
// one-thread reading, in the same order, wherever the part borders fall.
TEST(TablaTexto, LecturaEnPartesComoEnUnHilo) {
  CarpetaTemporal tmp;
  Estructura e{{C("a", 3), C("b", 4)}, {}};
  std::string mezcla;  // many lines of every kind, each line end
  std::mt19937 azar(11);
  for (int i = 0; i < 3000; ++i) {
    static const char* const lineas[] = {"", "ab", "abcdefg", "abcdefghijklmnop", "     ", "x\r", "\r\n\r", "\n"};
    static const char* const fines[] = {"\n", "\r\n", "\r"};
    mezcla += std::string(lineas[azar() % 8]) + fines[azar() % 3];
  }
  std::string fijas;  // many lines of exactly the width, a few of them blank
  for (int i = 0; i < 3000; ++i) fijas += (i % 1000 == 999 ? std::string(7, ' ') : texto::ceros(i, 7)) + "\r\n";
  const struct {
    const char* nombre;
    std::string bytes;
  } casos[] = {
      {"vacio", ""},
      {"una sin fin", "abc"},
      {"solo LF", "\n"},
      {"solo CR", "\r"},
      {"CR al final", "abcdefg\rhij\r"},
      {"CR LF", "uno\r\ndos\r\ntres\r\n"},
      {"CR LF seguidos", "\r\n\r\n\r\nabc\r\n"},
      {"CR sueltos", "a\rb\rc\r\rd"},
      {"LF CR", "a\n\rb\n\rc"},
      {"NUL y bytes altos", std::string("a\0c\0\xff\x01z\n\0\0\0\0\0\0\0\0\r\n\x80\xfe", 21)},
      {"cortas y largas", "a\n" + std::string(100, 'q') + "\r\nbb\n" + std::string(33, 'w')},
      {"blancas", "   \n\n       \r\nabc\n  \r"},
      {"largas sin fin", std::string(5000, 'z') + "\r" + std::string(5000, 'y')},
      {"mezcla", mezcla},
      // Lines of exactly the width (7), as batch files come, and each way of
      // breaking the pattern: a blank one, a short one, a long one, another
      // line end, the last without its end, a line end within a line.
      {"ancho fijo CR LF", "abcdefg\r\nhijklmn\r\nopqrstu\r\n"},
      {"ancho fijo LF", "abcdefg\nhijklmn\nopqrstu\n"},
      {"ancho fijo con una blanca", "abcdefg\r\n       \r\nopqrstu\r\n"},
      {"ancho fijo con una corta", "abcdefg\r\nhijk\r\nopqrstu\r\nvwxyz12\r\n"},
      {"ancho fijo con una larga", "abcdefg\r\nhijklmnop\r\nqrstuvw\r\n"},
      {"ancho fijo con otro fin", "abcdefg\r\nhijklmn\nopqrstu\r\n"},
      {"ancho fijo sin el ultimo fin", "abcdefg\r\nhijklmn\r\nopqrstu"},
      {"ancho fijo con un CR dentro", "abcdefg\r\nhij\rlmn\r\nopqrstu\r\n"},
      {"ancho fijo largo", fijas},
  };
  const std::function<bool(std::string_view)> filtros[] = {nullptr,
                                                           [](std::string_view l) { return !texto::en_blanco(l); }};
  auto registros = [](const Tabla& t) {
    std::vector<std::string> r;
    for (uint32_t k = 1; k <= t.total(); ++k)
      r.push_back((t.borrado(k) ? "*" : "") + std::string(t.valor(k, 0)) + std::string(t.valor(k, 1)));
    return r;
  };
  const char* fijado = std::getenv("QUELVARA_HILOS");
  const std::string antes = fijado ? fijado : "";
  for (const char* hilos : {"1", "3", "8"}) {
    prueba::fijar_variable("QUELVARA_HILOS", hilos);
    for (const auto& c : casos) {
      prueba::escribir_archivo(tmp / "lote.txt", c.bytes);
      for (size_t f = 0; f < 2; ++f) {
        auto uno = Tabla::en_memoria(e);
        const uint32_t n = uno->agregar_desde_texto(tmp / "lote.txt", filtros[f]);
        const auto esperados = registros(*uno);
        for (size_t parte :
             {size_t{1}, size_t{2}, size_t{3}, size_t{5}, size_t{8}, size_t{13}, size_t{4099}, c.bytes.size() + 1}) {
          auto t = Tabla::en_memoria(e);
          t->agregar({"pre", "via"});  // records already there stay first
          ASSERT_EQ(t->agregar_desde_texto(tmp / "lote.txt", filtros[f], parte), n)
              << c.nombre << ", partes de " << parte << ", " << hilos << " hilos";
          auto r = registros(*t);
          ASSERT_EQ(r.front(), "previa ");
          r.erase(r.begin());
          ASSERT_EQ(r, esperados) << c.nombre << ", partes de " << parte << ", " << hilos << " hilos";
        }
      }
    }
  }
  if (fijado) prueba::fijar_variable("QUELVARA_HILOS", antes);
  else prueba::quitar_variable("QUELVARA_HILOS");

  // A failure in `admitir` on some thread leaves the table as it was.
  prueba::escribir_archivo(tmp / "lote.txt", mezcla);
  auto t = Tabla::en_memoria(e);
  t->agregar({"pre", "via"});
  EXPECT_THROW(t->agregar_desde_texto(
                   tmp / "lote.txt",
                   [](std::string_view l) {
                     if (l == "abcdefg") throw ErrorTabla("mala");
                     return true;
                   },
                   7),
               ErrorTabla);
  EXPECT_EQ(t->total(), 1u);
  t->agregar({"otr", "a"});
  EXPECT_EQ(std::string(t->valor(2, 0)), "otr");
}

TEST(TablaTexto, FiltroDeRecorrido) {
  auto t = Tabla::en_memoria(chica());
  for (const char* r : {"003", "001", "002", "001"}) t->agregar({r, "", ""});
  t->fijar_orden("refer");
  auto solo_001 = [](const Tabla& t, uint32_t r) { return texto::recortar(t.valor(r, 0)) == "001"; };
  EXPECT_EQ(t->recorrido(solo_001), (std::vector<uint32_t>{2, 4}));
  EXPECT_THROW(t->fijar_orden("nada"), ErrorTabla);
  EXPECT_EQ(t->orden(), "refer");
}

// Every change counts, reading does not; the order of a tag is given
// without the current order being read or set.
TEST_P(TablaModelo, CadaCambioSeCuentaYUnaEtiquetaSeRecorreSinFijarla) {
  CarpetaTemporal tmp;
  std::unique_ptr<Tabla> t = GetParam() ? Tabla::crear(tmp / "c.dbf", chica()) : Tabla::en_memoria(chica());
  const std::pair<const char*, std::function<void()>> pasos[] = {
      {"agregar",
       [&] {
         t->agregar({"003", "1", ""});
       }},
      {"lote",
       [&] {
         Tabla::Lote l(*t);
         l.agregar({"001", "3", ""});
         l.agregar({"002", "2", ""});
         l.confirmar();
       }},
      {"lote descartado",
       [&] {
         Tabla::Lote l(*t);
         l.agregar({"009", "", ""});
       }},
      {"reemplazar",
       [&] {
         t->reemplazar(1, {{2, "x"}});
       }},
      {"marcar_borrado", [&] { t->marcar_borrado(2); }},
      {"sustituir",
       [&] {
         t->sustituir({}, {{"004", "4", ""}});
       }},
      {"depurar", [&] { t->depurar(); }},
      {"vaciar", [&] { t->vaciar(); }},
  };
  t->fijar_orden("VTOREF");
  for (const auto& [nombre, hacer] : pasos) {
    const uint64_t antes = t->cambios();
    hacer();
    EXPECT_GT(t->cambios(), antes) << nombre;
    const uint64_t despues = t->cambios();
    std::vector<std::string> leido;
    if (t->total() > 0) t->leer(1, leido);
    (void)t->recorrido();
    if (std::string(nombre) == "marcar_borrado") {
      // refer order without the deleted record 2, VTOREF left as the current order
      EXPECT_EQ(t->recorrido_por("refer"), (std::vector<uint32_t>{3, 1}));
      EXPECT_EQ(t->recorrido(), (std::vector<uint32_t>{1, 3}));
      EXPECT_EQ(t->orden(), "VTOREF");
    }
    EXPECT_EQ(t->cambios(), despues) << nombre << ": reading counted as a change";
  }
  EXPECT_THROW(t->recorrido_por("nada"), ErrorTabla);
}

// An independent reader opens what the engine writes.
TEST(TablaArchivo, LectorIndependienteLeeLaTabla) {
  // Debian's readers: python3-dbfread and python3-dbf.
  const char* python = nullptr;
  for (const char* p : {"/usr/bin/python3", "python3"}) {
    std::string cmd = std::string(p) + " -c 'import dbfread, dbf' >/dev/null 2>&1";
    if (std::system(cmd.c_str()) == 0) {
      python = p;
      break;
    }
  }
  if (!python) GTEST_SKIP() << "python3-dbfread or python3-dbf is not installed";
  CarpetaTemporal tmp;
  Estructura e{{C("archivo", 10), N("nroreg", 8), N("importe", 11, 2), D("fecha"), C("mensaje", 20)}, {}};
  {
    auto t = Tabla::crear(tmp / "leida.dbf", e);
    t->agregar({"3055", "12", "1.25", "20240229", texto::latin1("Año ñandú")});
    t->agregar({"2929", "7", "", "", "borrado"});
    t->agregar({"9999", "99999999", "-3.50", "19991231", "fin"});
    t->marcar_borrado(2);
  }
  const std::string script = tmp.ruta().string() + "/leer.py";
  prueba::escribir_archivo(
      script,
      "import sys, dbfread, dbf\n"
      "campos = ('ARCHIVO', 'NROREG', 'IMPORTE', 'FECHA', 'MENSAJE')\n"
      "salida = []\n"
      "t = dbfread.DBF(sys.argv[1], encoding='cp1252')\n"
      "for r in t:\n"
      "    salida.append('|'.join(str(r[k]) for k in campos))\n"
      "salida.append('borrados %d' % len(t.deleted))\n"
      "d = dbf.Table(sys.argv[1])\n"
      "d.open(dbf.READ_ONLY)\n"
      "salida.append(str(d.codepage))\n"
      "for r in d:\n"
      "    salida.append('|'.join(str(v).strip() for v in r) + ('*' if dbf.is_deleted(r) else ''))\n"
      "d.close()\n"
      "sys.stdout.buffer.write(('\\n'.join(salida) + '\\n').encode('utf-8'))\n");
  std::string cmd = std::string(python) + " " + script + " " + (tmp / "leida.dbf").string();
  FILE* f = popen(cmd.c_str(), "r");
  ASSERT_NE(f, nullptr);
  std::string salida;
  char buf[512];
  while (size_t k = fread(buf, 1, sizeof buf, f)) salida.append(buf, k);
  ASSERT_EQ(pclose(f), 0) << salida;
  EXPECT_EQ(salida,
            "3055|12|1.25|2024-02-29|Año ñandú\n"
            "9999|99999999|-3.5|1999-12-31|fin\n"
            "borrados 1\n"
            // python3-dbf takes the code page from the file's mark
            "cp1252 (Windows ANSI)\n"
            "3055|12|1.25|2024-02-29|Año ñandú\n"
            "2929|7|None|None|borrado*\n"
            "9999|99999999|-3.5|1999-12-31|fin\n");
}
