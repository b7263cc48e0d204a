#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <sstream>
#include <thread>
#include <vector>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include "apoyo/carpeta_temporal.h"
#include "apoyo/registros.h"
#include "core/datos/esquemas.h"
#include "core/tabla/tabla.h"
#include "platform/enlaces.h"
#include "platform/plataforma.h"
#include "platform/pruebas.h"
#include "platform/volcado.h"

#ifdef _WIN32
#include <windows.h>
#endif

using namespace quelvara;
using prueba::CarpetaTemporal;
using prueba::leer_archivo;

TEST(Plataforma, CerrojoExclusivoHastaSoltarlo) {
  CarpetaTemporal tmp;
  auto a = plataforma::Cerrojo::tomar(tmp / "t.lck");
  ASSERT_TRUE(a);
  EXPECT_FALSE(plataforma::Cerrojo::tomar(tmp / "t.lck"));
  EXPECT_TRUE(plataforma::Cerrojo::tomar(tmp / "otro.lck"));
  a.reset();
  EXPECT_TRUE(plataforma::Cerrojo::tomar(tmp / "t.lck"));
  EXPECT_THROW(plataforma::Cerrojo::tomar(tmp / "no" / "hay" / "t.lck"), std::system_error);
}

// Taken with patience, a lock freed meanwhile is had; one held throughout
// is not, once the patience is over.
TEST(Plataforma, CerrojoConPaciencia) {
  CarpetaTemporal tmp;
  auto a = plataforma::Cerrojo::tomar(tmp / "t.lck");
  ASSERT_TRUE(a);
  EXPECT_FALSE(plataforma::Cerrojo::tomar(tmp / "t.lck", std::chrono::milliseconds(250)));
  std::thread soltar([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    a.reset();
  });
  EXPECT_TRUE(plataforma::Cerrojo::tomar(tmp / "t.lck", std::chrono::seconds(60)));
  soltar.join();
}

