// The consultation screens driven offscreen over large stored tables, as the
// user meets them after a start: the form table opened from its file (orders
// not built yet), the menu's command, the first rows drawn, Ctrl+End and
// Ctrl+Home, a re-sort by each red header, the growth of the process's own
// memory (not counting the table file's pages) while the screen is open, and
// the grid of the records the presentation would reject ("Solo registros
// con observaciones" ticked).
//
//   consulta_pantallas generar FORMULA CARPETA [REGISTROS|ITEMS]   writes fFORMULA.dbf
//   consulta_pantallas medir FORMULA CARPETA      prints "name: value unit" lines
// Each measure runs in a process of its own, so that no memory freed by
// another step hides what the screen takes.
#include <QApplication>
#include <QElapsedTimer>
#include <QCheckBox>
#include <QHeaderView>
#include <QProgressBar>
#include <QTableView>
#include <QTest>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench/tabla_datos.h"
#include "core/app/pramel.h"
#include "core/app/sin_instalacion.h"
#include "core/comun/texto.h"
#include "core/datos/catalogos.h"
#include "core/datos/esquemas.h"
#include "platform/paralelo.h"
#include "ui/fcon2929.h"
#include "ui/fcon3055.h"
#include "ui/fcon9999.h"
#include "ui/varios.h"

namespace fs = std::filesystem;
using namespace quelvara;

namespace {

// A user who is never asked anything.
using sin_usuario = SinUsuario;

// Private memory of the process in use (heap and anonymous maps), in kB;
// the table file's pages are not counted.
long anonima_kb() {
  std::ifstream s("/proc/self/smaps_rollup");
  std::string l;
  while (std::getline(s, l))
    if (l.rfind("Anonymous:", 0) == 0) return std::atol(l.c_str() + 10);
  return 0;
}

double ms(QElapsedTimer& t) { return static_cast<double>(t.nsecsElapsed()) / 1e6; }

// Draws the screen as it is now (every visible cell asks the model).
void dibujar(QWidget* w) {
  QCoreApplication::processEvents();
  w->grab();
}

void generar_3055(const fs::path& archivo, long n) {
  auto t = tabla::Tabla::crear(archivo, datos::esquema_f3055());
  tabla::Tabla::Lote lote(*t);
  auto v = banco::valores_f3055();
  for (long i = 0; i < n; ++i) {
    banco::variar_f3055(v, i);
    banco::digitos(v[10].data(), i % 25 + 1, 2);  // 25: a code not in the catalogue
    lote.agregar(v);
  }
  lote.confirmar();
}

void generar_2929(const fs::path& archivo, long n) {
  auto t = tabla::Tabla::crear(archivo, datos::esquema_f2929());
  tabla::Tabla::Lote lote(*t);
  std::vector<std::string> v = {
      "2929", "000000",       "P",  "1",          "G",        "27000000000", "GOMEZ ANA MARIA", "AV. CORRIENTES",
      "1234", "BUENOS AIRES", "01", "C1425ABC",   "20310101", "00000000000", "01250",           "FIJA",
      "012",  "001",          "",   "00000000000"};
  for (long i = 0; i < n; ++i) {
    banco::digitos(v[1].data(), (i * 7919) % 1000000, 6);
    banco::digitos(v[5].data() + 2, (i * 104729) % 1000000000, 9);
    banco::digitos(v[12].data() + 2, 25 + i % 10, 2);
    banco::digitos(v[12].data() + 4, 1 + i % 12, 2);
    banco::digitos(v[13].data(), (i * 53) % 100000000, 11);
    v[2][0] = (i % 3) ? 'P' : 'D';
    v[4][0] = (i % 2) ? 'G' : 'T';
    lote.agregar(v);
  }
  lote.confirmar();
}

// `items` items of 1, 2, 3, 4, 5 and 5 pieces in turn (3.33 on average).
void generar_9999(const fs::path& archivo, long items) {
  static const int piezas[] = {1, 2, 3, 4, 5, 5};
  auto t = tabla::Tabla::crear(archivo, datos::esquema_f9999());
  tabla::Tabla::Lote lote(*t);
  std::vector<std::string> v = {
      "9999", "000000", "A", "P", "00000150000", "01", texto::ajustar("GALPON CON TECHO DE CHAPA Y TINGLADO", 250)};
  for (long i = 0; i < items; ++i) {
    banco::digitos(v[1].data(), i / 2 + 1, 6);  // two items per reference: both currencies
    v[3][0] = (i % 2) ? 'P' : 'D';
    for (int s = 1; s <= piezas[i % 6]; ++s) {
      banco::digitos(v[5].data(), s, 2);
      banco::digitos(v[6].data() + 40, i, 7);
      lote.agregar(v);
    }
  }
  lote.confirmar();
}

// Opens the screen through `abrir`, then moves and re-sorts as the user does.
template <class Pantalla>
void medir(const char* nombre, pramel& oapp, std::unique_ptr<tabla::Tabla>& tabla, const fs::path& archivo,
           const std::vector<QString>& rojos) {
  tabla = tabla::Tabla::abrir(archivo);  // as at start-up: orders built when first used
  const uint32_t registros = tabla->cantidad();
  const long antes = anonima_kb();
  QElapsedTimer t;
  t.start();
  Pantalla* p = Pantalla::abrir(oapp, nullptr);
  dibujar(p);
  const double abrir = ms(t);
  const long abierta = anonima_kb();

  double ida_vuelta = 0;
  for (int vez = 0; vez < 3; ++vez) {
    t.restart();
    QTest::keyClick(p->grilla, Qt::Key_End, Qt::ControlModifier);
    dibujar(p);
    QTest::keyClick(p->grilla, Qt::Key_Home, Qt::ControlModifier);
    dibujar(p);
    ida_vuelta = std::max(ida_vuelta, ms(t));
  }
  if (p->grilla->currentIndex().row() != 0) std::fprintf(stderr, "%s: Ctrl+Home no volvio al primero\n", nombre);

  double reordenar = 0;
  for (const QString& titulo : rojos) {
    int c = 0;
    while (c < p->modelo()->columnCount() && p->modelo()->headerData(c, Qt::Horizontal).toString() != titulo) ++c;
    QTest::keyClick(p->grilla, Qt::Key_End, Qt::ControlModifier);
    t.restart();
    p->ordenar_por(c);
    dibujar(p);
    reordenar = std::max(reordenar, ms(t));
    if (p->grilla->currentIndex().row() != 0) std::fprintf(stderr, "%s: el orden no empezo en el primero\n", nombre);
  }
  const long despues = anonima_kb();

  // "Solo registros con observaciones": from the tick to the grid of the
  // rejected records drawn, the presentation check of every record between.
  t.restart();
  p->chk_observaciones->click();
  while (p->revisando() || p->barra_revision->isVisible()) QTest::qWait(5);
  dibujar(p);
  const double observar = ms(t);
  const int rechazadas = p->modelo()->rowCount();
  std::printf("%s_registros: %u\n", nombre, registros);
  std::printf("%s_filas: %d\n", nombre, p->modelo()->rowCount());
  std::printf("%s_primeras_filas: %.1f ms\n", nombre, abrir);
  std::printf("%s_ctrl_fin_y_vuelta: %.1f ms\n", nombre, ida_vuelta);
  if (!rojos.empty()) std::printf("%s_reordenar_peor: %.1f ms\n", nombre, reordenar);
  std::printf("%s_memoria_al_abrir: %.1f MB\n", nombre, (abierta - antes) / 1024.0);
  std::printf("%s_memoria_crecimiento: %.1f MB\n", nombre, (std::max(abierta, despues) - antes) / 1024.0);
  std::printf("%s_observaciones: %.1f ms\n", nombre, observar);
  std::printf("%s_observaciones_filas: %d\n", nombre, rechazadas);
  p->btn_salir1->click();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  tabla.reset();
}

}  // namespace

