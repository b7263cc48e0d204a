// The room a presentation needs, and the presentation lines: stored records
// stamped with entity, period and version, at full width with CR LF.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <array>
#include <memory>
#include <stdexcept>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "apoyo/entorno.h"
#include "apoyo/hijo.h"
#include "apoyo/matar_al_azar.h"
#include "apoyo/volcados_simulados.h"
#include "apoyo/carpeta_temporal.h"
#include "apoyo/interaccion_guionada.h"
#include "apoyo/registros.h"
#include "core/app/pramel.h"
#include "core/comun/texto.h"
#include "core/presentacion/escritura.h"
#include "core/presentacion/espacio.h"
#include "platform/plataforma.h"
#include "platform/proceso.h"
#include "platform/pruebas.h"

namespace quelvara {
namespace {

using datos::Formula;

TEST(EspacioPresentacion, EstimacionYCantidadRedondeada) {
  struct Caso {
    uint64_t a2929, b3055, c9999;
    uint64_t bytes;
    std::string cantidad;
  } casos[] = {
      {0, 1000, 0, 724000, "1 Megabytes."},  // 0.69 MB
      {10, 0, 0, 5580, "5 Kilobytes."},      // 5.45 KB
      {1, 1, 1, 2 * (279 + 362 + 307), "2 Kilobytes."},
      {0, 0, 0, 0, "0 Kilobytes."},
  };
  for (const auto& c : casos) {
    const uint64_t s = presentacion::espacio_necesario(c.a2929, c.b3055, c.c9999);
    EXPECT_EQ(s, c.bytes);
    EXPECT_EQ(presentacion::cantidad_necesaria(s), c.cantidad) << s;
  }
  // Halves go away from zero, in megabytes and in kilobytes.
  struct Borde {
    uint64_t bytes;
    std::string cantidad;
  } bordes[] = {
      {524288, "1 Megabytes."},  {524287, "512 Kilobytes."}, {1572864, "2 Megabytes."},
      {1572863, "1 Megabytes."}, {1536, "2 Kilobytes."},     {1535, "1 Kilobytes."},
      {511, "0 Kilobytes."},     {512, "1 Kilobytes."},      {10u * 1048576u, "10 Megabytes."},
  };
  for (const auto& b : bordes) EXPECT_EQ(presentacion::cantidad_necesaria(b.bytes), b.cantidad) << b.bytes;
}

TEST(EspacioPresentacion, Mensaje) {
  EXPECT_EQ(texto::utf8(presentacion::mensaje_sin_espacio("D:", 724000)),
            "No hay espacio suficiente en la unidad D: ,para generar la presentación.\n"
            "Necesita 1 Megabytes.\n"
            "Haga espacio en la unidad y vuelva a generar la presentación.");
}

// A stored record as the import leaves it: the batch fields and, where the
// form has one, the haircut amount.
std::vector<std::string> guardado(const prueba::Registro& r, const std::string& impafor) {
  std::vector<std::string> c = r.campos;
  if (!impafor.empty()) c.push_back(impafor);
  return c;
}

const std::string kInicio =
    "00123"
    "20260101"
    "20261231";
const std::string kVersion = "2.00      ";

class LineasPresentacion : public ::testing::Test {
 protected:
  prueba::CarpetaTemporal dir;
  presentacion::Sello sello{"00123", "20260101", "20261231", "2.00"};

