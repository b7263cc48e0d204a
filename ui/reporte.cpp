#include "ui/reporte.h"

#include <QFile>
#include <QFont>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>
#include <cmath>

#include "core/app/pramel.h"
#include "core/comun/texto.h"
#include "core/listados/pdf.h"
#include "ui/aplicacion_qt.h"
#include "ui/fvista_previa.h"
#include "ui/rutas_qt.h"

namespace quelvara::reporte {

using listados::Alineacion;
using listados::TipoLinea;

namespace {

// One Latin-1 byte becomes one character, so byte counts and offsets in the plan's texts serve as
// column counts when drawing.
QString q(std::string_view latin1) {
  return QString::fromLatin1(latin1.data(), static_cast<qsizetype>(latin1.size()));
}

Presentador& presentador() {
  static Presentador p;
  return p;
}

}  // namespace

QPageLayout disposicion(const listados::Plan& plan) {
  static const std::map<listados::Papel, QPageSize::PageSizeId> papeles = {{listados::Papel::A4, QPageSize::A4},
                                                                           {listados::Papel::Carta, QPageSize::Letter},
                                                                           {listados::Papel::Legal, QPageSize::Legal}};
  return QPageLayout(QPageSize(papeles.at(plan.papel)),
                     plan.orientacion == listados::Orientacion::Horizontal ? QPageLayout::Landscape
                                                                           : QPageLayout::Portrait,
                     QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

namespace {

// The fonts and the character grid of a plan at one scale. The character
// cell is fixed by the plan: a font wider than it is shrunk, and letter
// spacing makes every character advance exactly one cell, so that columns
// line up whatever the font. When the font's advances still drift (hinted
// metrics), each cell is drawn at its own place.
struct Pincel {
  QFont normal, negrita;
  double paso_x = 0, paso_y = 0, x0 = 0, y0 = 0, ascenso = 0, alto = 0;
  int lineas = 0;
  bool por_linea = true;
  bool por_caracter = false;  // each character at its own place of the grid

  Pincel(const listados::Plan& plan, double escala, QPaintDevice* dispositivo) {
    const auto& g = plan.geometria;
    paso_x = g.paso_x_pt * escala;
    paso_y = g.paso_y_pt * escala;
    x0 = y0 = plan.margen * 72.0 / 25.4 * escala;
    lineas = g.lineas;
    // The fixed font of the saved PDF files (Courier, whose every character
    // advances 0.6 em), or one of the same metrics, so that the preview, the
    // printed page and the saved file lay out alike.
    normal = QFont(QStringLiteral("Courier"));
    normal.setFamilies({QStringLiteral("Courier"), QStringLiteral("Nimbus Mono PS"), QStringLiteral("Courier New"),
                        QStringLiteral("DejaVu Sans Mono")});
    normal.setStyleHint(QFont::TypeWriter);
    normal.setFixedPitch(true);
    normal.setHintingPreference(QFont::PreferNoHinting);
    // The size in points of the device, not whole pixels: a size cut to
    // whole pixels draws a little smaller than the saved PDF's.
    const double puntos_por_pixel = 72.0 / std::max(1, dispositivo->logicalDpiY());
    const auto tamano = [&](double pixeles) { normal.setPointSizeF(std::max(0.1, pixeles * puntos_por_pixel)); };
    tamano(plan.letra * escala);
    double avance = QFontMetricsF(normal, dispositivo).horizontalAdvance(QLatin1Char('M'));
    if (avance > paso_x) {
      tamano(plan.letra * escala * paso_x / avance);
      avance = QFontMetricsF(normal, dispositivo).horizontalAdvance(QLatin1Char('M'));
    }
    normal.setLetterSpacing(QFont::AbsoluteSpacing, std::max(0.0, paso_x - avance));
    negrita = normal;
    negrita.setBold(true);
    QFontMetricsF m(normal, dispositivo);
    ascenso = m.ascent();
    alto = m.height();
    const int n = std::max(1, g.columnas);
    for (const QFont& f : {normal, negrita})
      if (std::abs(QFontMetricsF(f, dispositivo).horizontalAdvance(QString(n, QLatin1Char('M'))) - n * paso_x) >
          paso_x / 3)
        por_linea = false;
  }
};

void dibujar_con(const listados::Plan& plan, size_t n, QPainter& p, const Pincel& z) {
  const listados::Pagina pagina = plan.pagina(n);
  const auto& lineas = pagina.lineas;
  for (size_t i = 0; i < lineas.size(); ++i) {
    const listados::Linea& l = lineas[i];
    // The page number goes on the last line of the page.
    size_t fila = l.tipo == TipoLinea::Pie ? static_cast<size_t>(z.lineas - 1) : i;
    double y = z.y0 + fila * z.paso_y;
    if (l.tipo == TipoLinea::Regla) {
      double medio = y + z.paso_y / 2;
      for (const auto& c : l.celdas)
        p.drawLine(QPointF(z.x0 + c.x * z.paso_x, medio), QPointF(z.x0 + (c.x + c.ancho) * z.paso_x, medio));
      continue;
    }
    bool resaltada = l.tipo == TipoLinea::Titulo || l.tipo == TipoLinea::Encabezados ||
                     l.tipo == TipoLinea::EncabezadoGrupo || l.tipo == TipoLinea::PieGrupo ||
                     l.tipo == TipoLinea::Total;
    p.setFont(resaltada ? z.negrita : z.normal);
    const double base = y + (z.paso_y - z.alto) / 2 + z.ascenso;
    if (z.por_linea) {
      // One text per line: far fewer drawing calls for long listings.
      const std::string t = l.como_texto();
      const size_t desde = t.find_first_not_of(' ');
      if (desde != std::string::npos)
        p.drawText(QPointF(z.x0 + static_cast<double>(desde) * z.paso_x, base), q(std::string_view(t).substr(desde)));
      continue;
    }
    for (const auto& c : l.celdas) {
      int libre = c.ancho - static_cast<int>(c.texto.size());
      int izq = c.alineacion == Alineacion::Derecha ? libre : c.alineacion == Alineacion::Centro ? libre / 2 : 0;
      if (izq < 0) izq = 0;
      if (!z.por_caracter) {
        p.drawText(QPointF(z.x0 + (c.x + izq) * z.paso_x, base), q(c.texto));
        continue;
      }
      for (size_t k = 0; k < c.texto.size(); ++k)
        if (c.texto[k] != ' ')
          p.drawText(QPointF(z.x0 + (c.x + izq + static_cast<double>(k)) * z.paso_x, base),
                     QString(QChar(static_cast<unsigned char>(c.texto[k]))));
    }
  }
}

}  // namespace

void dibujar_pagina(const listados::Plan& plan, size_t n, QPainter& p, double escala) {
  dibujar_con(plan, n, p, Pincel(plan, escala, p.device()));
}

bool dibujar(const listados::Plan& plan, QPagedPaintDevice& destino, size_t desde, size_t hasta,
             const Seguir& seguir) {
  destino.setPageLayout(disposicion(plan));
  hasta = std::min(hasta, plan.cantidad_paginas());
  QPainter p;
  if (!p.begin(&destino)) return false;
  // Points to device pixels. A printer's engine does not advance the glyphs
  // by the metrics the painter reports (a PDF printer draws them some 3 %
  // wider), so on paper every character is drawn at its own place of the
  // grid, where the saved PDF places it.
  Pincel z(plan, destino.logicalDpiY() / 72.0, &destino);
  z.por_linea = false;
  z.por_caracter = true;
  bool completo = true;
  for (size_t n = desde; n < hasta; ++n) {
    if (n > desde) destino.newPage();
    dibujar_con(plan, n, p, z);
    if (seguir && !seguir(n + 1 - desde)) {
      completo = false;
      break;
    }
  }
  return p.end() && completo;
}

bool guardar_pdf(const listados::Plan& plan, const QString& archivo, const Seguir& seguir, const QString& titulo) {
  return listados::escribir_pdf(plan, ruta_qt(archivo),
                                titulo.isEmpty() ? plan.nombre : titulo.toLatin1().toStdString(), seguir);
}

QImage imagen_pagina(const listados::Plan& plan, size_t n, double px_por_mm) {
  const auto& g = plan.geometria;
  QImage img(std::max(1, static_cast<int>(g.ancho_mm * px_por_mm)),
             std::max(1, static_cast<int>(g.alto_mm * px_por_mm)), QImage::Format_RGB32);
  img.fill(Qt::white);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::TextAntialiasing);
  dibujar_con(plan, n, p, Pincel(plan, px_por_mm * 25.4 / 72.0, &img));
  return img;
}

void vista_previa(const listados::Plan& plan, const QString& titulo, QWidget* parent) {
  fvista_previa v(plan, titulo, parent);
  ejecutar_dialogo(v);
}

void fijar_presentador(Presentador p) { presentador() = std::move(p); }

void presentar(const listados::Plan& plan, QWidget* parent, const QString& titulo) {
  if (presentador()) {
    presentador()(plan, parent);
    return;
  }
  // Without a caption, the report's own title names the window.
  QString t = titulo;
  if (t.isEmpty() && plan.cantidad_paginas() > 0)
    for (const auto& l : plan.pagina(0).lineas)
      if (l.tipo == TipoLinea::Titulo) t = q(texto::recortar(l.como_texto()));
  vista_previa(plan, t.isEmpty() ? QStringLiteral("Vista previa") : t, parent);
}

bool ejecutar(pramel& oapp, std::string_view nombre, const tabla::Tabla& t, const listados::Opciones& extra,
              QWidget* parent) {
  return ejecutar(oapp, {Parte{std::string(nombre), &t, extra, nullptr}}, parent);
}

bool ejecutar(pramel& oapp, const std::vector<Parte>& partes, QWidget* parent) {
  try {
    listados::Plan plan;
    for (size_t i = 0; i < partes.size(); ++i) {
      listados::Opciones o = partes[i].extra;
      // The entity and period of oapp replace whatever the caller put in these four fields of its
      // options.
      o.codent = oapp.codent;
      o.noment = oapp.noment;
      o.desde = oapp.c_reddes;
      o.hasta = oapp.c_redhas;
      listados::Diseno d = listados::cargar_diseno(oapp.carpeta / "reports", partes[i].nombre);
      if (partes[i].ajuste) partes[i].ajuste(d);
      listados::Plan p = listados::armar_plan(d, *partes[i].tabla, o);
      if (i == 0) plan = std::move(p);
      else listados::anexar(plan, std::move(p));
    }
    // Reached only when every part has been built: a layout error in one of them goes to the
    // handler and nothing is shown. Exceptions of other types pass on to the caller.
    presentar(plan, parent);
    return true;
  } catch (const listados::ErrorDiseno& e) {
    oapp.ui.mensaje(e.what(), "Error", Icono::Error);
    return false;
  }
}

}  // namespace quelvara::reporte
