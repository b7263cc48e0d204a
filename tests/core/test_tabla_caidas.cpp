// The table killed in the middle of its changes, and what it finds when it
// is opened again.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <thread>

#include "apoyo/carpeta_temporal.h"
#include "apoyo/hijo.h"
#include "apoyo/matar_al_azar.h"
#include "apoyo/registros.h"
#include "apoyo/volcados_simulados.h"
#include "core/comun/texto.h"
#include "core/tabla/diario.h"
#include "core/tabla/tabla.h"
#include "platform/plataforma.h"
#include "platform/pruebas.h"

using namespace quelvara;
using prueba::leer_archivo;
using namespace quelvara::tabla;
using prueba::CarpetaTemporal;
namespace fs = std::filesystem;

namespace {

Estructura disposicion() { return {{C("refer", 6), C("texto", 40)}, {{"refer", "refer"}}}; }

// Every record in physical order: its deletion mark and its fields.
std::vector<std::string> foto(const Tabla& t) {
  std::vector<std::string> r;
  for (uint32_t n = 1; n <= t.total(); ++n) {
    std::string s(1, t.borrado(n) ? '*' : ' ');
    for (int c = 0; c < t.num_campos(); ++c) s += t.valor(n, c);
    r.push_back(std::move(s));
  }
  return r;
}

// What any reader sees: the header's count matches the file's length, the
// end mark is in place, and nothing of an interrupted change is left.
void bien_formada(const fs::path& archivo, uint32_t total, const std::string& paso) {
  const std::string b = leer_archivo(archivo);
  const size_t cab = 32 + 2 * 32 + 264, lr = 47;
  ASSERT_GE(b.size(), cab) << paso;
  uint32_t cuenta = 0;
  for (int i = 0; i < 4; ++i) cuenta |= static_cast<uint32_t>(static_cast<unsigned char>(b[4 + i])) << (8 * i);
  EXPECT_EQ(cuenta, total) << paso;
  EXPECT_EQ(b.size(), cab + total * lr + 1) << paso;
  EXPECT_EQ(b.back(), '\x1A') << paso;
  fs::path tmp = archivo;
  tmp += ".tmp";
  EXPECT_FALSE(fs::exists(tmp)) << paso;
  EXPECT_FALSE(diario::vigente(archivo)) << paso;
}

std::vector<std::string> registro(int i, const char* texto) {
  return {texto::ceros(i % 1000, 6), std::string(texto) + " " + std::to_string(i)};
}

// A table of `n` records made by the engine; its bytes.
std::string tabla_chica(const fs::path& archivo, int n) {
  {
    auto t = Tabla::crear(archivo, disposicion());
    for (int i = 1; i <= n; ++i) t->agregar(registro(i, "uno"));
  }
  return leer_archivo(archivo);
}

struct Caso {
  const char* nombre;
  std::function<void(Tabla&)> cambio;
};

// Every kind of change, on a table of 3000 records (every tenth deleted).
std::vector<Caso> casos() {
  static const std::vector<std::vector<std::string>> pieza = {registro(7, "nuevo"), registro(8, "nuevo")};
  return {
      {"reemplazar",
       [](Tabla& t) {
         t.reemplazar(1234, {{0, "999999"}, {1, "cambiado"}});
       }},
      {"marcar_borrado", [](Tabla& t) { t.marcar_borrado(2000); }},
      {"sustituir",
       [](Tabla& t) {
         t.sustituir({17, 18}, pieza);
       }},
      {"sustituir depurando", [](Tabla& t) { t.sustituir({17}, pieza, true); }},
      {"depurar", [](Tabla& t) { t.depurar(); }},
      {"vaciar", [](Tabla& t) { t.vaciar(); }},
      {"agregar", [](Tabla& t) { t.agregar(registro(5, "uno mas")); }},
      {"lote de altas",
       [](Tabla& t) {
         Tabla::Lote lote(t);
         for (int i = 0; i < 20000; ++i) lote.agregar(registro(i, "lote"));
         lote.confirmar();
       }},
  };
}

// The table of 3000 records that every trial starts from.
struct Modelo {
  CarpetaTemporal& tmp;
  fs::path archivo;
  std::string bytes, etiquetas;
  std::vector<std::string> antes;
  explicit Modelo(CarpetaTemporal& c) : tmp(c), archivo(c / "t.dbf") {
    const fs::path modelo = tmp / "modelo.dbf";
    {
      auto t = Tabla::crear(modelo, disposicion());
      Tabla::Lote lote(*t);
      for (int i = 1; i <= 3000; ++i) lote.agregar(registro(i, "original"));
      lote.confirmar();
      std::vector<uint32_t> borrar;
      for (uint32_t r = 5; r <= 3000; r += 10) borrar.push_back(r);
      t->sustituir(borrar, {});
    }
    bytes = leer_archivo(modelo);
    etiquetas = leer_archivo(tmp / "modelo.tags");
    auto t = Tabla::abrir(modelo);
    antes = foto(*t);
  }
  void reponer() const {
    prueba::escribir_archivo(archivo, bytes);
    prueba::escribir_archivo(tmp / "t.tags", etiquetas);
  }
  // The state after the change, from one run left alone.
  std::vector<std::string> despues(const Caso& c) const {
    reponer();
    auto t = Tabla::abrir(archivo);
    c.cambio(*t);
    return foto(*t);
  }
};

// Runs `probar` for every kind of change, on the model table, with the
// change's state after; flushes are simulated (only their order matters).
void en_cada_caso(const std::function<void(const Modelo&, const Caso&, const std::vector<std::string>&)>& probar) {
  CarpetaTemporal tmp;
  const Modelo m(tmp);
  const prueba::VolcadosSimulados sin_volcados(0);
  for (const Caso& c : casos()) {
    probar(m, c, m.despues(c));
    if (::testing::Test::HasFatalFailure()) return;
  }
}

}  // namespace

