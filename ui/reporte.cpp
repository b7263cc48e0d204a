#include "ui/reporte.h"

#include <QFile>
#include <QFont>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintPreviewDialog>
#include <QPrinter>

#include "core/app/pramel.h"
#include "core/comun/texto.h"

namespace quelvara::reporte {

using listados::Alineacion;
using listados::TipoLinea;

namespace {

QString q(std::string_view latin1) {
  return QString::fromLatin1(latin1.data(), static_cast<qsizetype>(latin1.size()));
}

Presentador& presentador() {
  static Presentador p;
  return p;
}

QPageLayout disposicion(const listados::Plan& plan) {
  static const std::map<listados::Papel, QPageSize::PageSizeId> papeles = {
      {listados::Papel::A4, QPageSize::A4},
      {listados::Papel::Carta, QPageSize::Letter},
      {listados::Papel::Legal, QPageSize::Legal}};
  return QPageLayout(QPageSize(papeles.at(plan.papel)),
                     plan.orientacion == listados::Orientacion::Horizontal ? QPageLayout::Landscape
                                                                           : QPageLayout::Portrait,
                     QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

}  // namespace

void dibujar(const listados::Plan& plan, QPagedPaintDevice& destino) {
  destino.setPageLayout(disposicion(plan));
  QPainter p;
  if (!p.begin(&destino)) return;
  // Points to device pixels.
  const double fx = destino.logicalDpiX() / 72.0, fy = destino.logicalDpiY() / 72.0;
  const auto& g = plan.geometria;
  const double paso_x = g.paso_x_pt * fx, paso_y = g.paso_y_pt * fy;
  const double x0 = plan.margen * 72.0 / 25.4 * fx, y0 = plan.margen * 72.0 / 25.4 * fy;

  QFont normal(QStringLiteral("DejaVu Sans Mono"));
  normal.setStyleHint(QFont::Monospace);
  normal.setFixedPitch(true);
  normal.setPixelSize(std::max(1, static_cast<int>(plan.letra * fy)));
  // The character cell is fixed by the plan: a font wider than it is shrunk,
  // and letter spacing makes every character advance exactly one cell, so
  // that columns line up whatever the font.
  double avance = QFontMetricsF(normal, &destino).horizontalAdvance(QLatin1Char('M'));
  if (avance > paso_x) {
    normal.setPixelSize(std::max(1, static_cast<int>(normal.pixelSize() * paso_x / avance)));
    avance = QFontMetricsF(normal, &destino).horizontalAdvance(QLatin1Char('M'));
  }
  normal.setLetterSpacing(QFont::AbsoluteSpacing, std::max(0.0, paso_x - avance));
  QFont negrita = normal;
  negrita.setBold(true);
  const double ascenso = QFontMetricsF(normal, &destino).ascent();

  for (size_t n = 0; n < plan.paginas.size(); ++n) {
    if (n > 0) destino.newPage();
    const auto& lineas = plan.paginas[n].lineas;
    for (size_t i = 0; i < lineas.size(); ++i) {
      const listados::Linea& l = lineas[i];
      // The page number goes on the last line of the page.
      size_t fila = l.tipo == TipoLinea::Pie ? static_cast<size_t>(g.lineas - 1) : i;
      double y = y0 + fila * paso_y;
      bool resaltada = l.tipo == TipoLinea::Titulo || l.tipo == TipoLinea::Encabezados ||
                       l.tipo == TipoLinea::EncabezadoGrupo || l.tipo == TipoLinea::PieGrupo ||
                       l.tipo == TipoLinea::Total;
      p.setFont(resaltada ? negrita : normal);
      if (l.tipo == TipoLinea::Regla) {
        double medio = y + paso_y / 2;
        for (const auto& c : l.celdas)
          p.drawLine(QPointF(x0 + c.x * paso_x, medio), QPointF(x0 + (c.x + c.ancho) * paso_x, medio));
        continue;
      }
      for (const auto& c : l.celdas) {
        int libre = c.ancho - static_cast<int>(c.texto.size());
        int izq = c.alineacion == Alineacion::Derecha ? libre : c.alineacion == Alineacion::Centro ? libre / 2 : 0;
        if (izq < 0) izq = 0;
        QString t = q(c.texto);
        double x = x0 + (c.x + izq) * paso_x;
        double base = y + (paso_y - QFontMetricsF(p.font(), &destino).height()) / 2 + ascenso;
        p.drawText(QPointF(x, base), t);
      }
    }
  }
  p.end();
}

bool guardar_pdf(const listados::Plan& plan, const QString& archivo) {
  QPdfWriter pdf(archivo);
  pdf.setResolution(600);
  pdf.setTitle(q(plan.nombre));
  pdf.setCreator(QStringLiteral("Quelvara"));
  dibujar(plan, pdf);
  return QFile::exists(archivo);
}

void vista_previa(const listados::Plan& plan, QWidget* parent) {
  QPrinter impresora(QPrinter::HighResolution);
  impresora.setFullPage(true);
  impresora.setDocName(q(plan.nombre));
  impresora.setPageLayout(disposicion(plan));
  QPrintPreviewDialog dlg(&impresora, parent);
  dlg.setWindowTitle(QString::fromUtf8("Vista previa"));
  QObject::connect(&dlg, &QPrintPreviewDialog::paintRequested, &dlg,
                   [&plan](QPrinter* pr) { dibujar(plan, *pr); });
  dlg.exec();
}

void fijar_presentador(Presentador p) { presentador() = std::move(p); }

void presentar(const listados::Plan& plan, QWidget* parent) {
  if (presentador())
    presentador()(plan, parent);
  else
    vista_previa(plan, parent);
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
    presentar(plan, parent);
    return true;
  } catch (const listados::ErrorDiseno& e) {
    oapp.ui.mensaje(e.what(), "Error", Icono::Error);
    return false;
  }
}

}  // namespace quelvara::reporte