  // The three files written with `form` as its form's table and the other
  // forms empty; the bytes of the form's file.
  std::string escribir_archivos(const tabla::Tabla& form, Formula formula, const std::filesystem::path& carpeta) {
    std::unique_ptr<tabla::Tabla> vacias[3];
    std::array<const tabla::Tabla*, 3> tablas{};
    for (size_t i = 0; i < 3; ++i) {
      const datos::Formulario& f = *datos::formularios()[i];
      vacias[i] = tabla::Tabla::en_memoria(f.esquema());
      tablas[i] = f.formula == formula ? &form : vacias[i].get();
    }
    std::filesystem::create_directories(carpeta);
    const auto rutas = presentacion::escribir_archivos(tablas, sello, carpeta);
    std::string bytes;
    for (size_t i = 0; i < 3; ++i) {
      const datos::Formulario& f = *datos::formularios()[i];
      EXPECT_EQ(rutas[i], carpeta / presentacion::nombre_archivo(f));
      if (f.formula == formula) bytes = prueba::leer_archivo(rutas[i]);
      else EXPECT_EQ(prueba::leer_archivo(rutas[i]), "") << rutas[i];
    }
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(carpeta), {}), 3);  // no temporary file left
    return bytes;
  }

  // The presentation table filled from the form table and exported as text
  // by the table engine: what the presentation file must hold.
  std::string por_la_tabla(const tabla::Tabla& form, Formula formula, size_t registros) {
    const datos::Formulario& f = datos::formulario(formula);
    auto pres = tabla::Tabla::crear(dir / (std::string(f.presentacion) + ".dbf"), f.esquema_present());
    EXPECT_EQ(presentacion::llenar_presentacion(form, sello, *pres), registros);
    pres->copiar_a_texto(dir / "por_la_tabla.txt");
    return prueba::leer_archivo(dir / "por_la_tabla.txt");
  }

  // The file of the form from `registros` (the second one deleted), checked
  // against the presentation table's text and the lines formed in memory.
  std::string escribir(Formula formula, const std::vector<std::vector<std::string>>& registros) {
    const datos::Formulario& f = datos::formulario(formula);
    auto form = tabla::Tabla::en_memoria(f.esquema());
    for (const auto& r : registros) form->agregar(r);
    form->marcar_borrado(2);
    form->fijar_orden(f.etiqueta_presentacion);  // the stored order counts, not the scan's
    const std::string bytes = escribir_archivos(*form, formula, dir / "salida");
    EXPECT_EQ(bytes, por_la_tabla(*form, formula, registros.size() - 1));
    // The same lines formed in memory, as a comparison takes them.
    EXPECT_EQ(presentacion::formar_lineas(*form, f, sello), bytes);
    return bytes;
  }
};

TEST_F(LineasPresentacion, Formula2929ConLosCamposDeFideicomisoEnBlanco) {
  auto a = prueba::registro_2929(7).con(19, texto::latin1("obs ñandú"));
  auto b = prueba::registro_2929(5);
  auto c = prueba::registro_2929(3, 'T');
  std::string bytes = escribir(Formula::F2929,
                               {guardado(a, "00000000200"), guardado(b, "00000000200"), guardado(c, "00000000201")});
  const std::string esperado = kInicio + a.linea() + std::string(12, ' ') + "00000000200" + kVersion + "\r\n" +
                               kInicio + c.linea() + std::string(12, ' ') + "00000000201" + kVersion + "\r\n";
  EXPECT_EQ(bytes, esperado);
  for (size_t p = 0; p < bytes.size(); p += 280) {
    std::string linea = bytes.substr(p, 278);
    EXPECT_EQ(linea.substr(245, 12), std::string(12, ' '));  // columns 246 to 257
    EXPECT_EQ(bytes.substr(p + 278, 2), "\r\n");
  }
}

TEST_F(LineasPresentacion, Formula3055) {
  auto a = prueba::registro_3055(2).con(27, "20123456786").con(28, "A");
  auto b = prueba::registro_3055(1);
  auto c = prueba::registro_3055(1, 'P');
  std::string bytes = escribir(Formula::F3055,
                               {guardado(a, "00000000006"), guardado(b, "00000000006"), guardado(c, "00000000005")});
  EXPECT_EQ(bytes, kInicio + a.linea() + "00000000006" + kVersion + "\r\n" + kInicio + c.linea() + "00000000005" +
                       kVersion + "\r\n");
  EXPECT_EQ(bytes.size(), 2u * 363u);
}