// Each change on a disk that fills up after every possible number of writes:
// the change fails with "no space" and leaves the table as it was, in the
// open table and in the file, or it succeeds whole.
TEST(TablaCaidas, DiscoLlenoEnCadaPasoDejaAntesODespues) {
  en_cada_caso([&](const Modelo& m, const Caso& c, const std::vector<std::string>& despues) {
    bool hecho = false;
    for (long n = 0; n < 100 && !hecho; ++n) {
      const std::string paso = std::string(c.nombre) + " con " + std::to_string(n) + " escrituras";
      m.reponer();
      auto t = Tabla::abrir(m.archivo);
      plataforma::simular_disco_lleno(n);
      try {
        c.cambio(*t);
        hecho = true;
      } catch (const ErrorTabla& e) {
        EXPECT_TRUE(e.sin_espacio()) << paso << ": " << e.what();
      }
      plataforma::simular_disco_lleno(-1);
      ASSERT_TRUE(foto(*t) == (hecho ? despues : m.antes)) << paso << (hecho ? " (hecho)" : " (fallido)");
      if (!hecho) t->agregar(registro(1, "tras la falla"));  // the table still works
      t.reset();
      t = Tabla::abrir(m.archivo);
      std::vector<std::string> esperado = hecho ? despues : m.antes;
      if (!hecho) esperado.push_back(foto(*t).back());
      ASSERT_EQ(foto(*t), esperado) << paso;
      const uint32_t total = t->total();
      t.reset();
      bien_formada(m.archivo, total, paso);
      if (HasFatalFailure()) return;
    }
    EXPECT_TRUE(hecho) << c.nombre;
  });
}

