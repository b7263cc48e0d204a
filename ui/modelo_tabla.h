// A read-only grid model over an open table: the records that pass a filter,
// in the table's current order. It keeps only their record numbers and reads
// each value when the view asks for it, so a large table opens at once.
#pragma once

#include <QAbstractTableModel>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/tabla/tabla.h"

namespace quelvara {

class modelo_tabla : public QAbstractTableModel {
  Q_OBJECT
 public:
  struct Columna {
    int campo = 0;   // field index, from 0
    QString titulo;  // header
    // Display text of a stored value (ISO 8859-1); when empty, the value
    // without trailing blanks (and, in N fields, without leading ones).
    std::function<QString(std::string_view)> formato;
    // When set, the column shows this text of the record instead of the field's.
    std::function<QString(uint32_t recno)> calculada;
    // The tag that a click on the header sets (the screen does it); the header
    // of such a column is shown in red. Empty: the header does nothing.
    std::string orden;
    // Horizontal alignment; none: right for N fields, left for the others.
    Qt::Alignment alineacion = {};
  };

  // A computed column.
  // A column computed from the whole record rather than shown from one field.
  static Columna calculada(const QString& titulo, std::function<QString(uint32_t recno)> texto,
                           bool a_la_derecha = false);

  // A column by field name; throws tabla::ErrorTabla for a name the table lacks.
  static Columna columna(const tabla::Tabla& t, std::string_view nombre, const QString& titulo,
                         std::function<QString(std::string_view)> formato = nullptr);

  modelo_tabla(const tabla::Tabla& t, std::vector<Columna> columnas, tabla::Tabla::Filtro filtro = nullptr,
               QObject* parent = nullptr);

  // Takes the records again (after the table, its order or the filter changed).
  void recargar();
  void fijar_filtro(tabla::Tabla::Filtro filtro);
  // Lists exactly these records, in this order, found by the caller (a
  // lookup that need not scan the table); recargar() keeps to them, less
  // those deleted since. Until a model is given records or a filter it lists
  // none when made with `vacio`.
  void fijar_recnos(std::vector<uint32_t> recnos);
  struct vacio_t {};
  static constexpr vacio_t vacio{};
  modelo_tabla(const tabla::Tabla& t, std::vector<Columna> columnas, vacio_t, QObject* parent = nullptr);

  // The tooltip of every cell (an empty text: none); until set, each cell's own text.
  void fijar_ayuda(const QString& ayuda) { ayuda_ = ayuda; }
  const Columna& columna(int c) const { return columnas_.at(static_cast<size_t>(c)); }
  // A column put in at place `c` (0 to columnCount()), or taken out.
  void insertar_columna(int c, Columna columna);
  void quitar_columna(int c);

  uint32_t recno(int fila) const;     // 0 for a row out of range
  int fila_de(uint32_t recno) const;  // -1 when not listed
  const tabla::Tabla& tabla() const { return t_; }

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

 private:
  const tabla::Tabla& t_;
  std::vector<Columna> columnas_;
  tabla::Tabla::Filtro filtro_;
  std::vector<uint32_t> recnos_;
  std::optional<QString> ayuda_;
  bool propios_ = false;  // recnos_ were given by fijar_recnos (or none yet)
};

}  // namespace quelvara
