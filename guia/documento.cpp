#include "guia/documento.h"

#include <QAbstractTextDocumentLayout>
#include <QFile>
#include <QFont>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>
#include <QTextList>
#include <QTextDocument>
#include <QUrl>
#include <algorithm>
#include <cmath>
#include <memory>
#include <set>
#include <stdexcept>

#include "core/datos/catalogos.h"
#include "core/comun/texto.h"

namespace quelvara::guia {

namespace {

// Two encodings meet here: the literals of this source are UTF-8, while the text that comes out of
// the tables is Latin-1. Using the wrong helper garbles accented letters. The second one passes
// the length because a string_view need not end in a null.
QString u(const char* utf8) { return QString::fromUtf8(utf8); }
QString l1(std::string_view s) { return QString::fromLatin1(s.data(), static_cast<qsizetype>(s.size())); }

// What each field of a batch line holds, by field name. %1 is the form's
// code, %2 its instrument letters.
struct contenido {
  // Compared exactly with the field names of the batch layouts. Forms that have a field of the
  // same name share its description, so the text must suit each of them.
  const char* campo;
  const char* texto;
};
const contenido kContenidos[] = {
    {"formula", "Código de la fórmula: «%1»."},
    {"refer", "Número de referencia del registro, 6 dígitos."},
    {"moneda", "Moneda: «P» pesos, «D» dólares."},
    {"situacion", "Situación: «1»."},
    {"instrumen", "Letra del instrumento: %2."},
    {"nroiden", "CUIT, CUIL o CDI del deudor, 11 dígitos."},
    {"nombre", "Nombre o razón social del deudor."},
    {"dlcalle", "Domicilio legal: calle."},
    {"dlnro", "Domicilio legal: número."},
    {"dllocal", "Domicilio legal: localidad."},
    {"dlprov", "Domicilio legal: código de provincia (ver la tabla de provincias)."},
    {"dlcp", "Domicilio legal: código postal."},
    {"nroinst", "Número de escritura (H, M) o de inscripción (P, N)."},
    {"foliopat", "Folio (H, M) o patente del vehículo (P)."},
    {"registro", "Registro."},
    {"locpcia", "Localidad o provincia del bien."},
    {"folioreal", "Folio real o asiento de inscripción (H, M)."},
    {"feconst", "Fecha de constitución, AAAAMMDD."},
    {"peramort", "Periodicidad de la amortización, texto."},
    {"vencto", "Fecha de vencimiento, AAAAMMDD."},
    {"importe", "Importe en centavos, 11 dígitos con ceros a la izquierda."},
    {"ptasa", "Tasa de interés en centésimos de punto porcentual, 5 dígitos."},
    {"tipotasa", "Tipo de tasa, texto."},
    {"totcuotas", "Cantidad total de cuotas, 3 dígitos."},
    {"cuotacanc", "Cuotas canceladas, 3 dígitos."},
    {"obs", "Observaciones."},
    {"id_ff", "Número de identificación del fideicomiso, 11 dígitos."},
    {"tipo_ff", "Letra del tipo de fideicomiso."},
    {"nrosec", "Número de orden del renglón dentro del ítem: «01», «02», ..."},
    {"desc", "Un tramo de la descripción del ítem."},
};

QString escapar(const QString& s) { return s.toHtmlEscaped(); }

QString letras_instrumentos(std::string_view codigo) {
  auto aforo = datos::crear_aforo();
  const int form = aforo->estructura().posicion("cformula");
  const int letra = aforo->estructura().posicion("cinstrumen");
  const int desc = aforo->estructura().posicion("cdescri");
  QStringList r;
  for (uint32_t n = 1; n <= aforo->total(); ++n) {
    if (texto::recortar(aforo->valor(n, form)) != codigo) continue;
    r << QStringLiteral("«%1» %2").arg(l1(texto::recortar(aforo->valor(n, letra))),
                                       l1(texto::recortar(aforo->valor(n, desc))));  // as the catalogue writes it
  }
  return r.join(QStringLiteral(", "));
}

QString tabla_html(const QStringList& cabeza, const std::vector<QStringList>& filas, const QString& anchos) {
  QString h =
      QStringLiteral("<table class=\"datos\" border=\"1\" cellspacing=\"0\" cellpadding=\"3\" width=\"100%\">");
  const QStringList w = anchos.split(QLatin1Char(','));
  h += QStringLiteral("<tr>");
  for (qsizetype i = 0; i < cabeza.size(); ++i)
    h += QStringLiteral("<th width=\"%1%\" bgcolor=\"#dde4ee\" align=\"left\">%2</th>")
             .arg(w.value(i), escapar(cabeza[i]));
  h += QStringLiteral("</tr>");
  for (const QStringList& f : filas) {
    h += QStringLiteral("<tr>");
    for (const QString& c : f) h += QStringLiteral("<td>%1</td>").arg(escapar(c));
    h += QStringLiteral("</tr>");
  }
  return h + QStringLiteral("</table>");
}

QString instrumentos() {
  auto aforo = datos::crear_aforo();
  const auto& e = aforo->estructura();
  std::vector<QStringList> filas;
  for (uint32_t n = 1; n <= aforo->total(); ++n) {
    const valores::Coeficiente coef =
        valores::Coeficiente::leer(aforo->valor(n, e.posicion("naforo"))).value_or(valores::Coeficiente{});
    filas.push_back({l1(texto::recortar(aforo->valor(n, e.posicion("cformula")))),
                     l1(texto::recortar(aforo->valor(n, e.posicion("cinstrumen")))),
                     l1(texto::recortar(aforo->valor(n, e.posicion("cdescri")))),
                     coef.centesimos() > 0 ? l1(coef.texto()) : u("sin aforo")});
  }
  return tabla_html({u("Fórmula"), u("Letra"), u("Instrumento"), u("Coeficiente de aforo")}, filas,
                    QStringLiteral("12,10,58,20"));
}

QString provincias() {
  auto p = datos::crear_provincias();
  const auto& e = p->estructura();
  std::vector<QStringList> filas;
  // Two pairs of columns, so that the 24 codes take half a page.
  const uint32_t mitad = (p->total() + 1) / 2;
  for (uint32_t n = 1; n <= mitad; ++n) {
    QStringList f{l1(p->valor(n, e.posicion("codprov"))), l1(texto::recortar(p->valor(n, e.posicion("descprov"))))};
    if (n + mitad <= p->total())
      f << l1(p->valor(n + mitad, e.posicion("codprov")))
        << l1(texto::recortar(p->valor(n + mitad, e.posicion("descprov"))));
    else f << QString() << QString();
    filas.push_back(f);
  }
  return tabla_html({u("Código"), u("Provincia"), u("Código"), u("Provincia")}, filas, QStringLiteral("12,38,12,38"));
}

// The document is laid out in pixels of a 96-dpi screen, as the rich-text
// engine does for print, and drawn scaled to the PDF's resolution.
constexpr int kResolucion = 300;
constexpr double kEscalaPdf = kResolucion / 96.0;
// A screen picture is printed a little smaller than the screen shows it.
constexpr double kEscalaFoto = 0.8;
constexpr int kPie = 30;  // 8 mm at the foot of the page for its number

QPageLayout disposicion_de_pagina() {
  return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(20, 18, 20, 14),
                     QPageLayout::Millimeter);
}

// The page's printable area in the document's pixels.
QSize area_de_pagina() {
  const QRect en_pdf = disposicion_de_pagina().paintRectPixels(kResolucion);
  return {static_cast<int>(en_pdf.width() / kEscalaPdf), static_cast<int>(en_pdf.height() / kEscalaPdf)};
}

}  // namespace