// Enough records for the file to be formed in stretches on several threads:
// the same bytes as through the presentation table, with no deleted records,
// with scattered ones and with a whole stretch of them.
TEST_F(LineasPresentacion, MuchosRegistrosConYSinBorrados) {
  prueba::fijar_variable("QUELVARA_HILOS", "3");  // several stretches whatever the machine has
  const datos::Formulario& f = datos::formulario(Formula::F3055);
  auto form = tabla::Tabla::en_memoria(f.esquema());
  for (int i = 1; i <= 40000; ++i)
    form->agregar(guardado(prueba::registro_3055(i, i % 2 ? 'H' : 'P'), texto::ceros(i, 11)));
  for (int paso = 0; paso < 2; ++paso) {
    SCOPED_TRACE(paso == 0 ? "sin borrados" : "con borrados");
    if (paso == 1) {
      for (uint32_t r = 1; r <= form->total(); r += 7) form->marcar_borrado(r);
      for (uint32_t r = 12000; r <= 26000; ++r) form->marcar_borrado(r);
    }
    const std::string bytes = escribir_archivos(*form, Formula::F3055, dir / "salida");
    ASSERT_EQ(bytes.size(), form->cantidad() * 363u);
    EXPECT_TRUE(bytes == por_la_tabla(*form, Formula::F3055, form->cantidad()));
  }
  prueba::quitar_variable("QUELVARA_HILOS");
}

TEST_F(LineasPresentacion, Formula9999YUnaTablaVaciaDaUnArchivoVacio) {
  auto a = prueba::registro_9999(4, 1, std::string(250, 'x'));
  auto b = prueba::registro_9999(4, 2);
  auto c = prueba::registro_9999(1, 1, texto::latin1("casa en Córdoba"));
  std::string bytes = escribir(Formula::F9999, {guardado(a, ""), guardado(b, ""), guardado(c, "")});
  EXPECT_EQ(bytes, kInicio + a.linea() + kVersion + "\r\n" + kInicio + c.linea() + kVersion + "\r\n");
  EXPECT_EQ(bytes.size(), 2u * 308u);
}

// The writer overlapped with the caller's work: the tables handed over one
// at a time give the same files as the plain writer; a work that fails (the
// writing already under way, the 3055 file long enough to be formed in
// several blocks) or throws, or one that hands over too few tables, leaves
// the folder as it was: the old files, no new one, no temporary file.
TEST_F(LineasPresentacion, TrabajoSolapadoTodoONada) {
  prueba::fijar_variable("QUELVARA_HILOS", "2");
  const std::filesystem::path salida = dir / "salida";
  std::filesystem::create_directories(salida);
  auto vacia2929 = tabla::Tabla::en_memoria(datos::esquema_f2929());
  auto form = tabla::Tabla::en_memoria(datos::esquema_f3055());
  for (int i = 1; i <= 40000; ++i) form->agregar(guardado(prueba::registro_3055(i), texto::ceros(i, 11)));
  auto vacia9999 = tabla::Tabla::en_memoria(datos::esquema_f9999());
  const std::string esperado = escribir_archivos(*form, Formula::F3055, dir / "plano");
  ASSERT_EQ(esperado.size(), 40000u * 363u);

  struct Caso {
    const char* nombre;
    int entregadas;  // tables handed over
    int final;       // 0: returns true, 1: returns false, 2: throws
  } casos[] = {{"falla", 3, 1}, {"falla antes de entregar", 0, 1}, {"lanza", 2, 2}, {"entrega de menos", 2, 0}};
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    for (const char* n : {"p2929.txt", "p3055.txt", "p9999.txt"}) prueba::escribir_lote(salida / n, {"viejo"}, "");
    const std::array<const tabla::Tabla*, 3> tablas{vacia2929.get(), form.get(), vacia9999.get()};
    auto trabajo = [&](presentacion::Entrega& e) {
      for (int i = 0; i < c.entregadas; ++i) e.entregar(*tablas[static_cast<size_t>(i)]);
      if (c.final == 2) throw std::runtime_error("falla del trabajo");
      return c.final == 0;
    };
    if (c.final == 1) EXPECT_FALSE(presentacion::escribir_archivos(sello, salida, trabajo).has_value());
    else if (c.final == 2) EXPECT_THROW(presentacion::escribir_archivos(sello, salida, trabajo), std::runtime_error);
    else EXPECT_THROW(presentacion::escribir_archivos(sello, salida, trabajo), std::logic_error);
    std::vector<std::string> quedan;
    for (const auto& e : std::filesystem::directory_iterator(salida)) quedan.push_back(e.path().filename().string());
    std::sort(quedan.begin(), quedan.end());
    EXPECT_EQ(quedan, (std::vector<std::string>{"p2929.txt", "p3055.txt", "p9999.txt"}));
    for (const std::string& n : quedan) EXPECT_EQ(prueba::leer_archivo(salida / n), "viejo") << n;
  }

  // Handed over one at a time, with work in between: the plain writer's bytes.
  const auto rutas = presentacion::escribir_archivos(sello, salida, [&](presentacion::Entrega& e) {
    e.entregar(*vacia2929);
    e.entregar(*form);
    form->fijar_orden(datos::formulario(Formula::F3055).etiqueta_presentacion);
    EXPECT_EQ(form->recorrido().size(), 40000u);
    e.entregar(*vacia9999);
    return true;
  });
  ASSERT_TRUE(rutas.has_value());
  EXPECT_TRUE(prueba::leer_archivo((*rutas)[1]) == esperado);
  EXPECT_EQ(prueba::leer_archivo((*rutas)[0]), "");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(salida), {}), 3);
  prueba::quitar_variable("QUELVARA_HILOS");
}

