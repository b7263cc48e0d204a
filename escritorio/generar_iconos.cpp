// Writes the application icon as PNG files of the hicolor theme's sizes:
// generar_iconos CARPETA [ICO] writes CARPETA/<n>x<n>/apps/quelvara.png and,
// given ICO, the same sizes (up to 256) as one Windows icon file.
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QtEndian>
#include <cstdio>
#include <vector>

#include "ui/icono.h"

namespace {

// An icon file whose images are PNG streams (read by Windows since Vista):
// a header, one 16-byte entry per image, then the images.
bool escribir_ico(const QString& ruta, const std::vector<int>& lados) {
  std::vector<QByteArray> imagenes;
  for (int lado : lados) {
    QByteArray png;
    QBuffer b(&png);
    b.open(QIODevice::WriteOnly);
    if (!quelvara::dibujar_icono(lado).save(&b, "PNG")) return false;
    imagenes.push_back(png);
  }
  auto u16 = [](QByteArray& a, quint16 v) {
    const quint16 le = qToLittleEndian(v);
    a.append(reinterpret_cast<const char*>(&le), 2);
  };
  auto u32 = [](QByteArray& a, quint32 v) {
    const quint32 le = qToLittleEndian(v);
    a.append(reinterpret_cast<const char*>(&le), 4);
  };
  QByteArray ico;
  u16(ico, 0);
  u16(ico, 1);  // icon
  u16(ico, static_cast<quint16>(lados.size()));
  quint32 desplazamiento = 6 + 16 * static_cast<quint32>(lados.size());
  for (size_t i = 0; i < lados.size(); ++i) {
    const char lado = static_cast<char>(lados[i] >= 256 ? 0 : lados[i]);  // 0 means 256
    ico.append(lado).append(lado).append('\0').append('\0');
    u16(ico, 1);   // colour planes
    u16(ico, 32);  // bits per pixel
    u32(ico, static_cast<quint32>(imagenes[i].size()));
    u32(ico, desplazamiento);
    desplazamiento += static_cast<quint32>(imagenes[i].size());
  }
  for (const auto& png : imagenes) ico.append(png);
  QFile f(ruta);
  return f.open(QIODevice::WriteOnly) && f.write(ico) == ico.size() && f.flush();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 && argc != 3) {
    std::fprintf(stderr, "uso: generar_iconos CARPETA [ICO]\n");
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
  if (argc == 3 && !escribir_ico(QString::fromLocal8Bit(argv[2]), {16, 24, 32, 48, 64, 128, 256})) {
    std::fprintf(stderr, "no se pudo escribir %s\n", argv[2]);
    return 1;
  }
  return 0;
}
