// Damaged files in the data folder, through Tabla::abrir and the start-up
// check: nothing is cut or played on a guess, the table's bytes stay as they
// were found, a journal that does not fit is set aside, and the message says
// what is wrong. Nothing hangs (a FIFO is never opened).
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <map>
#include <sstream>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include "apoyo/carpeta_temporal.h"
#include "apoyo/interaccion_guionada.h"
#include "apoyo/registros.h"
#include "core/app/pramel.h"
#include "core/comun/texto.h"
#include "core/tabla/diario.h"
#include "core/tabla/tabla.h"

using namespace quelvara;
using namespace quelvara::tabla;
using prueba::leer_archivo;
namespace fs = std::filesystem;

namespace {

constexpr uint32_t kRegistros = 40;

// An installation whose f3055 holds 40 records and f2929 10, closed.
struct Datos {
  prueba::CarpetaTemporal dir;
  prueba::InteraccionGuionada ui;
  fs::path carpeta = dir / "datos";
  fs::path f3055 = carpeta / "f3055.dbf", f2929 = carpeta / "f2929.dbf";
  Datos() {
    fs::create_directories(carpeta);
    pramel app(dir.ruta(), ui);
    if (!app.controlar_archivos()) throw std::runtime_error("controlar_archivos");
    auto llenar = [](Tabla& t, const char* formula, uint32_t n) {
      Tabla::Lote lote(t);
      for (uint32_t i = 1; i <= n; ++i) lote.agregar({formula, texto::ceros(i, 6)});
      lote.confirmar();
    };
    llenar(*app.f3055, "3055", kRegistros);
    llenar(*app.f2929, "2929", 10);
  }
  // The record length and header length of f3055 as found.
  size_t cabecera() const {
    const std::string b = leer_archivo(f3055);
    return static_cast<unsigned char>(b[8]) | (static_cast<unsigned char>(b[9]) << 8);
  }
  size_t largo() const {
    const std::string b = leer_archivo(f3055);
    return static_cast<unsigned char>(b[10]) | (static_cast<unsigned char>(b[11]) << 8);
  }
};

void poner_cuenta(std::string& b, uint32_t n) {
  for (int i = 0; i < 4; ++i) b[4 + i] = static_cast<char>((n >> (8 * i)) & 0xFF);
}

// A change of record 5's first byte of data (as modifying it would), journaled
// against the table's bytes `tabla`.
std::string diario_de(const fs::path& archivo, const std::string& tabla, size_t posicion, uint64_t tamanio) {
  return diario::formar_cambio(diario::identidad_de(archivo, tabla), tamanio, tamanio,
                               {{posicion, tabla.substr(posicion, 1)}}, {{posicion, "Z"}});
}

struct Caso {
  const char* que;
  std::function<void(Datos&)> danar;  // what the crash, the disk or a hand left
  const char* mensaje;                // part of what the user is told (UTF-8)
  bool diario_aparte;                 // the journal found is set aside
  bool solo_arranque = false;         // a file the table itself does not read
};

std::vector<Caso> casos() {
  std::vector<Caso> c = {
      {"cuenta menor",
       [](Datos& d) {
         std::string b = leer_archivo(d.f3055);
         poner_cuenta(b, kRegistros / 2);
         prueba::escribir_archivo(d.f3055, b);
       },
       "su largo no es el que dice su cabecera", false},
      {"cuenta cero",
       [](Datos& d) {
         std::string b = leer_archivo(d.f3055);
         poner_cuenta(b, 0);
         prueba::escribir_archivo(d.f3055, b);
       },
       "su largo no es el que dice su cabecera", false},
      {"cuenta menor con la intencion de otra alta",
       [](Datos& d) {
         // An intent of an append from 10 records: it proves nothing of 20.
         std::string b = leer_archivo(d.f3055);
         diario::escribir(d.f3055, diario::formar_alta(diario::identidad_de(d.f3055, b),
                                                       d.cabecera() + 10 * d.largo() + 1, 10));
         poner_cuenta(b, kRegistros / 2);
         prueba::escribir_archivo(d.f3055, b);
       },
       "su largo no es el que dice su cabecera", false},
      {"diario de otra tabla",
       [](Datos& d) {
         const std::string otra = leer_archivo(d.f2929);
         prueba::escribir_archivo(diario::ruta(d.f3055), diario_de(d.f2929, otra, 400, otra.size()));
       },
       "es de otra tabla", true},
      {"diario de otra tabla, de una version anterior",
       [](Datos& d) {
         const std::string otra = leer_archivo(d.f2929);
         prueba::escribir_archivo(diario::ruta(d.f3055),
                                  diario::formar_antiguo(otra.size(), {{400, otra.substr(400, 1)}}));
       },
       "no corresponde a la tabla", true},
      {"diario viejo, de cuando la tabla tenia 20 registros",
       [](Datos& d) {
         const std::string b = leer_archivo(d.f3055);
         const size_t tam = d.cabecera() + 20 * d.largo() + 1;
         prueba::escribir_archivo(diario::ruta(d.f3055), diario_de(d.f3055, b, d.cabecera() + 5 * d.largo(), tam));
       },
       "no corresponde a la tabla", true},
      {"diario viejo, de un cambio del registro 6 ya superado",
       [](Datos& d) {
         // Its record held other bytes then, and the change wrote others again.
         std::string entonces = leer_archivo(d.f3055);
         const size_t p = d.cabecera() + 5 * d.largo() + 1;
         entonces[p] = 'Q';
         prueba::escribir_archivo(diario::ruta(d.f3055), diario_de(d.f3055, entonces, p, entonces.size()));
       },
       "no corresponde a la tabla", true},
      {"diario cortado, con la tabla a medio cambiar",
       [](Datos& d) {
         std::string b = leer_archivo(d.f3055);
         const size_t p = d.cabecera() + 5 * d.largo();
         const std::string j = diario_de(d.f3055, b, p, b.size());
         prueba::escribir_archivo(diario::ruta(d.f3055), j.substr(0, j.size() / 2));
         b[p] = 'Z';
         prueba::escribir_archivo(d.f3055, b);
       },
       "no se puede leer entero", true},
      {"diario con un tamano absurdo",
       [](Datos& d) {
         const std::string b = leer_archivo(d.f3055);
         prueba::escribir_archivo(diario::ruta(d.f3055),
                                  diario_de(d.f3055, b, d.cabecera() + 5 * d.largo(), (uint64_t{1} << 63) - 1));
       },
       "no corresponde a la tabla", true},
      {"tabla que es una carpeta",
       [](Datos& d) {
         fs::rename(d.f3055, d.carpeta / "aparte.dbf");
         fs::create_directory(d.f3055);
       },
       "no es un archivo común sino una carpeta", false},
      {"diario que es una carpeta",
       [](Datos& d) {
         fs::remove(diario::ruta(d.f3055));
         fs::create_directory(diario::ruta(d.f3055));
       },
       "f3055.jnl de la carpeta de datos no es un archivo común sino una carpeta", false},
  };
#ifndef _WIN32
  const std::vector<Caso> posix = {
      {"tabla que es una tuberia",
       [](Datos& d) {
         fs::rename(d.f3055, d.carpeta / "aparte.dbf");
         ASSERT_EQ(::mkfifo(d.f3055.c_str(), 0600), 0);
       },
       "no es un archivo común sino una tubería (FIFO)", false},
      {"diario que es una tuberia",
       [](Datos& d) {
         fs::remove(diario::ruta(d.f3055));
         ASSERT_EQ(::mkfifo(diario::ruta(d.f3055).c_str(), 0600), 0);
       },
       "f3055.jnl de la carpeta de datos no es un archivo común sino una tubería", false},
      {"etiquetas que son una tuberia",
       [](Datos& d) {
         fs::remove(d.carpeta / "f3055.tags");
         ASSERT_EQ(::mkfifo((d.carpeta / "f3055.tags").c_str(), 0600), 0);
       },
       "f3055.tags de la carpeta de datos no es un archivo común sino una tubería", false},
      {"vaciado pendiente que es una tuberia",
       [](Datos& d) { ASSERT_EQ(::mkfifo((d.carpeta / "vaciado.pendiente").c_str(), 0600), 0); },
       "vaciado.pendiente de la carpeta de datos no es un archivo común", false, true},
      {"diario que es un enlace",
       [](Datos& d) {
         prueba::escribir_archivo(d.dir / "victima", "no tocar");
         fs::remove(diario::ruta(d.f3055));
         fs::create_symlink(d.dir / "victima", diario::ruta(d.f3055));
       },
       "f3055.jnl de la carpeta de datos no es un archivo común sino un enlace", false},
      {"tabla que es un enlace",
       [](Datos& d) {
         fs::rename(d.f3055, d.carpeta / "aparte.dbf");
         fs::create_symlink(d.carpeta / "aparte.dbf", d.f3055);
       },
       "no es un archivo común sino un enlace", false},
  };
  c.insert(c.end(), posix.begin(), posix.end());
#endif
  return c;
}

// The bytes of every plain file of the folder (and of `victima`, a link's target).
std::map<std::string, std::string> foto(const Datos& d) {
  std::map<std::string, std::string> r;
  for (const auto& e : fs::directory_iterator(d.carpeta))
    if (e.is_regular_file() && !e.is_symlink() && e.path().extension() != ".lck")
      r[e.path().filename().string()] = leer_archivo(e.path());
  if (fs::exists(d.dir / "victima")) r["victima"] = leer_archivo(d.dir / "victima");
  return r;
}

// Whatever the open did, every file is as found, but for the journal set
// aside under its other name with the same bytes.
void sin_tocar(const Datos& d, std::map<std::string, std::string> antes, bool diario_aparte, const std::string& que) {
  if (diario_aparte) {
    ASSERT_TRUE(antes.count("f3055.jnl")) << que;
    antes["f3055.jnl.rechazado"] = antes["f3055.jnl"];
    antes.erase("f3055.jnl");
  }
  EXPECT_EQ(foto(d), antes) << que;
}

}  // namespace