// Lines formed ahead, from the stored records told in blocks from two
// threads in no order: kept when they are all of the table's records (a
// record told with other bytes shows it), the file formed anew from the
// table when one block is missing, one is told twice, a record of the table
// is deleted or the table has records before those told; a failed work
// leaves no file; a block told after its table was handed over is refused.
TEST_F(LineasPresentacion, LineasAdelantadas) {
  // About 18 MB of lines: past the bytes from which a file is flushed aside.
  constexpr uint32_t kRegistros = 50000;
  const std::filesystem::path salida = dir / "salida";
  std::filesystem::create_directories(salida);
  auto vacia2929 = tabla::Tabla::en_memoria(datos::esquema_f2929());
  auto vacia9999 = tabla::Tabla::en_memoria(datos::esquema_f9999());
  auto nueva = [&](int desde) {
    auto t = tabla::Tabla::en_memoria(datos::esquema_f3055());
    for (int i = desde; i <= static_cast<int>(kRegistros); ++i)
      t->agregar(guardado(prueba::registro_3055(i), texto::ceros(i, 11)));
    return t;
  };
  auto form = nueva(1);
  const std::string esperado = escribir_archivos(*form, Formula::F3055, dir / "plano");
  const size_t lr = static_cast<size_t>(datos::esquema_f3055().ancho_registro());
  const std::string_view todos(form->valor(1, 0).data() - 1, form->total() * lr);
  std::string otro(todos);
  otro[4321 * lr + 30] = 'Z';  // record 4322, its name

  enum class Forma { Completo, Otro, Falta, Doble, Borrado, Previos, Falla, DiscoLleno };
  for (Forma forma : {Forma::Completo, Forma::Otro, Forma::Falta, Forma::Doble, Forma::Borrado, Forma::Previos,
                      Forma::Falla, Forma::DiscoLleno}) {
    SCOPED_TRACE(static_cast<int>(forma));
    std::unique_ptr<tabla::Tabla> t = forma == Forma::Previos ? nueva(1) : nullptr;
    if (forma == Forma::Previos) t->agregar(guardado(prueba::registro_3055(9), texto::ceros(9, 11)));
    tabla::Tabla& entregada = t ? *t : *form;
    if (forma == Forma::Borrado) form->marcar_borrado(77);
    const std::string_view registros = forma == Forma::Otro ? std::string_view(otro) : todos;
    auto trabajo = [&](presentacion::Entrega& e) {
      const auto al_guardar = e.anticipar(1);
      constexpr uint32_t kBloque = 7000;  // records a block
      std::vector<std::thread> hilos;
      for (uint32_t h = 0; h < 2; ++h)
        hilos.emplace_back([&, h] {
          for (uint32_t b = h; b * kBloque < kRegistros; b += 2) {
            if (forma == Forma::Falta && b == 3) continue;
            const uint32_t cuantos = std::min<uint32_t>(kBloque, kRegistros - b * kBloque);
            al_guardar(b * kBloque, registros.substr(b * kBloque * lr, cuantos * lr));
            if (forma == Forma::Doble && b == 4) al_guardar(b * kBloque, registros.substr(b * kBloque * lr, lr));
          }
        });
      for (auto& h : hilos) h.join();
      e.entregar(*vacia2929);
      e.entregar(entregada);
      EXPECT_THROW(al_guardar(0, registros.substr(0, lr)), std::logic_error);
      e.entregar(*vacia9999);
      return forma != Forma::Falla;
    };
    const std::string antes = prueba::leer_archivo(salida / "p3055.txt");
    if (forma == Forma::DiscoLleno) {
      // Room for a few blocks of lines: the failure is the writing's, and
      // the folder stays as it was.
      plataforma::simular_disco_lleno(3);
      EXPECT_THROW(presentacion::escribir_archivos(sello, salida, trabajo), std::system_error);
      plataforma::simular_disco_lleno(-1);
      EXPECT_EQ(std::distance(std::filesystem::directory_iterator(salida), {}), 3);
      EXPECT_TRUE(prueba::leer_archivo(salida / "p3055.txt") == antes);
      continue;
    }
    const auto rutas = presentacion::escribir_archivos(sello, salida, trabajo);
    if (forma == Forma::Falla) {
      // The files of the run before stay, and no temporary one is left.
      EXPECT_FALSE(rutas.has_value());
      EXPECT_EQ(std::distance(std::filesystem::directory_iterator(salida), {}), 3);
      EXPECT_TRUE(prueba::leer_archivo(salida / "p3055.txt") == antes);
      continue;
    }
    ASSERT_TRUE(rutas.has_value());
    const std::string escrito = prueba::leer_archivo((*rutas)[1]);
    if (forma == Forma::Otro) {
      ASSERT_EQ(escrito.size(), esperado.size());
      EXPECT_NE(escrito, esperado);
      EXPECT_EQ(escrito.substr(0, 4321 * 363), esperado.substr(0, 4321 * 363));
    } else if (forma == Forma::Borrado || forma == Forma::Previos) {
      EXPECT_TRUE(escrito == escribir_archivos(entregada, Formula::F3055, dir / "plano2"));
      EXPECT_EQ(escrito.size(), esperado.size() + (forma == Forma::Borrado ? -363 : 363));
      if (forma == Forma::Borrado) form->marcar_borrado(77, false);
    } else {
      EXPECT_TRUE(escrito == esperado);
    }
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(salida), {}), 3);
  }
}