// Each change with the power cut after every possible number of file
// operations, and a few draws of which writes not yet flushed reach the disk
// all the same: the table opened again holds the state before or after.
TEST(TablaCaidas, CorteDeLuzEnCadaPasoDejaAntesODespues) {
#ifdef _WIN32
  GTEST_SKIP() << "solo el lado POSIX de la plataforma simula un corte de luz";
#endif
  en_cada_caso([&](const Modelo& m, const Caso& c, const std::vector<std::string>& despues) {
    bool hecho = false;
    int vistos_antes = 0, vistos_despues = 0;
    for (long n = 0; n < 400 && !hecho; ++n) {
      for (unsigned semilla = 1; semilla <= 3 && !hecho; ++semilla) {
        const std::string paso = std::string(c.nombre) + ", corte en la operacion " + std::to_string(n) +
                                 ", semilla " + std::to_string(semilla);
        m.reponer();
        {
          auto t = Tabla::abrir(m.archivo);
          plataforma::simular_corte_de_luz(n, semilla);
          try {
            c.cambio(*t);
          } catch (const std::exception&) {
          }
          hecho = !plataforma::hubo_corte_de_luz();
          plataforma::simular_corte_de_luz(-1);
        }
        auto t = Tabla::abrir(m.archivo);
        const std::vector<std::string> visto = foto(*t);
        if (hecho) {
          ASSERT_TRUE(visto == despues) << paso;
        } else {
          ASSERT_TRUE(visto == m.antes || visto == despues) << paso << ": " << visto.size() << " registros";
        }
        (visto == m.antes ? vistos_antes : vistos_despues)++;
        const uint32_t total = t->total();
        t.reset();
        bien_formada(m.archivo, total, paso);
        if (HasFatalFailure()) return;
      }
    }
    EXPECT_TRUE(hecho) << c.nombre;
    std::printf("%s: %d antes, %d despues\n", c.nombre, vistos_antes, vistos_despues);
  });
}

// Each change, killed at random moments by SIGKILL in a child process: the
// table opened again holds the state before or the state after, never a mix,
// and is a well-formed file.
TEST(TablaCaidas, CadaCambioMatadoAlAzarQuedaAntesODespues) {
  if (prueba::es_hijo()) {
    // The child: the change numbered in the argument, on the table named after it.
    const std::string arg = prueba::argumento_hijo();
    const size_t k = arg.find('|');
    const prueba::VolcadosSimulados sin_volcados(400);
    auto t = Tabla::abrir(arg.substr(k + 1));
    prueba::avisar_listo();
    casos()[std::stoul(arg.substr(0, k))].cambio(*t);
    std::_Exit(0);
  }
  CarpetaTemporal tmp;
  const Modelo m(tmp);
  // What a killed process wrote stays in the system's cache: real flushes
  // would only let the disk's speed set the test's. Each takes a fixed
  // pause instead, so that the kills spread over the steps between them.
  const prueba::VolcadosSimulados sin_volcados(400);
  const fs::path& archivo = m.archivo;
  const std::vector<std::string>& antes = m.antes;
  auto reponer = [&] { m.reponer(); };

  std::mt19937 azar(20240601);
  const std::vector<Caso> todos = casos();
  for (size_t ic = 0; ic < todos.size(); ++ic) {
    const Caso& c = todos[ic];
    // The state after, and how long the change takes, from one run left alone.
    reponer();
    std::vector<std::string> despues;
    auto t0 = std::chrono::steady_clock::now();
    {
      auto t = Tabla::abrir(archivo);
      t0 = std::chrono::steady_clock::now();
      c.cambio(*t);
      despues = foto(*t);
    }
    const auto dura = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - t0);
    ASSERT_NE(despues, antes) << c.nombre;
    int vistos_antes = 0, vistos_despues = 0;
    for (int prueba = 0; prueba < 20; ++prueba) {
      reponer();
      prueba::matar_al_azar(std::to_string(ic) + "|" + archivo.string(), dura * 5 / 4 + std::chrono::microseconds(200),
                            azar);

      const std::string paso = std::string(c.nombre) + ", prueba " + std::to_string(prueba);
      auto t = Tabla::abrir(archivo);
      const std::vector<std::string> visto = foto(*t);
      ASSERT_TRUE(visto == antes || visto == despues) << paso << ": " << visto.size() << " registros";
      (visto == antes ? vistos_antes : vistos_despues)++;
      const uint32_t total = t->total();
      t.reset();
      bien_formada(archivo, total, paso);
      if (HasFatalFailure()) return;
    }
    std::printf("%s: %d antes, %d despues\n", c.nombre, vistos_antes, vistos_despues);
  }
}

