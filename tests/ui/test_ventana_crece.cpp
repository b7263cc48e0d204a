// An entry screen that grows or shrinks between its states keeps its
// top-left corner (the buttons stay under the mouse), and only a window that
// would leave the screen is brought back on it. Run on a 1920×1080 screen:
// the tests' usual 800×600 one would bring the grown Form 3055 screen
// (1227×530) back onto it whatever the placement does.
#include <gtest/gtest.h>

#include <QApplication>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <fstream>

#include "apoyo/instalacion.h"
#include <QDir>
#include <QTemporaryFile>
#include <stdexcept>

#include "tests/ui/apoyo_qt.h"
#include "ui/aplicacion_qt.h"
#include "ui/fact3055n.h"

namespace quelvara {
namespace {

// Before the application starts: the offscreen platform with one large screen.
void pantalla_grande() {
  // Named relative to the working folder: the platform's options are split at
  // every colon, and a Windows path has one after its drive.
  static QTemporaryFile archivo(QStringLiteral("pantallas_XXXXXX.json"));
  if (!archivo.open()) throw std::runtime_error("no se pudo crear el archivo de pantallas");
  archivo.close();
  const std::string json = QDir::current().relativeFilePath(archivo.fileName()).toStdString();
  std::ofstream(json) << R"({"screens": [{"name": "grande", "x": 0, "y": 0, "width": 1920, "height": 1080,)"
                         R"( "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})";
  qputenv("QT_QPA_PLATFORM", QByteArray("offscreen:configfile=") + QByteArray::fromStdString(json));
}

// Waits for the size to change and the corner correction, posted by the
// resize, to run.
QSize tras_cambio(QWidget& w, QSize antes) {
  for (int i = 0; i < 200 && w.size() == antes; ++i) QTest::qWait(5);
  QTest::qWait(20);
  return w.size();
}

TEST(VentanaCrece, La3055ConservaSuEsquinaAlCrecerYAchicarse) {
  pantalla_grande();
  prueba::app_qt();
  const QRect pantalla = QGuiApplication::primaryScreen()->availableGeometry();
  ASSERT_GE(pantalla.width(), 1920);
  ASSERT_GE(pantalla.height(), 1080);
  prueba::Instalacion inst;
  inst.oapp->codent = "00042";
  inst.oapp->noment = "BANCO DEL OESTE  ";

  struct Caso {
    QPoint esquina, despues;  // where it is put, where it must be once grown
  } casos[] = {
      {{300, 200}, {300, 200}},
      // Grown at the bottom-right, it would leave the screen: brought back
      // just enough, and back there after shrinking.
      {{1500, 900}, {-1, -1}},
  };
  for (const Caso& c : casos) {
    fact3055 f(*inst.oapp);
    f.move(c.esquina);
    f.show();
    QApplication::setActiveWindow(&f);
    QApplication::processEvents();
    const QSize chico = f.size();
    const QPoint puesta = f.pos();
    ASSERT_EQ(puesta, c.esquina);

    QTest::mouseClick(f.btn_agregar, Qt::LeftButton);
    const QSize grande = tras_cambio(f, chico);
    ASSERT_GT(grande.width(), chico.width() + 300);
    ASSERT_GT(grande.height(), chico.height() + 200);
    const QRect marco = f.frameGeometry();
    EXPECT_TRUE(pantalla.contains(marco))
        << marco.x() << "," << marco.y() << " " << marco.width() << "x" << marco.height();
    if (c.despues.x() >= 0) {
      EXPECT_EQ(f.pos(), c.despues);
    } else {
      EXPECT_TRUE(marco.right() == pantalla.right() || marco.bottom() == pantalla.bottom());
    }
    const QPoint crecida = f.pos();

    // Back to browse: smaller again, the corner where it was.
    QTest::mouseClick(f.btn_cancelar, Qt::LeftButton);
    const QSize final = tras_cambio(f, grande);
    EXPECT_LT(final.width(), grande.width());
    EXPECT_EQ(f.pos(), crecida);
    f.close();
  }
}

}  // namespace
}  // namespace quelvara
