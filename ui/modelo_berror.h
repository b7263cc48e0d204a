// The error list's grid model: the columns of berror (through modelo_tabla)
// followed by the explanation of each row that the application keeps beside
// berror (core/carga/detalle.h): field name, columns, text found, expected
// shape. The extra cells are computed when the view asks for them.
#pragma once

#include <QAbstractTableModel>
#include <cstdint>
#include <optional>

#include "core/carga/detalle.h"
#include "ui/modelo_tabla.h"

namespace quelvara {

class modelo_berror : public QAbstractTableModel {
  Q_OBJECT
 public:
  // `detalle` may be null or describe other rows: the extra columns stay empty then.
  modelo_berror(modelo_tabla* base, const carga::Diagnostico* detalle, QObject* parent = nullptr);

  static constexpr int kExtra = 4;
  modelo_tabla* base() const { return base_; }
  // The explanation of a grid row; an empty one when there is none.
  carga::Detalle detalle(int fila) const;

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

 private:
  modelo_tabla* base_;
  const carga::Diagnostico* detalle_;
  // The view asks for the cells of a row one after the other: the row explained last.
  mutable int fila_cache_ = -1;
  mutable carga::Detalle cache_;
};

}  // namespace quelvara