// A failure while the files are written (here the third cannot be created)
// leaves the folder as it was: the old files, no new one, no temporary file.
TEST_F(LineasPresentacion, TodosONinguno) {
  const std::filesystem::path salida = dir / "salida";
  std::filesystem::create_directories(salida);
  for (const char* n : {"p2929.txt", "p3055.txt", "p9999.txt"}) prueba::escribir_lote(salida / n, {"viejo"}, "");
  std::filesystem::create_directory(salida / "p9999.txt.tmp");  // a folder where the third one goes
  const datos::Formulario& f = datos::formulario(Formula::F2929);
  auto form = tabla::Tabla::en_memoria(f.esquema());
  form->agregar(guardado(prueba::registro_2929(1), "00000000200"));
  auto vacia3055 = tabla::Tabla::en_memoria(datos::esquema_f3055());
  auto vacia9999 = tabla::Tabla::en_memoria(datos::esquema_f9999());
  EXPECT_THROW(presentacion::escribir_archivos({form.get(), vacia3055.get(), vacia9999.get()}, sello, salida),
               std::system_error);
  std::vector<std::string> quedan;
  for (const auto& e : std::filesystem::directory_iterator(salida)) quedan.push_back(e.path().filename().string());
  std::sort(quedan.begin(), quedan.end());
  EXPECT_EQ(quedan, (std::vector<std::string>{"p2929.txt", "p3055.txt", "p9999.txt"}));
  for (const std::string& n : quedan) EXPECT_EQ(prueba::leer_archivo(salida / n), "viejo") << n;

  // Written again with room: the three new ones.
  EXPECT_EQ(escribir_archivos(*form, Formula::F2929, salida).size(), 280u);

  // Old files marked read-only (copied from a CD, say) are replaced all the
  // same, and none is left aside.
  for (const char* n : {"p2929.txt", "p3055.txt", "p9999.txt"})
    std::filesystem::permissions(salida / n,
                                 std::filesystem::perms::owner_write | std::filesystem::perms::group_write |
                                     std::filesystem::perms::others_write,
                                 std::filesystem::perm_options::remove);
  EXPECT_EQ(escribir_archivos(*form, Formula::F2929, salida).size(), 280u);
}