// A journal left beside the table that fits it is played back at open (the
// change it covers undone) and invalidated; so is one of the format of
// earlier versions that proves what it cuts; an empty one (created, never
// written) leaves the table as it is.
TEST(TablaCaidas, DiarioQueQuedoAlAbrir) {
  CarpetaTemporal tmp;
  const fs::path archivo = tmp / "t.dbf";
  const std::string antes = tabla_chica(archivo, 5);
  const size_t cab = 32 + 2 * 32 + 264, lr = 47;
  // A change half done: record 2 marked and two records appended past the
  // end, the header's count already raised.
  std::string tocado = antes;
  tocado[cab + lr] = '*';
  tocado.pop_back();
  tocado += std::string(2 * lr, 'x') + "\x1A";
  tocado[4] = 7;
  const std::vector<diario::Bytes> viejos = {
      {cab + lr, std::string(1, antes[cab + lr])}, {1, antes.substr(1, 7)}, {cab + 5 * lr, "\x1A"}};
  const std::vector<diario::Bytes> nuevos = {
      {cab + lr, "*"}, {1, tocado.substr(1, 7)}, {cab + 5 * lr, tocado.substr(cab + 5 * lr, 1)}};
  const std::string diario_entero = diario::formar_cambio(diario::identidad_de(archivo, antes), antes.size(),
                                                          tocado.size(), viejos, nuevos);
  struct Caso {
    const char* que;
    std::string diario;
    std::string tabla;  // as the crash left it
  } casos[] = {
      {"entero", diario_entero, tocado},
      {"entero, la tabla sin tocar", diario_entero, antes},
      {"de una version anterior", diario::formar_antiguo(antes.size(), viejos), tocado},
      {"vacio", "", antes},
  };
  for (const auto& c : casos) {
    prueba::escribir_archivo(archivo, c.tabla);
    prueba::escribir_archivo(diario::ruta(archivo), c.diario);
    auto t = Tabla::abrir(archivo);
    EXPECT_EQ(t->total(), 5u) << c.que;
    EXPECT_FALSE(t->borrado(2)) << c.que;
    t.reset();
    EXPECT_EQ(leer_archivo(archivo), antes) << c.que;
    EXPECT_FALSE(diario::vigente(archivo)) << c.que;
    EXPECT_FALSE(fs::exists(diario::ruta_rechazado(archivo))) << c.que;
    // Played once: the next open finds nothing to do.
    EXPECT_EQ(Tabla::abrir(archivo)->total(), 5u) << c.que;
  }
  // A new table of the same name never inherits an old journal.
  prueba::escribir_archivo(diario::ruta(archivo), diario_entero);
  { auto t = Tabla::crear(archivo, disposicion()); }
  EXPECT_FALSE(fs::exists(diario::ruta(archivo)));
}

// What an interrupted append (proven by its intent) or rewrite leaves is
// cleaned at open, so that a reader that reads to the end of the file sees
// the header's count.
TEST(TablaCaidas, RestosDeUnaAltaODeUnaReescrituraSeQuitanAlAbrir) {
  CarpetaTemporal tmp;
  const fs::path archivo = tmp / "t.dbf";
  const std::string bien = tabla_chica(archivo, 3);
  struct Caso {
    const char* que;
    std::string archivo;
  } casos[] = {
      {"registros tras la cuenta", bien.substr(0, bien.size() - 1) + std::string(3 * 47, 'r') + "\x1A"},
      {"medio registro tras la cuenta", bien.substr(0, bien.size() - 1) + std::string(20, 'r')},
      {"sin marca de fin", bien.substr(0, bien.size() - 1)},
  };
  // Debian's python3-dbfread reads records up to the end mark or the end of the file.
  const bool hay_lector = std::system("/usr/bin/python3 -c 'import dbfread' >/dev/null 2>&1") == 0;
  // The intent the append wrote before its first record.
  const std::string intento = diario::formar_alta(diario::identidad_de(archivo, bien), bien.size(), 3);
  for (const auto& c : casos) {
    prueba::escribir_archivo(archivo, c.archivo);
    prueba::escribir_archivo(diario::ruta(archivo), intento);
    prueba::escribir_archivo(tmp / "t.dbf.tmp", "resto de una reescritura");
    auto t = Tabla::abrir(archivo);
    EXPECT_EQ(t->total(), 3u) << c.que;
    EXPECT_EQ(leer_archivo(archivo), bien) << c.que;
    EXPECT_FALSE(fs::exists(tmp / "t.dbf.tmp")) << c.que;
    if (!hay_lector) continue;
    const std::string cmd =
        "/usr/bin/python3 -c 'import sys, dbfread; t = dbfread.DBF(sys.argv[1]); "
        "print(sum(1 for _ in t) + len(t.deleted))' " +
        archivo.string();
    FILE* f = popen(cmd.c_str(), "r");
    ASSERT_NE(f, nullptr);
    char buf[64] = {};
    const size_t k = fread(buf, 1, sizeof buf - 1, f);
    ASSERT_EQ(pclose(f), 0);
    EXPECT_EQ(std::string(buf, k), "3\n") << c.que;
  }
  // A file of another flavour (version byte 0x03, no backlink area) is read
  // but never changed.
  const size_t cab = 32 + 2 * 32 + 1;
  std::string otra = bien.substr(0, cab) + bien.substr(cab + 263);
  otra[0] = 0x03;
  otra[8] = static_cast<char>(cab);
  otra[9] = 0;
  otra.pop_back();
  otra += std::string(47, 'r');  // and without its end mark
  prueba::escribir_archivo(archivo, otra);
  {
    auto t = Tabla::abrir(archivo);
    EXPECT_EQ(t->total(), 3u);
    EXPECT_EQ(t->valor(3, 1).substr(0, 5), "uno 3");
  }
  EXPECT_EQ(leer_archivo(archivo), otra);
}

