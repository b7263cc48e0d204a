// The operating guide as built: read back as text, it names every command of
// the menu and carries every screen picture with its caption; its table of
// contents points at the pages where the chapters are; every word of it is
// seen on its page, once.
#include <gtest/gtest.h>

#include <QAbstractTextDocumentLayout>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextList>
#include <QXmlStreamReader>
#include <algorithm>
#include <cmath>
#include <set>

#include "core/comun/texto.h"
#include "core/datos/catalogos.h"
#include "guia/documento.h"
#include "apoyo/carpeta_temporal.h"
#include "tests/ui/apoyo_qt.h"
#include "ui/menuppal.h"
#include "ui/rutas_qt.h"

namespace quelvara {
namespace {

// Runs of blanks and line ends as one blank, so that a text broken across lines is found.
QString plano(QString s) { return s.replace(QRegularExpression(QStringLiteral("\\s+")), QStringLiteral(" ")); }

void prompts(const std::vector<barra>& bars, QStringList& r) {
  for (const barra& b : bars) {
    if (b.prompt.isEmpty()) continue;
    r << QString(b.prompt).remove(QLatin1Char('&')).trimmed();
    prompts(b.popup, r);
  }
}

QString fuente_de_la_guia() {
  QFile f(QStringLiteral(QV_DIR_FUENTES "/guia/guia_tolmira.html"));
  EXPECT_TRUE(f.open(QIODevice::ReadOnly));
  return QString::fromUtf8(f.readAll());
}

// A word of a PDF page where pdftotext finds it, in points from the page's
// top left corner.
struct palabra {
  QString texto;
  QRectF caja;
};
struct hoja {
  QSizeF tamano;
  std::vector<palabra> palabras;  // in the order the page draws them
};

std::vector<hoja> palabras_del_pdf(const std::filesystem::path& pdf) {
  QXmlStreamReader xml(prueba::salida_de_herramienta_pdf(QV_PDFTOTEXT,
                                                         {QStringLiteral("-raw"), QStringLiteral("-bbox")}, pdf,
                                                         {QStringLiteral("-")}));
  std::vector<hoja> hojas;
  while (!xml.atEnd()) {
    if (xml.readNext() != QXmlStreamReader::StartElement) continue;
    const QXmlStreamAttributes a = xml.attributes();
    auto n = [&](const char* k) { return a.value(QLatin1String(k)).toDouble(); };
    if (xml.name() == QLatin1String("page")) {
      hojas.push_back({QSizeF(n("width"), n("height")), {}});
    } else if (xml.name() == QLatin1String("word") && !hojas.empty()) {
      const QRectF caja(QPointF(n("xMin"), n("yMin")), QPointF(n("xMax"), n("yMax")));
      hojas.back().palabras.push_back({xml.readElementText(), caja});
    }
  }
  EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
  return hojas;
}

// The pages of a PDF as pdftoppm draws them, in grey.
std::vector<QImage> paginas_dibujadas(const std::filesystem::path& pdf, int puntos_por_pulgada) {
  QTemporaryDir dir;
  const std::filesystem::path raiz = ruta_qt(dir.path()) / "pagina";
  prueba::salida_de_herramienta_pdf(QV_PDFTOPPM,
                                    {QStringLiteral("-r"), QString::number(puntos_por_pulgada),
                                     QStringLiteral("-gray")},
                                    pdf, {QString::fromStdString(prueba::ruta_para_el_anfitrion(raiz))});
  std::vector<QImage> r;
  for (const QFileInfo& f : QDir(dir.path()).entryInfoList({QStringLiteral("*.pgm")}, QDir::Files, QDir::Name))
    r.push_back(QImage(f.filePath()).convertToFormat(QImage::Format_Grayscale8));
  return r;
}

// Whether letters are drawn in a word's box: a row of its pixels that goes
// from light to dark, whatever the background, or one dark from end to end
// with light beyond both ends (a dash). A rule the box lies on (the line over
// the page number, a table's border) is even along its row and goes on at
// least at one end.
bool hay_tinta(const QImage& pagina, const QRectF& caja, double escala) {
  const QRect dentro = QRect(QPoint(static_cast<int>(std::ceil(caja.left() * escala)),
                                    static_cast<int>(std::ceil(caja.top() * escala))),
                             QPoint(static_cast<int>(std::floor(caja.right() * escala)) - 1,
                                    static_cast<int>(std::floor(caja.bottom() * escala)) - 1))
                           .intersected(pagina.rect());
  auto gris = [&](int x, int y) { return x < 0 || x >= pagina.width() ? 255 : qGray(pagina.pixel(x, y)); };
  for (int y = dentro.top(); y <= dentro.bottom(); ++y) {
    int claro = 0, oscuro = 255;
    for (int x = dentro.left(); x <= dentro.right(); ++x) {
      claro = std::max(claro, gris(x, y));
      oscuro = std::min(oscuro, gris(x, y));
    }
    if (claro - oscuro >= 50) return true;
    if (std::min(gris(dentro.left() - 3, y), gris(dentro.right() + 3, y)) - claro >= 50) return true;
  }
  return false;
}

// A text with no blanks, line ends or pictures, its ligatures as letters:
// what pdftotext gives back of it whatever the line breaks.
QString sin_blancos(const QString& s) {
  return s.normalized(QString::NormalizationForm_KC)
      .remove(QRegularExpression(QStringLiteral("[\\s\\x{00a0}\\x{2028}\\x{2029}\\x{fffc}]")));
}

// The number a numbered list's item is drawn with; bullets are drawn, not
// written.
QString numero_de_item(const QTextBlock& b) {
  const QTextList* l = b.textList();
  return l && l->format().style() <= QTextListFormat::ListDecimal ? l->itemText(b) : QString();
}

// The text a paginated document draws on each page, page by page: the lines
// of its paragraphs in order (an item of a numbered list with its number),
// each on the page it falls on.
std::vector<QString> texto_por_pagina(QTextDocument& doc) {
  std::vector<QString> r(static_cast<size_t>(doc.pageCount()));
  for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
    const double arriba = doc.documentLayout()->blockBoundingRect(b).top();
    const QTextLayout* capa = b.layout();
    for (int i = 0; capa && i < capa->lineCount(); ++i) {
      const QTextLine l = capa->lineAt(i);
      const auto pagina = static_cast<size_t>((arriba + l.y() + l.height() / 2) / doc.pageSize().height());
      if (pagina >= r.size()) r.resize(pagina + 1);
      if (i == 0) r[pagina] += numero_de_item(b);
      r[pagina] += b.text().mid(l.textStart(), l.textLength());
    }
  }
  return r;
}

// The letters of a text in order of their codes: what two texts share when
// they hold the same lines in any order.
QString letras(QString s) {
  std::sort(s.begin(), s.end());
  return s;
}

class Guia : public testing::Test {
 protected:
  static void SetUpTestSuite() { texto_ = new QString(QString::fromStdString(prueba::texto_de_pdf(QV_GUIA_PDF))); }
  static const QString& texto() { return *texto_; }
  static QString* texto_;
};
QString* Guia::texto_ = nullptr;

TEST_F(Guia, NombraCadaComandoDelMenu) {
  QStringList comandos;
  prompts(definicion_menuppal(), comandos);
  ASSERT_GT(comandos.size(), 40);
  const QString t = plano(texto());
  for (const QString& c : comandos) EXPECT_TRUE(t.contains(c)) << "la guía no nombra «" << c.toStdString() << "»";
}

// Every menu path the guide's text gives ("Fórm. 3055 › Carga › Por Lote")
// is a command of the menu, bar by bar.
TEST(GuiaTexto, CadaCaminoDeMenuExiste) {
  const QString html = fuente_de_la_guia();
  const QRegularExpression camino(QStringLiteral("(?:<b>[^<]+</b>\\s*›\\s*)+<b>[^<]+</b>"));
  const QRegularExpression nombre(QStringLiteral("<b>([^<]+)</b>"));
  const std::vector<barra> menu = definicion_menuppal();
  int vistos = 0;
  for (auto m = camino.globalMatch(html); m.hasNext();) {
    const QString texto = m.next().captured(0);
    const std::vector<barra>* nivel = &menu;
    QStringList recorrido;
    for (auto n = nombre.globalMatch(texto); n.hasNext();) {
      const QString paso = n.next().captured(1).trimmed();
      recorrido << paso;
      const barra* hallada = nullptr;
      for (const barra& b : *nivel)
        if (QString(b.prompt).remove(QLatin1Char('&')).trimmed() == paso) hallada = &b;
      ASSERT_TRUE(hallada) << "la guía nombra un comando que no existe: " << recorrido.join(" › ").toStdString();
      nivel = &hallada->popup;
    }
    ++vistos;
  }
  EXPECT_GT(vistos, 10);
}

TEST_F(Guia, CadaPantallaTieneSuFiguraYSuLeyenda) {
  const QString t = plano(texto());
  const auto& ps = guia::pantallas();
  std::set<std::string> ids;
  int n = 0;
  for (const guia::pantalla& p : ps) {
    ids.insert(p.id);
    const QString leyenda = QStringLiteral("Figura %1. %2").arg(++n).arg(QString::fromUtf8(p.leyenda));
    EXPECT_TRUE(t.contains(leyenda)) << "falta la figura de " << p.id << ": " << leyenda.toStdString();
  }
  EXPECT_EQ(ids.size(), ps.size()) << "una pantalla repetida";

  // One picture per screen, each drawn once, none of them a blank thumbnail.
  const QStringList filas = prueba::salida_de_herramienta_pdf(QV_PDFIMAGES, {QStringLiteral("-list")}, QV_GUIA_PDF)
                                .split(QLatin1Char('\n'), Qt::SkipEmptyParts)
                                .mid(2);
  EXPECT_EQ(filas.size(), static_cast<qsizetype>(ps.size())) << filas.join(QLatin1Char('\n')).toStdString();
  for (const QString& f : filas) {
    const QStringList c = f.simplified().split(QLatin1Char(' '));
    ASSERT_GT(c.size(), 4);
    EXPECT_GT(c[3].toInt(), 150) << f.toStdString();  // width
    EXPECT_GT(c[4].toInt(), 100) << f.toStdString();  // height
  }
}

TEST(GuiaDisenos, CadaLoteNombraSusCamposYLasLetrasDeSusInstrumentos) {
  auto aforo = datos::crear_aforo();
  const auto& e = aforo->estructura();
  for (const datos::Formulario* const* f = datos::formularios(); f != datos::formularios() + 3; ++f) {
    const QString tabla = guia::diseno_lote((*f)->formula);
    SCOPED_TRACE(std::string((*f)->codigo));
    for (const tabla::Campo& c : (*f)->esquema_trabajo().campos)
      EXPECT_TRUE(tabla.contains(QStringLiteral("<td>%1</td>").arg(QString::fromStdString(c.nombre)))) << c.nombre;
    EXPECT_TRUE(tabla.contains(QStringLiteral("«%1»").arg(QString::fromLatin1((*f)->codigo.data(), 4))));
    // The instrument's row names exactly the letters of this form's instruments.
    const qsizetype desde = tabla.indexOf(QStringLiteral("<td>instrumen</td>"));
    ASSERT_GE(desde, 0);
    const QString fila = tabla.mid(desde, tabla.indexOf(QStringLiteral("</tr>"), desde) - desde);
    for (uint32_t n = 1; n <= aforo->total(); ++n) {
      const std::string_view form = texto::recortar(aforo->valor(n, e.posicion("cformula")));
      const QString letra =
          QStringLiteral("«%1»").arg(QString::fromLatin1(aforo->valor(n, e.posicion("cinstrumen")).data(), 1));
      EXPECT_EQ(fila.contains(letra), form == (*f)->codigo) << letra.toStdString();
      // The instrument's name as the catalogue writes it, capitals and all.
      const std::string_view desc = texto::recortar(aforo->valor(n, e.posicion("cdescri")));
      if (form == (*f)->codigo)
        EXPECT_TRUE(fila.contains(QString::fromLatin1(desc.data(), static_cast<qsizetype>(desc.size()))))
            << texto::utf8(desc);
    }
  }
}

TEST_F(Guia, ElIndiceLlevaALaPaginaDeCadaCapitulo) {
  // Page by page (pdftotext separates pages with a form feed); every chapter
  // heading of the contents must open the page the contents give for it.
  const QStringList paginas = texto().split(QLatin1Char('\f'));
  const QRegularExpression entrada(QStringLiteral("^(\\d+\\. [^\\n]+?)\\s+(\\d+)$"),
                                   QRegularExpression::MultilineOption);
  const QString indice = paginas.value(1);
  int vistas = 0;
  for (auto it = entrada.globalMatch(indice); it.hasNext();) {
    const auto m = it.next();
    const int pagina = m.captured(2).toInt();
    ASSERT_GT(pagina, 1);
    ASSERT_LE(pagina, paginas.size());
    EXPECT_TRUE(paginas[pagina - 1].trimmed().startsWith(m.captured(1).trimmed()))
        << m.captured(1).toStdString() << " no está al comienzo de la página " << pagina;
    ++vistas;
  }
  EXPECT_GE(vistas, 10) << indice.toStdString();
}

// The words that pdftotext finds in a PDF but its pages do not show: outside
// the page, or with no ink under them in the page as drawn. `vistas` counts
// the words looked at.
QStringList palabras_ocultas(const std::filesystem::path& pdf, size_t& vistas) {
  const std::vector<hoja> hojas = palabras_del_pdf(pdf);
  const std::vector<QImage> dibujos = paginas_dibujadas(pdf, 100);
  EXPECT_EQ(hojas.size(), dibujos.size());
  QStringList r;
  for (size_t i = 0; i < std::min(hojas.size(), dibujos.size()); ++i) {
    const double escala = dibujos[i].width() / hojas[i].tamano.width();
    for (const palabra& p : hojas[i].palabras) {
      ++vistas;
      if (!QRectF(QPointF(), hojas[i].tamano).contains(p.caja) || !hay_tinta(dibujos[i], p.caja, escala))
        r << QStringLiteral("página %1, %2 pt: %3").arg(i + 1).arg(p.caja.top(), 0, 'f', 1).arg(p.texto);
    }
  }
  return r;
}

// Where the text of a PDF's pages, without their page numbers, parts from
// the text of the document it was drawn from, page by page; empty when it
// does not.
std::string diferencia_con_el_documento(const std::filesystem::path& pdf, QTextDocument& doc) {
  const std::vector<QString> esperado = texto_por_pagina(doc);
  const std::vector<hoja> hojas = palabras_del_pdf(pdf);
  QString todo_leido;
  if (hojas.size() != esperado.size())
    return std::to_string(hojas.size()) + " páginas en lugar de " + std::to_string(esperado.size());
  for (size_t i = 0; i < hojas.size(); ++i) {
    QStringList ps;
    for (const palabra& p : hojas[i].palabras) ps << p.texto;
    if (i > 0) {  // every page but the cover ends with its number
      const QString pie = QStringLiteral("Quelvara — Guía Operativa Página %1 de %2").arg(i + 1).arg(hojas.size());
      const qsizetype n = pie.count(QLatin1Char(' ')) + 1;
      if (ps.mid(ps.size() - n).join(QLatin1Char(' ')) != pie)
        return "la página " + std::to_string(i + 1) + " no termina con su número";
      ps = ps.mid(0, ps.size() - n);
    }
    const QString leido = sin_blancos(ps.join(QString()));
    const QString debido = sin_blancos(esperado[i]);
    todo_leido += leido;
    qsizetype c = 0;
    while (c < debido.size() && c < leido.size() && debido[c] == leido[c]) ++c;
    if (c < debido.size() || c < leido.size())
      return "página " + std::to_string(i + 1) + ", carácter " + std::to_string(c) + ":\n  documento: «" +
             debido.mid(c - 40, 120).toStdString() + "»\n  PDF:       «" + leido.mid(c - 40, 120).toStdString() + "»";
  }
  // Whatever the layout says of where the lines are, the PDF holds all the
  // text of the document's paragraphs, once.
  QString parrafos;
  for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) parrafos += numero_de_item(b) + b.text();
  if (letras(sin_blancos(parrafos)) != letras(todo_leido))
    return "el PDF no tiene las letras de los párrafos del documento, cada una tantas veces como ellos";
  return {};
}