namespace fs = std::filesystem;

// The folder's entries, sorted.
std::vector<std::string> entradas(const fs::path& carpeta) {
  std::vector<std::string> r;
  for (const auto& e : fs::directory_iterator(carpeta)) r.push_back(e.path().filename().string());
  std::sort(r.begin(), r.end());
  return r;
}

const std::vector<std::string> kTres = {"p2929.txt", "p3055.txt", "p9999.txt"};

void poner_viejos(const fs::path& carpeta) {
  fs::create_directories(carpeta);
  for (const std::string& n : kTres) prueba::escribir_lote(carpeta / n, {"viejo " + n});
}

// "old" when the folder holds exactly the three old files, "new" when exactly
// the three files of `nuevos`, otherwise what it holds.
std::string estado(const fs::path& carpeta, const std::vector<std::string>& nuevos) {
  const std::vector<std::string> hay = entradas(carpeta);
  bool viejos = hay == kTres, todos_nuevos = hay == kTres;
  for (size_t i = 0; i < hay.size() && i < 3; ++i) {
    const std::string b = prueba::leer_archivo(carpeta / hay[i]);
    viejos = viejos && b == "viejo " + kTres[i] + "\r\n";
    todos_nuevos = todos_nuevos && b == nuevos[i];
  }
  if (viejos) return "old";
  if (todos_nuevos) return "new";
  std::string r;
  for (const std::string& n : hay) r += n + "(" + std::to_string(fs::file_size(carpeta / n)) + ") ";
  return r;
}