// A batch of tens of megabytes, written from two threads into reserved room
// as the import writes it, is flushed while it is still being written. Cut
// by a power failure at any step, the table opened again holds the records
// before or every record of the batch; discarded, the file is byte for byte
// as it was, and the table takes its next record at once.
TEST(TablaCaidas, LoteGrandeVolcadoMientrasSeEscribe) {
#ifdef _WIN32
  GTEST_SKIP() << "solo el lado POSIX de la plataforma simula un corte de luz";
#endif
  constexpr uint32_t kPorBloque = 22000, kBloques = 48;  // records of 47 bytes: about 48 MB
  auto bloque = [](uint32_t b) {
    std::string s;
    for (uint32_t i = 0; i < kPorBloque; ++i) {
      // Appended piece by piece: GCC 12 at -O3 warns falsely (-Wrestrict) on " " + string.
      s += ' ';
      s += texto::ceros(static_cast<int>(b), 6);
      s += texto::ajustar("lote " + std::to_string(i), 40);
    }
    return s;
  };
  // Fills a batch on `t`, confirmed or not; a failure (of either thread) goes on as an exception.
  auto llenar = [&](Tabla& t, bool confirmar) {
    Tabla::Lote lote(t);
    const uint32_t base = lote.reservar(kPorBloque * kBloques);
    std::exception_ptr falla[2];
    std::vector<std::thread> hilos;
    for (unsigned h = 0; h < 2; ++h)
      hilos.emplace_back([&, h] {
        try {
          for (uint32_t b = h; b < kBloques; b += 2) lote.escribir_reservados(base + b * kPorBloque, bloque(b));
        } catch (...) {
          falla[h] = std::current_exception();
        }
      });
    for (auto& x : hilos) x.join();
    for (auto& f : falla) {
      if (f) std::rethrow_exception(f);
    }
    if (confirmar) lote.confirmar();
  };
  CarpetaTemporal tmp;
  const fs::path archivo = tmp / "t.dbf";
  const std::string antes = tabla_chica(archivo, 5);
  const std::string etiquetas = leer_archivo(tmp / "t.tags");
  auto reponer = [&] {
    prueba::escribir_archivo(archivo, antes);
    prueba::escribir_archivo(tmp / "t.tags", etiquetas);
  };
  const prueba::VolcadosSimulados sin_volcados(0);
  // The file's bytes but the date of the last change (bytes 1 to 3).
  auto sin_fecha = [&] {
    std::string b = leer_archivo(archivo);
    if (b.size() > 4) b.replace(1, 3, "fff");
    return b;
  };

  // Discarded: the table as it was, also while the records are cut away.
  {
    auto t = Tabla::abrir(archivo);
    llenar(*t, false);
    EXPECT_EQ(t->total(), 5u);
    EXPECT_EQ(t->valor(5, 1).substr(0, 5), "uno 5");
  }
  EXPECT_EQ(leer_archivo(archivo), antes);
  {
    auto t = Tabla::abrir(archivo);
    llenar(*t, false);
    t->agregar(registro(6, "tras descartar"));
  }
  {
    auto t = Tabla::abrir(archivo);
    ASSERT_EQ(t->total(), 6u);
    EXPECT_EQ(t->valor(6, 1).substr(0, 16), "tras descartar 6");
  }
  bien_formada(archivo, 6, "descartado y uno agregado");

  // Confirmed: the bytes of a run left alone.
  reponer();
  const std::string antes_sin_fecha = sin_fecha();
  {
    auto t = Tabla::abrir(archivo);
    llenar(*t, true);
  }
  const std::string despues = sin_fecha();
  ASSERT_EQ(despues.size(), antes.size() + size_t{kPorBloque} * kBloques * 47);

  bool hecho = false;
  int vistos_antes = 0, vistos_despues = 0;
  for (long n = 0; n < 400 && !hecho; ++n) {
    const std::string paso = "corte en la operacion " + std::to_string(n);
    reponer();
    {
      auto t = Tabla::abrir(archivo);
      plataforma::simular_corte_de_luz(n, static_cast<unsigned>(n) + 1);
      try {
        llenar(*t, true);
      } catch (const std::exception&) {
      }
      hecho = !plataforma::hubo_corte_de_luz();
      plataforma::simular_corte_de_luz(-1);
    }
    uint32_t total = 0;
    {
      auto t = Tabla::abrir(archivo);
      total = t->total();
    }
    const std::string visto = sin_fecha();
    ASSERT_TRUE(visto == antes_sin_fecha || visto == despues) << paso << ": " << total << " registros";
    (visto == antes_sin_fecha ? vistos_antes : vistos_despues)++;
    if (hecho) {
      EXPECT_EQ(visto, despues) << paso;
    }
    bien_formada(archivo, total, paso);
    if (HasFatalFailure()) return;
  }
  EXPECT_TRUE(hecho);
  EXPECT_GT(vistos_antes, 0);
  EXPECT_GT(vistos_despues, 0);
  std::printf("lote grande: %d antes, %d despues\n", vistos_antes, vistos_despues);
}

