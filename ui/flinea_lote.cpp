#include "ui/flinea_lote.h"
#include "ui/ventana_fija.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTextBlock>
#include <QVBoxLayout>
#include <algorithm>

#include "ui/varios.h"

namespace quelvara {

namespace {

QString q(std::string_view latin1) {
  return QString::fromLatin1(latin1.data(), static_cast<qsizetype>(latin1.size()));
}

// Columns desde..hasta (1-based) of text line `bloque` of the view.
QTextEdit::ExtraSelection tramo(QPlainTextEdit* e, int bloque, int desde, int hasta, const QTextCharFormat& f) {
  QTextEdit::ExtraSelection s;
  QTextCursor c(e->document()->findBlockByNumber(bloque));
  const int largo = c.block().length() - 1;
  desde = std::clamp(desde, 1, std::max(1, largo));
  hasta = std::clamp(hasta, desde, std::max(desde, largo));
  c.movePosition(QTextCursor::Right, QTextCursor::MoveAnchor, desde - 1);
  c.movePosition(QTextCursor::Right, QTextCursor::KeepAnchor, hasta - desde + 1);
  s.cursor = c;
  s.format = f;
  return s;
}

}  // namespace

QString flinea_lote::texto_de(const std::string& linea) {
  const int n = std::max<int>(static_cast<int>(linea.size()), 1);
  QString decenas(n, QLatin1Char(' ')), unidades(n, QLatin1Char(' '));
  for (int c = 1; c <= n; ++c) {
    unidades[c - 1] = QLatin1Char(static_cast<char>('0' + c % 10));
    if (c % 10 == 0) {
      const QString num = QString::number(c);
      for (int k = 0; k < num.size(); ++k) decenas[c - num.size() + k] = num[k];
    }
  }
  QString l = q(linea);
  for (QChar& ch : l)
    if (ch.unicode() < 0x20 || ch.unicode() == 0x7F) ch = QChar(0xA4);
  return decenas + QLatin1Char('\n') + unidades + QLatin1Char('\n') + l;
}

flinea_lote::flinea_lote(uint32_t nroreg, const std::string& linea, const carga::Detalle& d, int ancho,
                         QWidget* parent)
    : QDialog(parent, kVentanaFija) {
  fijar_ventana(*this);
  setObjectName(QStringLiteral("flinea_lote"));
  setWindowTitle(QString::fromUtf8("Línea del lote - registro %1").arg(nroreg));
  setModal(true);

  QString campo;
  if (d.desde > 0) {
    campo = QString::fromUtf8("Campo «%1», columnas %2 a %3.").arg(q(d.nombre)).arg(d.desde).arg(d.hasta);
    if (!d.hallado.empty() && d.nombre != "registro") campo += QString::fromUtf8(" Encontrado: %1.").arg(q(d.hallado));
    if (!d.esperado.empty()) campo += QString::fromUtf8(" Se espera: %1.").arg(q(d.esperado));
  }
  const int largo = static_cast<int>(linea.size());
  campo += QString::fromUtf8(largo == ancho ? "  (La línea tiene %1 caracteres.)"
                                            : "  (La línea tiene %1 caracteres; la fórmula espera %2.)")
               .arg(largo)
               .arg(ancho);
  lbl_campo = new QLabel(campo.trimmed(), this);
  lbl_campo->setObjectName(QStringLiteral("lbl_campo"));
  lbl_campo->setWordWrap(true);
  lbl_campo->setTextInteractionFlags(Qt::TextSelectableByMouse);

  txt_linea = new QPlainTextEdit(this);
  txt_linea->setObjectName(QStringLiteral("txt_linea"));
  txt_linea->setReadOnly(true);
  txt_linea->setLineWrapMode(QPlainTextEdit::NoWrap);
  txt_linea->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  txt_linea->setPlainText(texto_de(linea));

  QList<QTextEdit::ExtraSelection> marcas;
  if (largo > ancho) {
    // What lies past the layout is not read.
    QTextCharFormat gris;
    gris.setForeground(palette().color(QPalette::Disabled, QPalette::Text));
    marcas << tramo(txt_linea, 2, ancho + 1, largo, gris);
  }
  if (d.desde > 0) {
    QTextCharFormat resalte;
    resalte.setBackground(QColor(255, 214, 102));
    resalte.setFontWeight(QFont::Bold);
    for (int b = 0; b < 3; ++b) marcas << tramo(txt_linea, b, d.desde, d.hasta, resalte);
  }
  txt_linea->setExtraSelections(marcas);

  cb_salir = new btn_salir(QString::fromUtf8("Vuelve a la lista de errores"), this);
  auto* botones = new QHBoxLayout;
  botones->addStretch();
  botones->addWidget(cb_salir);
  botones->addStretch();
  auto* todo = new QVBoxLayout(this);
  todo->addWidget(lbl_campo);
  todo->addWidget(txt_linea);
  todo->addLayout(botones);

  // Wide enough for the whole line where the screen allows, the field in view.
  const QFontMetrics fm(txt_linea->font());
  int ancho_px = fm.horizontalAdvance(QString(std::max(largo, 40) + 4, QLatin1Char('M'))) + 40;
  int alto_px = fm.height() * 4 + 120;
  if (QScreen* s = screen()) ancho_px = std::min(ancho_px, s->availableGeometry().width() * 9 / 10);
  resize(ancho_px, alto_px);
  if (d.desde > 0) {
    QTextCursor c(txt_linea->document()->findBlockByNumber(2));
    c.movePosition(QTextCursor::Right, QTextCursor::MoveAnchor, std::min(d.hasta, largo));
    txt_linea->setTextCursor(c);
    txt_linea->ensureCursorVisible();
  }
}

}  // namespace quelvara