// Qt draws a paragraph whole on every page it touches, and the PDF keeps as
// text what the page's clip hides. Every word of the guide is seen on its
// page, and the pages joined give the guide's text once: no line is left out
// at the end of a page or drawn again on the next.
TEST_F(Guia, CadaRenglonSeVeUnaVezEnSuPagina) {
  size_t vistas = 0;
  const QStringList ocultas = palabras_ocultas(QV_GUIA_PDF, vistas);
  EXPECT_GT(vistas, 3000u);
  EXPECT_TRUE(ocultas.isEmpty()) << "palabras que no se ven:\n" << ocultas.join(QLatin1Char('\n')).toStdString();

  prueba::app_qt();
  const auto fotos = guia::capturar(ruta_qt(QStringLiteral(QV_DIR_FUENTES "/guia/ejemplos")),
                                    ruta_qt(QStringLiteral(QV_DIR_FUENTES "/reports")));
  const std::string diferencia = diferencia_con_el_documento(QV_GUIA_PDF, *guia::componer(fuente_de_la_guia(), fotos));
  EXPECT_TRUE(diferencia.empty()) << diferencia;
}

// The same over a text made to put every kind of paragraph across the end of
// a page somewhere: plain, items of lists, lines broken by <br>, table cells.
TEST(GuiaCompaginacion, TodaClaseDeParrafoSeCortaDondeTerminaLaPagina) {
  prueba::app_qt();
  std::map<std::string, QImage> fotos;
  QString h = QStringLiteral("<html><body><p>{{indice}}</p>");
  for (const guia::pantalla& p : guia::pantallas()) {
    QImage img(320, 200, QImage::Format_RGB32);
    img.fill(QColor(0x90, 0xa0, 0xb0));
    fotos.emplace(p.id, img);
    h += QStringLiteral("<p>{{pantalla:%1}}</p>").arg(QString::fromUtf8(p.id));
  }
  const QString frase = QStringLiteral("Renglón de relleno con palabras bastante largas para ocupar la página. ");
  for (int i = 0; i < 30; ++i) {
    const int n = 1 + i % 7;
    h += QStringLiteral("<h2>Parte %1</h2><p>%2</p>").arg(i).arg(frase.repeated(2 * n));
    h += QStringLiteral("<ul><li>%1</li><li>%2</li></ul>").arg(frase.repeated(n + 2), frase);
    h += QStringLiteral("<ol><li>%1</li></ol>").arg(frase.repeated(3 * n));
    QStringList renglones;
    for (int k = 0; k < n + 4; ++k) renglones << QStringLiteral("orden %1 --opcion valor%2").arg(i).arg(k);
    h += QStringLiteral("<pre>%1</pre><p>%2</p>")
             .arg(renglones.join(QLatin1Char('\n')), renglones.join(QStringLiteral("<br>")));
    h += QStringLiteral("<table border=\"1\" width=\"100%\"><tr><td>%1</td><td>%2</td></tr></table>")
             .arg(frase.repeated(n + 3), frase.repeated(1 + i % 3));
  }
  h += QStringLiteral("</body></html>");

  prueba::CarpetaTemporal dir;
  const std::filesystem::path pdf = dir.ruta() / "guia.pdf";
  guia::escribir_pdf(h, fotos, texto_ruta(pdf));
  size_t vistas = 0;
  const QStringList ocultas = palabras_ocultas(pdf, vistas);
  EXPECT_GT(vistas, 10000u);
  EXPECT_TRUE(ocultas.isEmpty()) << "palabras que no se ven:\n" << ocultas.join(QLatin1Char('\n')).toStdString();
  const std::string diferencia = diferencia_con_el_documento(pdf, *guia::componer(h, fotos));
  EXPECT_TRUE(diferencia.empty()) << diferencia;
}

}  // namespace
}  // namespace quelvara