// Each id serves as key in the map of pictures, as argument of a mark and as part of the image's
// resource name. The pattern for marks admits only lower-case letters, digits and underscores in
// it. A new entry also needs a picture taken in capturar and a mark in the guide, since each side
// throws when one is missing.
const std::vector<pantalla>& pantallas() {
  static const std::vector<pantalla> p = {
      {"fclave_alta", "Pantalla de acceso en el primer inicio: registro de la entidad y de la clave."},
      {"fclave", "Pantalla de acceso en los inicios siguientes: solo se pide la clave."},
      {"ffechas", "Pantalla del periodo de asistencia."},
      {"menu", "Menú principal, con la carga de la fórmula 3055 desplegada."},
      {"abrir_lote", "Selección del archivo de un lote."},
      {"ferrores", "Lista de errores de un lote de la fórmula 3055."},
      {"ferrores_impresion", "Vista previa de la impresión de la lista de errores."},
      {"fact9999", "Carga manual de la fórmula 9999."},
      {"buscar3055", "Búsqueda de los registros de un deudor en la carga manual de la fórmula 3055."},
      {"fact3055", "Carga manual de la fórmula 3055, con un registro encontrado por la CUIT del deudor."},
      {"fact2929", "Carga manual de la fórmula 2929."},
      {"fcon3055", "Consulta de la fórmula 3055."},
      {"ficha3055", "Ficha de un registro de la fórmula 3055, abierta desde la consulta."},
      {"fcon2929", "Consulta de la fórmula 2929."},
      {"fcon9999", "Consulta de la fórmula 9999."},
      {"listado3055", "Vista previa de un listado de la fórmula 3055: créditos hipotecarios en pesos."},
      {"guardar_copia", "Elección del archivo de copia al iniciar una nueva presentación."},
  };
  return p;
}

