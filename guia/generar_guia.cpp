// Builds guia_tolmira.pdf: generar_guia FUENTE.html EJEMPLOS INFORMES DESTINO.pdf
// Runs offscreen: the pictures are taken from the real screens without a display.
#include <QFile>
#include <cstdio>
#include <exception>

#include "guia/documento.h"
#include "ui/aplicacion_qt.h"
#include "ui/rutas_qt.h"

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "uso: generar_guia FUENTE.html EJEMPLOS INFORMES DESTINO.pdf\n");
    return 2;
  }
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  quelvara::aplicacion_qt app(argc, argv);
  QFile fuente(QString::fromLocal8Bit(argv[1]));
  if (!fuente.open(QIODevice::ReadOnly)) {
    std::fprintf(stderr, "generar_guia: no se puede leer %s\n", argv[1]);
    return 1;
  }
  try {
    const QString html = QString::fromUtf8(fuente.readAll());
    auto ruta = [](const char* a) { return quelvara::ruta_qt(QString::fromLocal8Bit(a)); };
    const auto fotos = quelvara::guia::capturar(ruta(argv[2]), ruta(argv[3]));
    const QString destino = QString::fromLocal8Bit(argv[4]);
    const QString provisorio = destino + QStringLiteral(".tmp");
    quelvara::guia::escribir_pdf(html, fotos, provisorio);
    QFile::remove(destino);
    if (!QFile::rename(provisorio, destino)) {
      std::fprintf(stderr, "generar_guia: no se puede escribir %s\n", argv[4]);
      return 1;
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "generar_guia: %s\n", e.what());
    return 1;
  }
  return 0;
}