TEST(TablaDaniada, NadaSeCortaNiSeJuegaSinPrueba) {
  for (const Caso& c : casos()) {
    if (c.solo_arranque) continue;
    Datos d;
    c.danar(d);
    if (::testing::Test::HasFatalFailure()) return;
    const auto antes = foto(d);
    try {
      Tabla::abrir(d.f3055);
      ADD_FAILURE() << c.que << ": abierta";
    } catch (const TablaDaniada& x) {
      const std::string m = texto::utf8(x.what());
      EXPECT_NE(m.find(c.mensaje), std::string::npos) << c.que << ": " << m;
      EXPECT_NE(m.find("f3055"), std::string::npos) << c.que << ": " << m;
    }
    sin_tocar(d, antes, c.diario_aparte, c.que);
    // Set aside, the journal is not forgotten: the table is still refused.
    if (c.diario_aparte) {
      EXPECT_THROW(Tabla::abrir(d.f3055), TablaDaniada) << c.que;
    }
  }
}

TEST(TablaDaniada, ElArranqueLaDaPorDaniadaYNoLaToca) {
  for (const Caso& c : casos()) {
    Datos d;
    c.danar(d);
    if (::testing::Test::HasFatalFailure()) return;
    const auto antes = foto(d);
    pramel app(d.dir.ruta(), d.ui);
    EXPECT_FALSE(app.controlar_archivos()) << c.que;
    const std::string m = texto::utf8(app.detalle_danio);
    EXPECT_NE(m.find(c.mensaje), std::string::npos) << c.que << ": " << m;
    sin_tocar(d, antes, c.diario_aparte, c.que);
  }
}

// An uncommitted append, proven by its intent, is the one thing cut at open:
// the table is as it was before the append.
TEST(TablaDaniada, AltaSinConfirmarProbadaSeCorta) {
  Datos d;
  const std::string antes = leer_archivo(d.f3055);
  {
    auto t = Tabla::abrir(d.f3055);
    Tabla::Lote lote(*t);
    for (int i = 0; i < 5; ++i) lote.agregar({"3055", "999999"});
    lote.reservar(3);  // announces the append; the records go past the end
    lote.escribir_reservados(5, std::string(3 * d.largo(), ' '));
    // Left as a crash would: the records past the end, the header as before.
    std::string b = leer_archivo(d.f3055);
    ASSERT_GT(b.size(), antes.size());
    std::string copia = b;
    lote.descartar();
    t.reset();
    prueba::escribir_archivo(d.f3055, copia);
  }
  {
    auto t = Tabla::abrir(d.f3055);
    EXPECT_EQ(t->total(), kRegistros);
  }
  EXPECT_EQ(leer_archivo(d.f3055), antes);
}