QString diseno_lote(datos::Formula f) {
  const datos::Formulario& form = datos::formulario(f);
  const auto& campos = form.esquema_trabajo().campos;
  std::vector<QStringList> filas;
  int columna = 1;
  int numero = 1;
  for (const tabla::Campo& c : campos) {
    const contenido* k = std::find_if(std::begin(kContenidos), std::end(kContenidos),
                                      [&](const contenido& x) { return c.nombre == x.campo; });
    if (k == std::end(kContenidos))
      throw std::runtime_error("La guía no describe el campo " + c.nombre + " del lote " + std::string(form.codigo));
    const int hasta = columna + c.ancho - 1;
    const QString columnas = hasta == columna ? QString::number(columna)
                                              : QStringLiteral("%1 a %2").arg(columna).arg(hasta);
    QString que = u(k->texto);
    que.replace(QStringLiteral("%1"), l1(form.codigo)).replace(QStringLiteral("%2"), letras_instrumentos(form.codigo));
    filas.push_back({QString::number(numero++), l1(c.nombre), columnas, QString::number(c.ancho), que});
    columna = hasta + 1;
  }
  if (columna - 1 != form.ancho_lote)
    throw std::runtime_error("El diseño del lote " + std::string(form.codigo) + " no suma su ancho");
  return tabla_html({u("Nº"), u("Campo"), u("Columnas"), u("Ancho"), u("Contenido")}, filas,
                    QStringLiteral("6,14,14,9,57")) +
         u("<p class=\"nota\">Cada renglón del archivo mide %1 caracteres (%2 campos).</p>")
             .arg(form.ancho_lote)
             .arg(campos.size());
}

QString completar(const QString& fuente, const std::map<std::string, QImage>& fotos, QSize util) {
  static const QRegularExpression marca(QStringLiteral("<p>\\s*\\{\\{([a-z_]+)(?::([a-z0-9_]+))?\\}\\}\\s*</p>"));
  QString r;
  qsizetype desde = 0;
  int figura = 0;
  std::vector<std::string> usadas;
  for (auto it = marca.globalMatch(fuente); it.hasNext();) {
    const QRegularExpressionMatch m = it.next();
    r += fuente.mid(desde, m.capturedStart() - desde);
    desde = m.capturedEnd();
    const QString tipo = m.captured(1), arg = m.captured(2);
    if (tipo == u("indice")) {
      r += m.captured(0);
    } else if (tipo == u("diseno")) {
      const char* const codigos[] = {"2929", "3055", "9999"};
      const datos::Formula formulas[] = {datos::Formula::F2929, datos::Formula::F3055, datos::Formula::F9999};
      const auto* c = std::find(std::begin(codigos), std::end(codigos), arg.toStdString());
      if (c == std::end(codigos)) throw std::runtime_error("Fórmula desconocida en la guía: " + arg.toStdString());
      r += diseno_lote(formulas[c - std::begin(codigos)]);
    } else if (tipo == u("instrumentos")) {
      r += instrumentos();
    } else if (tipo == u("provincias")) {
      r += provincias();
    } else if (tipo == u("pantalla")) {
      const std::string id = arg.toStdString();
      const auto& ps = pantallas();
      auto p = std::find_if(ps.begin(), ps.end(), [&](const pantalla& x) { return id == x.id; });
      auto f = fotos.find(id);
      if (p == ps.end() || f == fotos.end()) throw std::runtime_error("Pantalla desconocida en la guía: " + id);
      usadas.push_back(id);
      const QImage& img = f->second;
      // At most the text's width and half the page's height.
      const double escala = std::min({kEscalaFoto, static_cast<double>(util.width()) / img.width(),
                                      util.height() * 0.5 / img.height()});
      r += QStringLiteral(
               "<p class=\"figura\" id=\"figura%3\" align=\"center\"><img src=\"pantalla:%1\" width=\"%2\" "
               "height=\"%5\"></p>"
               "<p class=\"leyenda\" align=\"center\"><i>Figura %3. %4</i></p>")
               .arg(arg)
               .arg(static_cast<int>(img.width() * escala))
               .arg(++figura)
               .arg(escapar(u(p->leyenda)))
               .arg(static_cast<int>(img.height() * escala));
    } else {
      throw std::runtime_error("Marca desconocida en la guía: " + tipo.toStdString());
    }
  }
  r += fuente.mid(desde);
  for (const pantalla& p : pantallas())
    if (std::find(usadas.begin(), usadas.end(), p.id) == usadas.end())
      throw std::runtime_error(std::string("La guía no muestra la pantalla ") + p.id);
  return r;
}