// Files of the program's own folders go also when they are marked read-only
// (Windows refuses to remove those): a removal, a durable one, a folder
// removed with what it holds.
TEST(Plataforma, ArchivosDeSoloLecturaSeBorran) {
  namespace fs = std::filesystem;
  CarpetaTemporal tmp;
  const auto solo_lectura = [](const fs::path& p) {
    plataforma::escribir_archivo(p, "viejo");
    fs::permissions(p, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
  };
  solo_lectura(tmp / "a.txt");
  solo_lectura(tmp / "b.txt");
  fs::create_directories(tmp / "DISK1" / "sub");
  solo_lectura(tmp / "DISK1" / "sub" / "c.txt");
  EXPECT_TRUE(plataforma::borrar_archivo(tmp / "a.txt"));
  EXPECT_FALSE(plataforma::borrar_archivo(tmp / "a.txt"));
  plataforma::borrar_durable(tmp / "b.txt");
  plataforma::quitar_sin_seguir_enlaces(tmp / "DISK1");
  EXPECT_TRUE(fs::is_empty(tmp.ruta()));
}

TEST(Plataforma, EscrituraMapaYReemplazo) {
  CarpetaTemporal tmp;
  plataforma::escribir_archivo(tmp / "a.bin", std::string("hola\0mundo", 10));
  EXPECT_FALSE(std::filesystem::exists(tmp / "a.bin.tmp"));
  {
    plataforma::Mapa m(tmp / "a.bin");
    ASSERT_EQ(m.tamanio(), 10u);
    EXPECT_EQ(std::string(m.datos(), 10), std::string("hola\0mundo", 10));
  }
  {
    // Opened for update, writes go at the end; escribir_en at a position.
    plataforma::Escritura w(tmp / "a.bin", false);
    w.escribir("!!");
    w.escribir_en(0, "H");
    w.adelantar(0, 12);
    w.sincronizar();
    EXPECT_EQ(w.tamanio(), 12u);
    w.truncar(4);
    w.escribir("?");
    w.cerrar();
  }
  EXPECT_EQ(leer_archivo(tmp / "a.bin"), "Hola?");
  plataforma::Mapa vacio((plataforma::escribir_archivo(tmp / "v.bin", ""), tmp / "v.bin"));
  EXPECT_EQ(vacio.tamanio(), 0u);
  EXPECT_THROW(plataforma::Mapa(tmp / "no_existe"), std::system_error);

  plataforma::escribir_archivo(tmp / "nuevo.bin", "nuevo");
  plataforma::reemplazar(tmp / "nuevo.bin", tmp / "a.bin");
  EXPECT_EQ(leer_archivo(tmp / "a.bin"), "nuevo");
  EXPECT_FALSE(std::filesystem::exists(tmp / "nuevo.bin"));
}

// A mapping grown with its file, past the page it ended in, reads the old
// bytes and the new ones; where the system cannot grow one it is left whole.
TEST(Plataforma, MapaAmpliadoConSuArchivo) {
  CarpetaTemporal tmp;
  plataforma::escribir_archivo(tmp / "a.bin", "inicio");
  plataforma::Mapa m(tmp / "a.bin");
  (void)m.datos()[0];  // a page in use before the growth
  const std::string mas(3 * 4096 + 17, 'x');
  {
    plataforma::Escritura w(tmp / "a.bin", false);
    w.escribir(mas);
    w.cerrar();
  }
  if (m.ampliar(6 + mas.size())) {
    ASSERT_EQ(m.tamanio(), 6 + mas.size());
    EXPECT_EQ(std::string(m.datos(), m.tamanio()), "inicio" + mas);
  } else {
    EXPECT_EQ(std::string(m.datos(), m.tamanio()), "inicio");
  }
  EXPECT_FALSE(m.ampliar(3)) << "a mapping does not shrink";
  EXPECT_EQ(std::string(m.datos(), 6), "inicio");
}

// The atomic-file helper: the new content in place whole, or, on any
// failure (of the body, of a full disk), the old file as it was and no
// temporary file left.
TEST(Plataforma, ArchivoAtomicoEnteroONada) {
  CarpetaTemporal tmp;
  const auto destino = tmp / "a.txt";
  plataforma::escribir_archivo(destino, "viejo");
  struct Caso {
    const char* que;
    std::function<void(plataforma::Escritura&)> cuerpo;
    long escrituras;  // for simular_disco_lleno, -1 for a disk with room
  } casos[] = {
      {"el cuerpo falla",
       [](plataforma::Escritura& w) {
         w.escribir("nue");
         throw std::runtime_error("x");
       },
       -1},
      {"disco lleno en la segunda escritura",
       [](plataforma::Escritura& w) {
         w.escribir("nue");
         w.escribir("vo");
       },
       1},
  };
  for (const auto& c : casos) {
    bool antes = false;
    plataforma::simular_disco_lleno(c.escrituras);
    EXPECT_ANY_THROW(plataforma::escribir_atomico(destino, c.cuerpo, [&] { antes = true; })) << c.que;
    plataforma::simular_disco_lleno(-1);
    EXPECT_FALSE(antes) << c.que;
    EXPECT_EQ(leer_archivo(destino), "viejo") << c.que;
    EXPECT_FALSE(std::filesystem::exists(plataforma::temporal_de(destino))) << c.que;
  }
  bool antes = false, despues = false;
  plataforma::escribir_atomico(
      destino, [](plataforma::Escritura& w) { w.escribir("nuevo"); },
      [&] {
        antes = true;
        EXPECT_EQ(leer_archivo(destino), "viejo");  // the rename comes after
      },
      [&] { despues = antes; });
  EXPECT_TRUE(despues);
  EXPECT_EQ(leer_archivo(destino), "nuevo");
  EXPECT_FALSE(std::filesystem::exists(plataforma::temporal_de(destino)));

  plataforma::borrar_durable(destino);
  EXPECT_FALSE(std::filesystem::exists(destino));
  EXPECT_NO_THROW(plataforma::borrar_durable(destino));  // nothing to remove
}

// A link planted where a temporary file goes, or where the file itself
// goes, is never written through: the file the link points to stays as it
// was, and what takes the place is a plain file. The same for the tables,
// whose rewrites go through a temporary file of their own.
TEST(Plataforma, NingunaEscrituraAtraviesaUnEnlace) {
  namespace fs = std::filesystem;
  CarpetaTemporal tmp;
  plataforma::escribir_archivo(tmp / "victima", "intacta");
  std::error_code ec;
  fs::create_symlink(tmp / "victima", tmp / "a.txt.tmp", ec);
  if (ec) GTEST_SKIP() << "este sistema no deja crear enlaces simbólicos";
  fs::create_symlink(tmp / "victima", tmp / "b.txt");
  fs::create_symlink(tmp / "no_existe", tmp / "c.txt.tmp");  // a broken one
  for (const char* n : {"a.txt", "b.txt", "c.txt"}) {
    plataforma::escribir_archivo(tmp / n, "nuevo");
    EXPECT_EQ(fs::symlink_status(tmp / n).type(), fs::file_type::regular) << n;
    EXPECT_EQ(leer_archivo(tmp / n), "nuevo") << n;
  }
  EXPECT_FALSE(fs::exists(fs::symlink_status(tmp / "no_existe")));
  {
    // A stale plain file is replaced too, its old bytes gone.
    plataforma::escribir_archivo(tmp / "d.tmp", "viejo y largo");
    plataforma::Escritura w(tmp / "d.tmp", true);
    w.escribir("x");
  }
  EXPECT_EQ(leer_archivo(tmp / "d.tmp"), "x");

  auto t = tabla::Tabla::crear(tmp / "t.dbf", datos::esquema_f9999());
  t->agregar(std::vector<std::string>(t->estructura().campos.size(), "1"));
  t->marcar_borrado(1);
  fs::create_symlink(tmp / "victima", tmp / "t.dbf.tmp");
  t->depurar();  // rewrites the table through t.dbf.tmp
  EXPECT_EQ(t->total(), 0u);
  EXPECT_EQ(fs::symlink_status(tmp / "t.dbf").type(), fs::file_type::regular);
  // A change in place writes its journal beside the table first: a link
  // planted in the journal's place is refused, never written through.
  t->agregar(std::vector<std::string>(t->estructura().campos.size(), "1"));
  fs::remove(tmp / "t.jnl");
  fs::create_symlink(tmp / "victima", tmp / "t.jnl");
  EXPECT_ANY_THROW(t->marcar_borrado(1));
  EXPECT_FALSE(t->borrado(1));
  EXPECT_EQ(leer_archivo(tmp / "victima"), "intacta");
}

#ifndef _WIN32
// The tables, tags and journals of the data folder are their owner's alone;
// what the user takes elsewhere keeps what the user's umask allows.
TEST(Plataforma, PermisosDeLosArchivosCreados) {
  CarpetaTemporal tmp;
  const mode_t antes = ::umask(0);
  auto modo = [](const std::filesystem::path& p) {
    struct stat st {};
    EXPECT_EQ(::stat(p.c_str(), &st), 0) << p;
    return st.st_mode & 0777;
  };
  plataforma::escribir_archivo(tmp / "usuario.txt", "x");
  plataforma::escribir_archivo(tmp / "propio.bin", "x", plataforma::Permisos::del_propietario);
  auto t = tabla::Tabla::crear(tmp / "t.dbf", datos::esquema_f9999());
  t->agregar(std::vector<std::string>(t->estructura().campos.size(), "1"));
  t->marcar_borrado(1);
  t->depurar();
  ::umask(antes);
  EXPECT_EQ(modo(tmp / "usuario.txt"), 0666u);
  EXPECT_EQ(modo(tmp / "propio.bin"), 0600u);
  EXPECT_EQ(modo(tmp / "t.dbf"), 0600u);
  for (const auto& e : std::filesystem::directory_iterator(tmp.ruta()))
    if (e.path().filename().string().rfind("t.", 0) == 0) {
      EXPECT_EQ(modo(e.path()), 0600u) << e.path();
    }
}
#endif

TEST(Plataforma, EspacioLibreYRutaDelPrograma) {
  CarpetaTemporal tmp;
  // A path not yet created is measured on its nearest existing folder.
  EXPECT_GT(plataforma::espacio_libre(tmp / "present" / "20250101"), 0u);
  // A folder itself, with and without a separator at the end, and the root.
  EXPECT_GT(plataforma::espacio_libre(tmp.ruta()), 0u);
  EXPECT_GT(plataforma::espacio_libre(tmp.ruta() / ""), 0u);
  EXPECT_GT(plataforma::espacio_libre(tmp.ruta().root_path()), 0u);
  EXPECT_EQ(plataforma::ruta_programa().stem(), "test_tabla_plataforma");  // ".exe" on Windows
  EXPECT_TRUE(plataforma::es_sin_espacio(std::make_error_code(std::errc::no_space_on_device)));
  EXPECT_FALSE(plataforma::es_sin_espacio(std::make_error_code(std::errc::permission_denied)));
}

#ifdef _WIN32
// A rename over a file that another program holds for a moment (an
// antivirus, an indexer) waits for it; one held for good is told as a file in
// use, with the old one left as it was.
TEST(Plataforma, RenombreSobreUnArchivoAbiertoPorOtroPrograma) {
  CarpetaTemporal tmp;
  const auto destino = tmp / "f3055.dbf";
  plataforma::escribir_archivo(destino, "viejo");
  const auto ajeno = [&] {
    return CreateFileW(destino.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  };
  HANDLE h = ajeno();
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  plataforma::escribir_archivo(tmp / "nuevo", "nuevo");
  std::thread soltar([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    CloseHandle(h);
  });
  EXPECT_NO_THROW(plataforma::renombrar(tmp / "nuevo", destino));
  soltar.join();
  EXPECT_EQ(leer_archivo(destino), "nuevo");

  h = ajeno();
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  plataforma::escribir_archivo(tmp / "otro", "otro");
  try {
    plataforma::renombrar(tmp / "otro", destino);
    ADD_FAILURE() << "reemplazó un archivo que otro programa tiene abierto";
  } catch (const std::system_error& e) {
    EXPECT_EQ(e.code(), std::errc::text_file_busy) << e.what();
  }
  CloseHandle(h);
  EXPECT_EQ(leer_archivo(destino), "nuevo");
  EXPECT_EQ(leer_archivo(tmp / "otro"), "otro");
}

// Another program may open a table to read it, denying writes (a spreadsheet
// opening it read-only), while the program has it open between changes: no
// write handle is kept. A change while that reader holds it fails with a
// message that says so, and the table stays as it was; once the reader is
// gone the change goes through.
TEST(Plataforma, UnaTablaSeLeeDesdeOtroPrograma) {
  CarpetaTemporal tmp;
  const auto archivo = tmp / "t.dbf";
  auto t = tabla::Tabla::crear(archivo, tabla::Estructura{{{"a", tabla::Tipo::Caracter, 4}}, {}});
  {
    tabla::Tabla::Lote lote(*t);
    lote.agregar({"uno"});
    lote.agregar({"dos"});
    lote.confirmar();
  }
  const auto lector = [&] {
    return CreateFileW(archivo.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  };
  HANDLE h = lector();
  EXPECT_NE(h, INVALID_HANDLE_VALUE) << "tras un lote de altas";
  CloseHandle(h);
  t->reemplazar(1, {{0, "UNO"}});
  h = lector();
  ASSERT_NE(h, INVALID_HANDLE_VALUE) << "tras un cambio en el lugar";
  try {
    t->reemplazar(2, {{0, "DOS"}});
    ADD_FAILURE() << "escribió en una tabla que otro programa no deja escribir";
  } catch (const tabla::ErrorTabla& e) {
    EXPECT_NE(std::string(e.what()).find("en uso por otro programa"), std::string::npos) << e.what();
  }
  CloseHandle(h);
  EXPECT_EQ(t->valor(2, 0), "dos ");
  t->reemplazar(2, {{0, "DOS"}});
  EXPECT_EQ(t->valor(2, 0), "DOS ");
  t.reset();
  EXPECT_EQ(tabla::Tabla::abrir(archivo)->valor(2, 0), "DOS ");
}
#endif

// A file written in parts replaces the old one only when the whole body was
// written; given up half-way (an exception while writing), the old one stays
// whole.
TEST(Plataforma, EscrituraEnPartesTodaONada) {
  CarpetaTemporal tmp;
  const auto destino = tmp / "lista.csv";
  plataforma::escribir_archivo(destino, "antes");
  EXPECT_THROW(plataforma::escribir_atomico(destino,
                                            [](plataforma::Escritura& w) {
                                              w.escribir("mitad de ");
                                              throw std::runtime_error("falla al formar el resto");
                                            }),
               std::runtime_error);
  EXPECT_EQ(leer_archivo(destino), "antes");
  EXPECT_FALSE(std::filesystem::exists(tmp / "lista.csv.tmp"));
  plataforma::escribir_atomico(destino, [&](plataforma::Escritura& w) {
    w.escribir("uno ");
    w.escribir("dos");
    EXPECT_EQ(leer_archivo(destino), "antes");  // not before the whole body
  });
  EXPECT_EQ(leer_archivo(destino), "uno dos");
  EXPECT_FALSE(std::filesystem::exists(tmp / "lista.csv.tmp"));
  EXPECT_THROW(plataforma::escribir_atomico(tmp / "no" / "hay" / "x.csv", [](plataforma::Escritura&) {}),
               std::system_error);
}

// Writes handed to a thread of their own: blocks from three threads at
// scattered places, with room for only a few waiting at once, make the file
// byte for byte, whether each thread hands over strings of its own or fills
// the writer's reused buffers (one given back unwritten now and then); a
// failed write is told at the wait, and nothing is written after it.
TEST(Plataforma, EscrituraAparteEnteraYFallaAlEsperar) {
  CarpetaTemporal tmp;
  constexpr size_t kBloque = 4096, kBloques = 300;
  std::string esperado(kBloque * kBloques, ' ');
  for (size_t i = 0; i < esperado.size(); ++i) esperado[i] = static_cast<char>('a' + (i / kBloque * 7 + i) % 26);
  auto bloque = [&](size_t b) { return esperado.substr(b * kBloque, kBloque); };
  for (const bool reusados : {false, true}) {
    SCOPED_TRACE(reusados ? "búferes del escritor" : "cadenas propias");
    const auto archivo = tmp / (reusados ? "r.txt" : "a.txt");
    {
      plataforma::Escritura w(archivo, true);
      plataforma::VolcadoAparte v(64 * 1024);
      plataforma::EscrituraAparte e(w, v, 3 * kBloque);
      std::vector<std::thread> hilos;
      for (size_t h = 0; h < 3; ++h)
        hilos.emplace_back([&, h] {
          for (size_t k = h; k < kBloques; k += 3) {
            const size_t b = kBloques - 1 - k;
            if (!reusados) {
              e.encolar(b * kBloque, bloque(b));
              continue;
            }
            if (k % 10 == h) {
              std::string sin_escribir = e.bufer(kBloque);
              sin_escribir.assign(kBloque, '#');
              e.devolver(std::move(sin_escribir));
            }
            std::string x = e.bufer(kBloque);
            EXPECT_EQ(x, std::string(kBloque, ' '));
            std::memcpy(x.data(), esperado.data() + b * kBloque, kBloque);
            e.entregar(b * kBloque, std::move(x));
          }
        });
      for (auto& t : hilos) t.join();
      EXPECT_TRUE(e.esperar());
      v.parar();
      w.cerrar();
    }
    EXPECT_TRUE(leer_archivo(archivo) == esperado);
  }

  plataforma::Escritura w(tmp / "b.txt", true);
  plataforma::VolcadoAparte v(uint64_t{1} << 30);
  plataforma::EscrituraAparte e(w, v, uint64_t{1} << 20);
  plataforma::simular_disco_lleno(5);
  for (size_t b = 0; b < 20; ++b) e.encolar(b * kBloque, bloque(b));
  const bool escritos = e.esperar();
  e.encolar(100 * kBloque, "x");
  const bool despues = e.esperar();
  plataforma::simular_disco_lleno(-1);
  EXPECT_FALSE(escritos);
  EXPECT_FALSE(despues);
  EXPECT_EQ(w.tamanio(), 5 * kBloque);
  EXPECT_TRUE(leer_archivo(tmp / "b.txt") == esperado.substr(0, 5 * kBloque));
}

// Memory given back before it is freed: the whole pages inside the range
// go, the bytes around them stay, and the range can be written again. A
// large table buffer keeps its bytes when it grows (the old one is given
// back only after the copy) and goes without harm.
TEST(Plataforma, SoltarMemoriaDejaLoDemas) {
  std::vector<char> b(size_t{8} << 20);
  for (size_t i = 0; i < b.size(); ++i) b[i] = static_cast<char>('a' + i % 23);
  const size_t desde = (size_t{1} << 20) + 123, hasta = (size_t{5} << 20) + 77;
  plataforma::soltar_memoria(b.data() + desde, hasta - desde);
  for (size_t i = 0; i < b.size(); i += (i < desde - 5000 || i > hasta + 5000) ? 4096 : 1) {
    if (i < desde || i >= hasta) {
      ASSERT_EQ(b[i], static_cast<char>('a' + i % 23)) << i;
    }
  }
  std::fill(b.begin() + static_cast<std::ptrdiff_t>(desde), b.begin() + static_cast<std::ptrdiff_t>(hasta), 'z');
  EXPECT_EQ(std::count(b.begin(), b.end(), 'z'), static_cast<std::ptrdiff_t>(hasta - desde));

  auto t = tabla::Tabla::en_memoria(datos::esquema_f3055());
  constexpr uint32_t kRegistros = 200000;  // about 70 MB: past the size given back on several threads
  for (int vez = 0; vez < 2; ++vez) {
    tabla::Tabla::Lote lote(*t);
    lote.reservar(kRegistros);  // the second time the buffer grows: the records before keep their bytes
    lote.confirmar();
    if (vez == 0) t->marcar_borrado(1);
  }
  EXPECT_EQ(t->total(), 2 * kRegistros);
  EXPECT_TRUE(t->borrado(1));
  EXPECT_FALSE(t->borrado(2));
  const size_t ancho = static_cast<size_t>(t->estructura().campos[1].ancho);
  EXPECT_EQ(t->valor(2 * kRegistros, 1), std::string(ancho, ' '));
  t.reset();
}
