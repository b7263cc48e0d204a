#include "ui/modelo_berror.h"

namespace quelvara {

namespace {

QString q(std::string_view latin1) {
  return QString::fromLatin1(latin1.data(), static_cast<qsizetype>(latin1.size()));
}

}  // namespace

modelo_berror::modelo_berror(modelo_tabla* base, const carga::Diagnostico* detalle, QObject* parent)
    : QAbstractTableModel(parent), base_(base), detalle_(detalle) {
  if (detalle_ && !detalle_->describe(base_->tabla())) detalle_ = nullptr;
  connect(base_, &QAbstractItemModel::modelReset, this, [this] {
    beginResetModel();
    fila_cache_ = -1;
    endResetModel();
  });
}

carga::Detalle modelo_berror::detalle(int fila) const {
  if (!detalle_) return {};
  if (fila != fila_cache_) {
    cache_ = detalle_->detalle(base_->tabla(), base_->recno(fila));
    fila_cache_ = fila;
  }
  return cache_;
}

int modelo_berror::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : base_->rowCount(); }

int modelo_berror::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : base_->columnCount() + kExtra;
}

QVariant modelo_berror::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount()) return {};
  const int propias = base_->columnCount();
  if (index.column() < propias) return base_->data(base_->index(index.row(), index.column()), role);
  const int extra = index.column() - propias;
  if (role == Qt::TextAlignmentRole)
    return QVariant::fromValue(Qt::Alignment((extra == 1 ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter));
  if (role != Qt::DisplayRole && role != Qt::ToolTipRole) return {};
  const carga::Detalle d = detalle(index.row());
  switch (extra) {
    case 0: return q(d.nombre);
    case 1:
      if (d.desde <= 0) return QString();
      return d.desde == d.hasta ? QString::number(d.desde) : QStringLiteral("%1-%2").arg(d.desde).arg(d.hasta);
    case 2: return q(d.hallado);
    default: return q(d.esperado);
  }
}

QVariant modelo_berror::headerData(int section, Qt::Orientation orientation, int role) const {
  const int propias = base_->columnCount();
  if (section < propias) return base_->headerData(section, orientation, role);
  if (role != Qt::DisplayRole || orientation != Qt::Horizontal || section >= columnCount()) return {};
  static const char* const titulos[kExtra] = {"Nombre del campo", "Columnas", "Texto encontrado", "Forma esperada"};
  return QString::fromUtf8(titulos[section - propias]);
}

Qt::ItemFlags modelo_berror::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

}  // namespace quelvara