namespace {

// One entry of the table of contents: the heading level, 1 or 2, its text, and its page counted
// from 1.
struct titulo {
  int nivel;
  QString texto;
  int pagina;
};

// The headings h1 and h2 and the page each lands on (the cover is page 1).
std::vector<titulo> titulos(QTextDocument& doc) {
  std::vector<titulo> r;
  const double alto = doc.pageSize().height();
  for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
    const int nivel = b.blockFormat().headingLevel();
    if (nivel < 1 || nivel > 2) continue;
    // Positions run on through the whole document without restarting at each page, so dividing by
    // the page height gives the page. With pages 971 high, a heading at 2000 gives 2 when rounded
    // down, hence page 3.
    const double y = doc.documentLayout()->blockBoundingRect(b).top();
    r.push_back({nivel, b.text().trimmed(), static_cast<int>(std::floor(y / alto)) + 1});
  }
  return r;
}

// Pictures are inline fragments inside a paragraph, so the fragments have to be searched for an
// image format.
bool tiene_imagen(const QTextBlock& b) {
  for (auto it = b.begin(); !it.atEnd(); ++it)
    if (it.fragment().charFormat().isImageFormat()) return true;
  return false;
}

// The number (from 1) of the first picture that the end of a page would cut, or 0.
int figura_cortada(QTextDocument& doc) {
  const double alto = doc.pageSize().height();
  int n = 0;
  for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
    if (!tiene_imagen(b)) continue;
    // Counts paragraphs with a picture, which equals the figure number only as long as the
    // pictures come from completar, one to a paragraph. An image written directly into the source
    // would shift the count.
    ++n;
    const QRectF r = doc.documentLayout()->blockBoundingRect(b);
    // One pixel is taken off the bottom so that a picture ending exactly at the page's edge counts
    // as whole. With pages 971 high, one from 600 to 971 stays on the first page, while one from
    // 600 to 1000 is cut.
    if (std::floor(r.top() / alto) != std::floor((r.bottom() - 1) / alto)) return n;
  }
  return 0;
}

// The text of the first heading h2 or h3 left alone at the foot of a page
// (less than three lines of room under it), or nothing.
QString titulo_huerfano(QTextDocument& doc) {
  const double alto = doc.pageSize().height();
  for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
    const int nivel = b.blockFormat().headingLevel();
    if (nivel < 2 || nivel > 3) continue;
    const QRectF r = doc.documentLayout()->blockBoundingRect(b);
    // The room left between the heading and the end of the page where it starts. On a page 971
    // high, a heading from 930 to 950 leaves 21 pixels, too few if a line takes 15 and three are
    // needed.
    const double resto = (std::floor(r.top() / alto) + 1) * alto - r.bottom();
    if (resto < 3 * QFontMetricsF(doc.defaultFont()).lineSpacing()) return b.text().trimmed();
  }
  return {};
}

// The page (from 0) of a line of a block.
int pagina_de_linea(QTextDocument& doc, const QTextBlock& b, const QTextLine& l) {
  const double y = doc.documentLayout()->blockBoundingRect(b).top() + l.y() + l.height() / 2;
  return static_cast<int>(std::floor(y / doc.pageSize().height()));
}

struct corte {
  int posicion;  // in the document, where the line on the next page begins
  QTextBlockFormat primero, segundo;
};

