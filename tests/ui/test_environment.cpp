// The settings of the run: established for the run and put back afterwards.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDate>
#include <QLocale>
#include <QTime>
#include <clocale>
#include <cstdio>

#include "apoyo/carpeta_temporal.h"
#include "tests/ui/apoyo_qt.h"
#include "ui/environment.h"

namespace quelvara {
namespace {

TEST(Environment, EstableceLaRegionYLaCarpetaYLasDevuelve) {
  prueba::app_qt();
  prueba::CarpetaTemporal dir;
  QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
  // A numeric locale other than "C" that the system has, under the name the
  // system gives it (Windows has no C.UTF-8).
#ifdef _WIN32
  const char* numerico = std::setlocale(LC_NUMERIC, "English_United States.1252");
#else
  const char* numerico = std::setlocale(LC_NUMERIC, "C.UTF-8");
#endif
  ASSERT_NE(numerico, nullptr);
  const std::string numerico_antes = numerico;
  const auto antes = std::filesystem::current_path();
  {
    environment e;
    e.set(dir.ruta());
    QLocale l;
    EXPECT_EQ(l.toString(1234567.5, 'f', 2), "1.234.567,50");  // decimal comma, thousands point
    char numero[32];
    std::snprintf(numero, sizeof numero, "%.2f", 1.5);
    EXPECT_STREQ(numero, "1.50");  // the core keeps the C locale
    EXPECT_EQ(std::filesystem::current_path(), std::filesystem::canonical(dir.ruta()));
    // Qt's standard buttons in Spanish.
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QString::fromUtf8("Cancelar"));
  }  // destruction puts everything back
  EXPECT_EQ(QLocale().language(), QLocale::English);
  EXPECT_EQ(std::setlocale(LC_NUMERIC, nullptr), numerico_antes);
  EXPECT_EQ(std::filesystem::current_path(), antes);
  EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Cancel"));
}

}  // namespace
}  // namespace quelvara
