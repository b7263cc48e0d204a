#include "ui/modelo_tabla.h"

#include <QColor>
#include <algorithm>

#include "core/comun/texto.h"

namespace quelvara {

namespace {

QString q(std::string_view latin1) {
  return QString::fromLatin1(latin1.data(), static_cast<qsizetype>(latin1.size()));
}

}  // namespace

modelo_tabla::Columna modelo_tabla::columna(const tabla::Tabla& t, std::string_view nombre, const QString& titulo,
                                            std::function<QString(std::string_view)> formato) {
  int p = t.estructura().posicion(nombre);
  if (p < 0)
    throw tabla::ErrorTabla(texto::latin1("La tabla no tiene el campo «") + std::string(nombre) + texto::latin1("»."));
  Columna c;
  c.campo = p;
  c.titulo = titulo;
  c.formato = std::move(formato);
  return c;
}

modelo_tabla::Columna modelo_tabla::calculada(const QString& titulo, std::function<QString(uint32_t recno)> texto,
                                              bool a_la_derecha) {
  Columna c;
  c.titulo = titulo;
  c.calculada = std::move(texto);
  c.alineacion = a_la_derecha ? Qt::AlignRight : Qt::AlignLeft;
  return c;
}

modelo_tabla::modelo_tabla(const tabla::Tabla& t, std::vector<Columna> columnas, tabla::Tabla::Filtro filtro,
                           QObject* parent)
    : QAbstractTableModel(parent), t_(t), columnas_(std::move(columnas)), filtro_(std::move(filtro)) {
  recnos_ = t_.recorrido(filtro_);
}

modelo_tabla::modelo_tabla(const tabla::Tabla& t, std::vector<Columna> columnas, vacio_t, QObject* parent)
    : QAbstractTableModel(parent), t_(t), columnas_(std::move(columnas)), propios_(true) {}

void modelo_tabla::recargar() {
  beginResetModel();
  if (propios_) std::erase_if(recnos_, [this](uint32_t r) { return r > t_.total() || t_.borrado(r); });
  else recnos_ = t_.recorrido(filtro_);
  endResetModel();
}

void modelo_tabla::fijar_filtro(tabla::Tabla::Filtro filtro) {
  filtro_ = std::move(filtro);
  propios_ = false;
  recargar();
}

void modelo_tabla::fijar_recnos(std::vector<uint32_t> recnos) {
  beginResetModel();
  recnos_ = std::move(recnos);
  propios_ = true;
  endResetModel();
}

void modelo_tabla::insertar_columna(int c, Columna columna) {
  c = std::clamp(c, 0, columnCount());
  beginInsertColumns(QModelIndex(), c, c);
  columnas_.insert(columnas_.begin() + c, std::move(columna));
  endInsertColumns();
}

void modelo_tabla::quitar_columna(int c) {
  if (c < 0 || c >= columnCount()) return;
  beginRemoveColumns(QModelIndex(), c, c);
  columnas_.erase(columnas_.begin() + c);
  endRemoveColumns();
}

uint32_t modelo_tabla::recno(int fila) const {
  return fila >= 0 && static_cast<size_t>(fila) < recnos_.size() ? recnos_[static_cast<size_t>(fila)] : 0;
}

int modelo_tabla::fila_de(uint32_t r) const {
  auto it = std::find(recnos_.begin(), recnos_.end(), r);
  return it == recnos_.end() ? -1 : static_cast<int>(it - recnos_.begin());
}

int modelo_tabla::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(recnos_.size());
}

int modelo_tabla::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(columnas_.size());
}

QVariant modelo_tabla::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount()) return {};
  const Columna& c = columnas_[static_cast<size_t>(index.column())];
  const bool numerico = t_.estructura().campos[static_cast<size_t>(c.campo)].tipo == tabla::Tipo::Numerico;
  if (role == Qt::TextAlignmentRole)
    return QVariant::fromValue(Qt::Alignment((c.alineacion ? c.alineacion
                                              : numerico   ? Qt::AlignRight
                                                           : Qt::AlignLeft) |
                                             Qt::AlignVCenter));
  if (role == Qt::ToolTipRole && ayuda_) return ayuda_->isEmpty() ? QVariant() : QVariant(*ayuda_);
  if (role != Qt::DisplayRole && role != Qt::ToolTipRole) return {};
  uint32_t r = recnos_[static_cast<size_t>(index.row())];
  if (c.calculada) return c.calculada(r);
  std::string_view v = t_.valor(r, c.campo);
  if (c.formato) return c.formato(v);
  return q(numerico ? texto::recortar(v) : texto::recortar_der(v));
}

QVariant modelo_tabla::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || section < 0 || section >= columnCount()) return {};
  const Columna& c = columnas_[static_cast<size_t>(section)];
  if (role == Qt::ForegroundRole && !c.orden.empty()) return QColor(Qt::red);
  if (role != Qt::DisplayRole) return {};
  return c.titulo;
}

Qt::ItemFlags modelo_tabla::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

}  // namespace quelvara