// Where the paragraphs that run over the end of a page are to be cut, from
// the end of the document back. The second piece follows the first with no
// room between them, so that every line stays where it was.
std::vector<corte> cortes(QTextDocument& doc) {
  doc.pageCount();  // the whole document laid out
  std::vector<corte> r;
  for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
    const QTextLayout* capa = b.layout();
    for (int i = 1; capa && i < capa->lineCount(); ++i) {
      if (pagina_de_linea(doc, b, capa->lineAt(i)) == pagina_de_linea(doc, b, capa->lineAt(i - 1))) continue;
      corte c{b.position() + capa->lineAt(i).textStart(), b.blockFormat(), b.blockFormat()};
      c.primero.setBottomMargin(0);
      c.primero.setPageBreakPolicy(c.primero.pageBreakPolicy() & ~QTextFormat::PageBreak_AlwaysAfter);
      c.segundo.setTopMargin(0);
      c.segundo.setTextIndent(0);
      c.segundo.setHeadingLevel(0);  // the heading is listed once, by its first piece
      c.segundo.setPageBreakPolicy(c.segundo.pageBreakPolicy() & ~QTextFormat::PageBreak_AlwaysBefore);
      r.insert(r.begin(), c);
      break;  // the rest of the paragraph, once cut, is looked at again
    }
  }
  return r;
}

// Qt's layout moves a line that does not fit to the next page but keeps its
// paragraph whole, and draws a paragraph whole on every page it touches (the
// clip hides the lines of the other page, but the PDF keeps them as text
// outside the page). Every paragraph is therefore cut where a page ends.
void partir_en_las_paginas(QTextDocument& doc) {
  for (int vuelta = 0;; ++vuelta) {
    const std::vector<corte> cs = cortes(doc);
    if (cs.empty()) return;
    if (vuelta == 20) throw std::runtime_error("La guía no se deja partir en páginas");
    for (const corte& k : cs) {
      QTextCursor c(&doc);
      c.setPosition(k.posicion);
      c.setBlockFormat(k.primero);
      // A line break that ends the first piece would give it an empty line more.
      if (doc.characterAt(k.posicion - 1) == QChar::LineSeparator)
        c.setPosition(k.posicion - 1, QTextCursor::KeepAnchor);
      c.insertBlock(k.segundo);
      // The second piece of an item of a list is no item of its own: no
      // bullet or number, the text as far in as the item's.
      if (QTextList* lista = c.block().textList()) lista->remove(c.block());
    }
    doc.markContentsDirty(0, doc.characterCount());
  }
}

QString indice(const std::vector<titulo>& ts) {
  QString h = QStringLiteral("<table class=\"indice\" width=\"100%\" cellspacing=\"0\" cellpadding=\"2\">");
  for (const titulo& t : ts)
    h += QStringLiteral("<tr><td style=\"%1\">%2</td><td align=\"right\" width=\"10%\" style=\"%3\">%4</td></tr>")
             .arg(t.nivel == 1 ? QStringLiteral("font-weight: bold; padding-top: 6px")
                               : QStringLiteral("padding-left: 24px"),
                  escapar(t.texto), t.nivel == 1 ? QStringLiteral("padding-top: 6px") : QString())
             .arg(t.pagina);
  return h + QStringLiteral("</table>");
}

}  // namespace