int main(int argc, char** argv) {
  const char* uso = "uso: consulta_pantallas generar|medir 2929|3055|9999 CARPETA [REGISTROS|ITEMS]\n";
  if (argc < 4) {
    std::fputs(uso, stderr);
    return 2;
  }
  const std::string paso = argv[1], formula = argv[2];
  const fs::path dir = argv[3];
  const fs::path archivo = dir / ("f" + formula + ".dbf");
  if (paso == "generar") {
    fs::create_directories(dir);
    const long n = argc > 4 ? std::atol(argv[4]) : formula == "9999" ? 300000 : 999999;
    if (formula == "3055") generar_3055(archivo, n);
    else if (formula == "2929") generar_2929(archivo, n);
    else if (formula == "9999") generar_9999(archivo, n);
    else {
      std::fputs(uso, stderr);
      return 2;
    }
    return 0;
  }
  if (paso != "medir") {
    std::fputs(uso, stderr);
    return 2;
  }
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  sin_usuario ui;
  pramel oapp(dir, ui);
  oapp.codent = "00042";
  oapp.noment = "BANCO DE PRUEBA";
  oapp.c_reddes = "20260101";
  oapp.c_redhas = "20260331";
  oapp.provincias = datos::crear_provincias();
  oapp.aforo = datos::crear_aforo();
  const std::string nombre = "consulta_" + formula;
  std::printf("%s_hilos: %u\n", nombre.c_str(), paralelo::hilos(8));
  if (formula == "3055")
    medir<fcon3055>(nombre.c_str(), oapp, oapp.f3055, archivo,
                    {QStringLiteral("Vencimiento"), QStringLiteral("Nro. Ref."), QStringLiteral("Cuit/Cuil/CDI")});
  else if (formula == "2929")
    medir<fcon2929>(nombre.c_str(), oapp, oapp.f2929, archivo,
                    {QStringLiteral("Vencimiento"), QStringLiteral("Nro.Ref."), QStringLiteral("Cuit/Cuil")});
  else medir<fcon9999>(nombre.c_str(), oapp, oapp.f9999, archivo, {});
  return 0;
}