// A one-record change costs at most three flushes (journal, table, the
// journal's invalidation) and none of the folder once the journal's file is
// there: on Windows, where a folder cannot be flushed, the commit is durable
// all the same.
TEST(TablaCaidas, CambioDeUnRegistroEnTresVolcadosSinLaCarpeta) {
  CarpetaTemporal tmp;
  const fs::path archivo = tmp / "t.dbf";
  tabla_chica(archivo, 20);
  prueba::VolcadosSimulados rapidos(0);
  auto t = Tabla::abrir(archivo);
  t->marcar_borrado(1);  // the journal's file made once
  const std::vector<Caso> cambios = {
      {"marcar_borrado", [](Tabla& x) { x.marcar_borrado(7); }},
      {"reemplazar",
       [](Tabla& x) {
         x.reemplazar(8, {{1, "cambiado"}});
       }},
      {"sustituir uno por otro", [](Tabla& x) { x.sustituir({9}, {registro(9, "otro")}); }},
  };
  for (const auto& c : cambios) {
    const plataforma::Volcados antes = plataforma::volcados_pedidos();
    c.cambio(*t);
    const plataforma::Volcados despues = plataforma::volcados_pedidos();
    EXPECT_LE(despues.archivos - antes.archivos, 3) << c.nombre;
    EXPECT_EQ(despues.carpetas - antes.carpetas, 0) << c.nombre;
  }
  t.reset();
  t = Tabla::abrir(archivo);
  EXPECT_TRUE(t->borrado(7));
  EXPECT_EQ(t->valor(8, 1).substr(0, 8), "cambiado");
  EXPECT_TRUE(t->borrado(9));
  EXPECT_EQ(t->total(), 21u);
}