std::unique_ptr<QTextDocument> componer(const QString& fuente, const std::map<std::string, QImage>& fotos) {
  const QSize area = area_de_pagina();
  auto doc = std::make_unique<QTextDocument>();
  doc->setPageSize(QSizeF(area.width(), area.height() - kPie));
  doc->setDocumentMargin(0);
  QFont letra(QStringLiteral("DejaVu Sans"));
  letra.setPointSizeF(9.5);
  doc->setDefaultFont(letra);
  doc->setDefaultStyleSheet(
      QStringLiteral("h1 { font-size: 17pt; color: #1f3b63; margin-bottom: 8px; }"
                     "h2 { font-size: 12.5pt; color: #1f3b63; margin-top: 14px; margin-bottom: 4px; }"
                     "h3 { font-size: 10.5pt; margin-top: 10px; margin-bottom: 2px; }"
                     "p { margin-top: 3px; margin-bottom: 5px; }"
                     "p.leyenda { font-size: 8.5pt; color: #444444; margin-bottom: 10px; }"
                     "p.nota { font-size: 8.5pt; }"
                     "table.datos { font-size: 8pt; margin-top: 4px; margin-bottom: 6px; border-color: #8090a0; }"
                     "td.mensaje { font-family: 'DejaVu Sans Mono'; font-size: 8pt; }"
                     "code { font-family: 'DejaVu Sans Mono'; }"
                     "pre { font-family: 'DejaVu Sans Mono'; font-size: 8pt; background-color: #f2f2f2; }"));
  for (const auto& [id, img] : fotos)
    doc->addResource(QTextDocument::ImageResource, QUrl(QStringLiteral("pantalla:%1").arg(QString::fromStdString(id))),
                     QVariant(img));

  const QString html = completar(fuente, fotos, QSize(area.width(), area.height() - kPie));
  const QString marca_indice = QStringLiteral("<p>{{indice}}</p>");
  if (!html.contains(marca_indice)) throw std::runtime_error("La guía no tiene la marca del índice");

  // The contents take pages themselves, and a picture that the end of a page
  // would cut, or a heading left at its foot, starts the next one: laid out again until every heading stays
  // on the page its entry gives.
  std::vector<titulo> ts;
  std::set<int> saltos;      // pictures that start a page
  std::set<QString> arriba;  // headings that start a page
  for (int vuelta = 0;; ++vuelta) {
    if (vuelta == 60) throw std::runtime_error("La compaginación de la guía no se estabiliza");
    QString h = html;
    h.replace(marca_indice, indice(ts));
    for (int n : saltos)
      h.replace(QStringLiteral("id=\"figura%1\"").arg(n),
                QStringLiteral("id=\"figura%1\" style=\"page-break-before: always\"").arg(n));
    for (const QString& t : arriba)
      for (const char* n : {"h2", "h3"})
        h.replace(QStringLiteral("<%1>%2").arg(QLatin1String(n), t),
                  QStringLiteral("<%1 style=\"page-break-before: always\">%2").arg(QLatin1String(n), t));
    doc->setHtml(h);
    partir_en_las_paginas(*doc);
    if (const int n = figura_cortada(*doc); n && saltos.insert(n).second) continue;
    if (const QString t = titulo_huerfano(*doc); !t.isEmpty() && arriba.insert(t).second) continue;
    std::vector<titulo> nuevos = titulos(*doc);
    const bool iguales = nuevos.size() == ts.size() &&
                         std::equal(nuevos.begin(), nuevos.end(), ts.begin(), [](const titulo& x, const titulo& y) {
                           return x.texto == y.texto && x.pagina == y.pagina;
                         });
    if (iguales && vuelta > 0) break;
    ts = std::move(nuevos);
  }
  return doc;
}

void escribir_pdf(const QString& fuente, const std::map<std::string, QImage>& fotos, const QString& destino) {
  QPdfWriter pdf(destino);
  pdf.setResolution(kResolucion);
  pdf.setPageLayout(disposicion_de_pagina());
  pdf.setTitle(u("Guía Operativa de Quelvara"));
  pdf.setCreator(QStringLiteral("Quelvara"));
  const QSize area = area_de_pagina();
  const std::unique_ptr<QTextDocument> doc = componer(fuente, fotos);

  QPainter p(&pdf);
  p.scale(kEscalaPdf, kEscalaPdf);
  const int paginas = doc->pageCount();
  const double alto = doc->pageSize().height();
  QFont chica = doc->defaultFont();
  chica.setPixelSize(11);  // 8 points at 96 dpi, like the text
  for (int i = 0; i < paginas; ++i) {
    if (i > 0) pdf.newPage();
    p.save();
    p.translate(0, -i * alto);
    const QRectF pagina(0, i * alto, area.width(), alto);
    p.setClipRect(pagina);
    // The layout draws the lines that touch its clip, and a line that begins
    // just where the page ends (the first of the next page) would go into the
    // PDF as text under the page: it is asked for what lies a little inside.
    QAbstractTextDocumentLayout::PaintContext ctx;
    ctx.clip = pagina.adjusted(0, 0.5, 0, -0.5);
    doc->documentLayout()->draw(&p, ctx);
    p.restore();
    if (i == 0) continue;  // the cover has no number
    p.setFont(chica);
    p.setPen(QColor(0x55, 0x55, 0x55));
    const QRectF franja(0, area.height() - kPie * 0.6, area.width(), kPie * 0.6);
    p.drawLine(QPointF(0, franja.top()), QPointF(area.width(), franja.top()));
    p.drawText(franja, Qt::AlignLeft | Qt::AlignBottom, u("Quelvara — Guía Operativa"));
    p.drawText(franja, Qt::AlignRight | Qt::AlignBottom, u("Página %1 de %2").arg(i + 1).arg(paginas));
  }
  p.end();
}

}  // namespace quelvara::guia
