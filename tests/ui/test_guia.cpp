// The operating guide as built: read back as text, it names every command of
// the menu and carries every screen picture with its caption; its table of
// contents points at the pages where the chapters are.
#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>
#include <QStringList>
#include <set>

#include "core/comun/texto.h"
#include "core/datos/catalogos.h"
#include "guia/documento.h"
#include "tests/ui/apoyo_qt.h"
#include "ui/menuppal.h"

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
  QFile f(QStringLiteral(QV_DIR_FUENTES "/guia/guia_tolmira.html"));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QString html = QString::fromUtf8(f.readAll());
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

}  // namespace
}  // namespace quelvara