// The writer killed at random moments, the swap of the files included (each
// flush is a pause, so that the swap lasts long enough to be hit): what the
// next run does first (completar_cambio) leaves the three old files or the
// three new ones, and nothing else.
TEST(CambioDeArchivos, MatadoAlAzarDejaLosTresViejosOLosTresNuevos) {
  auto escribir = [](const fs::path& carpeta) {
    auto f2929 = tabla::Tabla::en_memoria(datos::esquema_f2929());
    f2929->agregar(guardado(prueba::registro_2929(1), "00000000200"));
    auto f3055 = tabla::Tabla::en_memoria(datos::esquema_f3055());
    auto f9999 = tabla::Tabla::en_memoria(datos::esquema_f9999());
    const presentacion::Sello sello{"00123", "20260101", "20261231", "2.00"};
    presentacion::escribir_archivos({f2929.get(), f3055.get(), f9999.get()}, sello, carpeta);
  };
  const prueba::VolcadosSimulados volcados(300);
  if (prueba::es_hijo()) {
    const fs::path carpeta = prueba::argumento_hijo();
    prueba::avisar_listo();
    escribir(carpeta);
    std::_Exit(0);
  }
  prueba::CarpetaTemporal dir;
  const fs::path modelo = dir / "modelo", carpeta = dir / "salida";
  poner_viejos(modelo);
  const auto t0 = std::chrono::steady_clock::now();
  escribir(modelo);
  const auto dura = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - t0);
  std::vector<std::string> nuevos;
  for (const std::string& n : kTres) nuevos.push_back(prueba::leer_archivo(modelo / n));
  ASSERT_EQ(estado(modelo, nuevos), "new");

  std::mt19937 azar(26);
  int viejos = 0, con_cambio = 0;
  for (int k = 0; k < 60; ++k) {
    fs::remove_all(carpeta);
    poner_viejos(carpeta);
    // Mostly over the second half, where the swap is.
    prueba::matar_al_azar(carpeta.string(), dura * 5 / 4 + std::chrono::microseconds(500), azar, dura / 3);
    con_cambio += fs::exists(carpeta / presentacion::kCambioPendiente);
    presentacion::completar_cambio(carpeta);
    const std::string e = estado(carpeta, nuevos);
    ASSERT_TRUE(e == "old" || e == "new") << "corrida " << k << ": " << e;
    viejos += e == "old";
  }
  std::printf("matados: %d con los viejos, %d con el cambio a medias\n", viejos, con_cambio);

  // The same with quelvara-cli presentar itself, each kill followed by its
  // next run (over a batch it refuses, so that it writes nothing new).
  prueba::Registro r = prueba::registro_2929(1);
  for (auto& c : r.campos) c = texto::mayusculas(c);
  const fs::path bueno = dir / "l2929.txt", malo = dir / "malo.txt";
  prueba::escribir_lote(bueno, {r.linea()});
  prueba::escribir_lote(malo, {r.con(3, "X").linea()});
  auto pedido = [&](const fs::path& lote) {
    return std::vector<std::string>{"presentar", "--entidad", "123",         "--desde",  "20260101",      "--hasta",
                                    "20261231",  "--f2929",   lote.string(), "--salida", carpeta.string()};
  };
  auto correr = [&](const fs::path& lote) {
    return plataforma::Proceso::iniciar(QV_CLI, pedido(lote), dir / "cli.out", dir / "cli.err");
  };
  fs::remove_all(carpeta);
  poner_viejos(carpeta);
  const auto t1 = std::chrono::steady_clock::now();
  ASSERT_EQ(correr(bueno)->esperar(), 0) << prueba::leer_archivo(dir / "cli.err");
  const auto dura_cli = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - t1);
  std::vector<std::string> nuevos_cli;
  for (const std::string& n : kTres) nuevos_cli.push_back(prueba::leer_archivo(carpeta / n));
  for (int k = 0; k < 20; ++k) {
    fs::remove_all(carpeta);
    poner_viejos(carpeta);
    auto cli = correr(bueno);
    const auto tope = static_cast<unsigned long long>(dura_cli.count() * 5 / 4 + 1);
    std::this_thread::sleep_for(dura_cli / 3 + std::chrono::microseconds(azar() % tope));
    cli->matar();
    cli->esperar();
    EXPECT_NE(correr(malo)->esperar(), 0) << "corrida " << k;
    const std::string e = estado(carpeta, nuevos_cli);
    ASSERT_TRUE(e == "old" || e == "new") << "corrida " << k << " de quelvara-cli: " << e;
  }
}

