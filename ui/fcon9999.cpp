#include "ui/fcon9999.h"

#include <QHeaderView>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTableView>
#include <algorithm>
#include <cstring>

#include "core/app/pramel.h"
#include "core/datos/esquemas.h"

namespace quelvara {

namespace {

// Draws a long description from only as many characters as could fit in the
// cell: laying out the whole text of every visible row (over a thousand
// characters each) only to cut it would slow the scrolling.
class descripcion_corta : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

 protected:
  void initStyleOption(QStyleOptionViewItem* o, const QModelIndex& i) const override {
    QStyledItemDelegate::initStyleOption(o, i);
    const qsizetype caben = std::max(64, o->rect.width() / 2);  // no character is narrower than 2 pixels
    if (o->text.size() > caben) o->text.truncate(caben);
  }
};

}  // namespace

fcon9999::fcon9999(pramel& oapp, QWidget* parent)
    : fcon(oapp, datos::Formula::F9999, QString::fromUtf8("Consulta Fórmula 9999 - Quelvara"), parent),
      temp_(std::make_unique<consulta::temp_9999>(*oapp.f9999)) {
  setObjectName(QStringLiteral("fcon9999"));
  // The grid reads temp_9999 only; its tag ref is already its order.
  armar(temp_->tabla(), QStringLiteral("Grid1"), QString(), QString());
  // Neither moved nor resized: the columns keep their places and widths.
  grilla->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  grilla->horizontalHeader()->setStretchLastSection(true);
  descripcion_ = new descripcion_corta(grilla);
  columnas_cambiadas();
  // The description fills the rest of the width: nothing to scroll sideways.
  grilla->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // A click in the description or Ctrl+End would still scroll it sideways,
  // with no bar to come back, hiding the reference: it stays at its start.
  QScrollBar* lado = grilla->horizontalScrollBar();
  connect(lado, &QScrollBar::valueChanged, lado, [lado](int v) {
    if (v != 0) lado->setValue(0);
  });
}

fcon9999::~fcon9999() = default;

std::function<QString(uint32_t)> fcon9999::calculada(const consulta::Columna& c) {
  if (std::strcmp(c.campo, "descri") != 0) return nullptr;
  const consulta::temp_9999* t = temp_.get();
  return [t](uint32_t recno) {
    const std::string d = t->descri(recno);
    return QString::fromLatin1(d.data(), static_cast<qsizetype>(d.size()));
  };
}

std::vector<consulta::Dato> fcon9999::ficha(uint32_t recno) const { return consulta::ficha(*temp_, recno); }

std::span<const uint32_t> fcon9999::guardados(const uint32_t& recno) const {
  return temp_ ? temp_->registros(recno) : std::span<const uint32_t>();
}

// The description stays last, wherever a column is put in.
void fcon9999::columnas_cambiadas() {
  const int ultima = modelo()->columnCount() - 1;
  for (int c = 0; c < ultima; ++c) grilla->setItemDelegateForColumn(c, nullptr);
  grilla->setItemDelegateForColumn(ultima, descripcion_);
}

void fcon9999::al_cerrar() { temp_.reset(); }

}  // namespace quelvara
