#include "ui/icono.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace quelvara {

namespace {

const QColor kAzulClaro(0x16, 0x3a, 0x66);
const QColor kAzulOscuro(0x06, 0x14, 0x30);
const QColor kOro(0xd9, 0xb4, 0x5f);

}  // namespace

QImage dibujar_icono(int lado) {
  QImage img(lado, lado, QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::transparent);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  // Everything is laid out on a 64-unit grid and scaled.
  p.scale(lado / 64.0, lado / 64.0);

  QLinearGradient fondo(0, 0, 0, 64);
  fondo.setColorAt(0, kAzulClaro);
  fondo.setColorAt(1, kAzulOscuro);
  p.setPen(Qt::NoPen);
  p.setBrush(fondo);
  p.drawRoundedRect(QRectF(2, 2, 60, 60), 11, 11);

  p.setBrush(kOro);
  // Pediment with the round window cut out of it.
  QPainterPath frontis;
  frontis.moveTo(32, 9);
  frontis.lineTo(53, 22);
  frontis.lineTo(11, 22);
  frontis.closeSubpath();
  QPainterPath ventana;
  ventana.addEllipse(QPointF(32, 17), 2.6, 2.6);
  p.drawPath(frontis.subtracted(ventana));
  p.drawRect(QRectF(13, 23.5, 38, 3));                                          // architrave
  for (int i = 0; i < 5; ++i) p.drawRect(QRectF(15.5 + i * 7.3, 28, 3.6, 17));  // columns
  p.drawRect(QRectF(13, 46.5, 38, 2.5));                                        // steps
  p.drawRect(QRectF(10.5, 50, 43, 2.5));
  p.drawRect(QRectF(8, 53.5, 48, 2.5));
  return img;
}

QIcon icono_aplicacion() {
  QIcon icono;
  for (int lado : {16, 24, 32, 48, 64, 128, 256}) icono.addPixmap(QPixmap::fromImage(dibujar_icono(lado)));
  return icono;
}

}  // namespace quelvara
