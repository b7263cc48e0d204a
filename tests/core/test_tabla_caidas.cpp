// The table killed in the middle of its changes, and what it finds when it
// is opened again.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <thread>

#include "apoyo/carpeta_temporal.h"
#include "core/comun/texto.h"
#include "core/tabla/diario.h"
#include "core/tabla/tabla.h"
#include "platform/plataforma.h"

using namespace quelvara;
using namespace quelvara::tabla;
using prueba::CarpetaTemporal;
namespace fs = std::filesystem;

namespace {

std::string leer_bytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void escribir_bytes(const fs::path& p, const std::string& b) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out << b;
}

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
  const std::string b = leer_bytes(archivo);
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
  EXPECT_FALSE(fs::exists(diario::ruta(archivo))) << paso;
}

std::vector<std::string> registro(int i, const char* texto) {
  return {texto::ceros(i % 1000, 6), std::string(texto) + " " + std::to_string(i)};
}

struct Caso {
  const char* nombre;
  std::function<void(Tabla&)> cambio;
};

// Every kind of change, on a table of 3000 records (every tenth deleted).
std::vector<Caso> casos() {
  static const std::vector<std::vector<std::string>> pieza = {registro(7, "nuevo"), registro(8, "nuevo")};
  return {
      {"reemplazar", [](Tabla& t) { t.reemplazar(1234, {{0, "999999"}, {1, "cambiado"}}); }},
      {"marcar_borrado", [](Tabla& t) { t.marcar_borrado(2000); }},
      {"sustituir", [](Tabla& t) { t.sustituir({17, 18}, pieza); }},
      {"sustituir depurando", [](Tabla& t) { t.sustituir({17}, pieza, true); }},
      {"depurar", [](Tabla& t) { t.depurar(); }},
      {"vaciar", [](Tabla& t) { t.vaciar(); }},
      {"agregar", [](Tabla& t) { t.agregar(registro(5, "uno mas")); }},
      {"lote de altas", [](Tabla& t) {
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
    bytes = leer_bytes(modelo);
    etiquetas = leer_bytes(tmp / "modelo.tags");
    auto t = Tabla::abrir(modelo);
    antes = foto(*t);
  }
  void reponer() const {
    escribir_bytes(archivo, bytes);
    escribir_bytes(tmp / "t.tags", etiquetas);
  }
};

}  // namespace

// Each change on a disk that fills up after every possible number of writes:
// the change fails with "no space" and leaves the table as it was, in the
// open table and in the file, or it succeeds whole.
TEST(TablaCaidas, DiscoLlenoEnCadaPasoDejaAntesODespues) {
  CarpetaTemporal tmp;
  const Modelo m(tmp);
  plataforma::omitir_volcados(true);
  struct Volcados {
    ~Volcados() { plataforma::omitir_volcados(false); }
  } volcados;
  for (const Caso& c : casos()) {
    m.reponer();
    std::vector<std::string> despues;
    {
      auto t = Tabla::abrir(m.archivo);
      c.cambio(*t);
      despues = foto(*t);
    }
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
  }
}

// Each change, killed at random moments by SIGKILL in a child process: the
// table opened again holds the state before or the state after, never a mix,
// and is a well-formed file.
TEST(TablaCaidas, CadaCambioMatadoAlAzarQuedaAntesODespues) {
  CarpetaTemporal tmp;
  const Modelo m(tmp);
  const fs::path& archivo = m.archivo;
  const std::vector<std::string>& antes = m.antes;
  auto reponer = [&] { m.reponer(); };

  std::mt19937 azar(20240601);
  for (const Caso& c : casos()) {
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
      int tubo[2];
      ASSERT_EQ(pipe(tubo), 0);
      pid_t pid = fork();
      ASSERT_GE(pid, 0);
      if (pid == 0) {
        close(tubo[0]);
        try {
          auto t = Tabla::abrir(archivo);
          if (write(tubo[1], "l", 1) != 1) _exit(3);
          c.cambio(*t);
        } catch (...) {
          _exit(2);
        }
        _exit(0);
      }
      close(tubo[1]);
      char listo = 0;
      ASSERT_EQ(read(tubo[0], &listo, 1), 1) << c.nombre;
      close(tubo[0]);
      std::this_thread::sleep_for(std::chrono::microseconds(azar() % (dura.count() * 5 / 4 + 200)));
      kill(pid, SIGKILL);
      int st = 0;
      waitpid(pid, &st, 0);
      ASSERT_TRUE(WIFSIGNALED(st) || (WIFEXITED(st) && WEXITSTATUS(st) == 0)) << c.nombre;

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

// A journal left beside the table: a whole one is played back at open (the
// change it covers undone), one cut short is from before the table was
// touched and is just removed.
TEST(TablaCaidas, DiarioQueQuedoAlAbrir) {
  CarpetaTemporal tmp;
  const fs::path archivo = tmp / "t.dbf";
  {
    auto t = Tabla::crear(archivo, disposicion());
    for (int i = 1; i <= 5; ++i) t->agregar(registro(i, "uno"));
  }
  const std::string antes = leer_bytes(archivo);
  const size_t cab = 32 + 2 * 32 + 264, lr = 47;
  // A change half done: record 2 marked and two records appended past the
  // end, the header's count already raised.
  std::string tocado = antes;
  tocado[cab + lr] = '*';
  tocado.pop_back();
  tocado += std::string(2 * lr, 'x') + "\x1A";
  tocado[4] = 7;
  const std::string diario_entero =
      diario::formar(antes.size(), {{cab + lr, std::string(1, antes[cab + lr])},
                                    {1, antes.substr(1, 7)},
                                    {cab + 5 * lr, "\x1A"}});
  struct Caso {
    const char* que;
    std::string diario;
    std::string tabla;     // as the crash left it
    std::string esperada;  // after the open
  } casos[] = {
      {"entero", diario_entero, tocado, antes},
      {"sin su suma", diario_entero.substr(0, diario_entero.size() - 8), antes, antes},
      {"cortado a la mitad", diario_entero.substr(0, diario_entero.size() / 2), antes, antes},
      {"vacio", "", antes, antes},
      {"con la suma errada", diario_entero.substr(0, diario_entero.size() - 1) + "?", antes, antes},
  };
  for (const auto& c : casos) {
    escribir_bytes(archivo, c.tabla);
    escribir_bytes(diario::ruta(archivo), c.diario);
    auto t = Tabla::abrir(archivo);
    EXPECT_EQ(t->total(), 5u) << c.que;
    EXPECT_FALSE(t->borrado(2)) << c.que;
    t.reset();
    EXPECT_EQ(leer_bytes(archivo), c.esperada) << c.que;
    EXPECT_FALSE(fs::exists(diario::ruta(archivo))) << c.que;
  }
  // A new table of the same name never inherits an old journal.
  escribir_bytes(diario::ruta(archivo), diario_entero);
  { auto t = Tabla::crear(archivo, disposicion()); }
  EXPECT_FALSE(fs::exists(diario::ruta(archivo)));
}

// What an interrupted append or rewrite leaves is cleaned at open, so that a
// reader that reads to the end of the file sees the header's count.
TEST(TablaCaidas, RestosDeUnaAltaODeUnaReescrituraSeQuitanAlAbrir) {
  CarpetaTemporal tmp;
  const fs::path archivo = tmp / "t.dbf";
  {
    auto t = Tabla::crear(archivo, disposicion());
    for (int i = 1; i <= 3; ++i) t->agregar(registro(i, "uno"));
  }
  const std::string bien = leer_bytes(archivo);
  struct Caso {
    const char* que;
    std::string archivo;
  } casos[] = {
      {"registros tras la cuenta", bien.substr(0, bien.size() - 1) + std::string(3 * 47, 'r') + "\x1A"},
      {"medio registro tras la cuenta", bien.substr(0, bien.size() - 1) + std::string(20, 'r')},
      {"sin marca de fin", bien.substr(0, bien.size() - 1)},
  };
  for (const auto& c : casos) {
    escribir_bytes(archivo, c.archivo);
    escribir_bytes(tmp / "t.dbf.tmp", "resto de una reescritura");
    auto t = Tabla::abrir(archivo);
    EXPECT_EQ(t->total(), 3u) << c.que;
    EXPECT_EQ(leer_bytes(archivo), bien) << c.que;
    EXPECT_FALSE(fs::exists(tmp / "t.dbf.tmp")) << c.que;
  }
}
