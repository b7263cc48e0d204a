// Writes the application icon as PNG files of the hicolor theme's sizes:
// generar_iconos CARPETA writes CARPETA/<n>x<n>/apps/quelvara.png.
#include <QDir>
#include <QGuiApplication>
#include <cstdio>

#include "ui/icono.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "uso: generar_iconos CARPETA\n");
    return 2;
  }
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  const QString base = QString::fromLocal8Bit(argv[1]);
  for (int lado : {16, 22, 24, 32, 48, 64, 128, 256}) {
    const QString carpeta = QStringLiteral("%1/%2x%2/apps").arg(base).arg(lado);
    if (!QDir().mkpath(carpeta) || !quelvara::dibujar_icono(lado).save(carpeta + QStringLiteral("/quelvara.png"))) {
      std::fprintf(stderr, "no se pudo escribir %s\n", qPrintable(carpeta));
      return 1;
    }
  }
  return 0;
}