// What a kill leaves, case by case, and what completar_cambio() makes of it;
// the application does it at its start for every folder of base/present.
TEST(CambioDeArchivos, CompletarLoQueQuedoAMedias) {
  const std::string intento(presentacion::kCambioPendiente);
  struct Caso {
    const char* que;
    std::vector<std::pair<std::string, std::string>> archivos;  // name, content ("" for "viejo NAME")
    bool con_intento;
    std::string queda;  // "old" or "new"
  } casos[] = {
      {"intento, ninguno movido",
       {{"p2929.txt.tmp", "N0"}, {"p3055.txt.tmp", "N1"}, {"p9999.txt.tmp", "N2"}},
       true,
       "new"},
      {"intento, uno puesto y uno apartado",
       {{"p3055.txt.tmp", "N1"}, {"p9999.txt.tmp", "N2"}, {"p2929.txt", "N0"}, {"p3055.txt.ant", ""}},
       true,
       "new"},
      {"sin intento: una escritura sin terminar", {{"p2929.txt.tmp", "N0"}, {"p3055.txt.tmp", "N"}}, false, "old"},
      {"sin intento: un apartado de otra versión", {{"p2929.txt.ant", ""}}, false, "old"},
  };
  for (const Caso& c : casos) {
    prueba::CarpetaTemporal dir;
    const fs::path carpeta = dir / "present" / "20260102";
    poner_viejos(carpeta);
    for (const auto& [n, b] : c.archivos) {
      const std::string base = n.substr(0, 9);
      if (n.size() > 9 && n.substr(9) == ".ant") fs::rename(carpeta / base, carpeta / n);
      else plataforma::escribir_archivo(carpeta / n, b);
    }
    if (c.con_intento) plataforma::escribir_archivo(carpeta / intento, "p2929.txt\np3055.txt\np9999.txt\n");
    // The application's start.
    prueba::InteraccionGuionada ui;
    fs::create_directories(dir / "datos");
    pramel oapp(dir.ruta(), ui);
    ASSERT_TRUE(oapp.controlar_archivos()) << c.que;
    EXPECT_EQ(estado(carpeta, {"N0", "N1", "N2"}), c.queda) << c.que;
  }

  // Links planted under a temporary name and in a file's place: the writer
  // writes through neither, and leaves plain files.
  {
    prueba::CarpetaTemporal d;
    plataforma::escribir_archivo(d / "victima", "v");
    std::error_code e;
    fs::create_symlink(d / "victima", d / "p3055.txt.tmp", e);
    if (!e) {
      fs::create_symlink(d / "victima", d / "p9999.txt");
      auto f2929 = tabla::Tabla::en_memoria(datos::esquema_f2929());
      auto f3055 = tabla::Tabla::en_memoria(datos::esquema_f3055());
      auto f9999 = tabla::Tabla::en_memoria(datos::esquema_f9999());
      presentacion::escribir_archivos({f2929.get(), f3055.get(), f9999.get()},
                                      {"00123", "20260101", "20261231", "2.00"}, d.ruta());
      EXPECT_EQ(prueba::leer_archivo(d / "victima"), "v");
      for (const std::string& n : kTres) EXPECT_EQ(fs::symlink_status(d / n).type(), fs::file_type::regular) << n;
      EXPECT_EQ(entradas(d.ruta()), (std::vector<std::string>{"p2929.txt", "p3055.txt", "p9999.txt", "victima"}));
    }
  }

  // A link planted under a temporary name, an intent beside it: the link is
  // removed, never put in a file's place.
  prueba::CarpetaTemporal dir;
  poner_viejos(dir.ruta());
  plataforma::escribir_archivo(dir / "victima", "v");
  std::error_code ec;
  fs::create_symlink(dir / "victima", dir / "p2929.txt.tmp", ec);
  if (ec) return;
  plataforma::escribir_archivo(dir / intento, "p2929.txt\np3055.txt\np9999.txt\n");
  presentacion::completar_cambio(dir.ruta());
  EXPECT_EQ(fs::symlink_status(dir / "p2929.txt").type(), fs::file_type::regular);
  EXPECT_EQ(entradas(dir.ruta()), (std::vector<std::string>{"p2929.txt", "p3055.txt", "p9999.txt", "victima"}));
}

}  // namespace
}  // namespace quelvara
