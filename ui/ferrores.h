// The validation error list: the rows of berror left by the last check, in
// the order of record and field number, each explained (field name, columns
// in the batch line, text found, expected shape) after its own columns; a
// summary above the grid; "Imprimir", "Exportar", "Exportar planilla…" and
// "Salir". A double click
// on a row shows its whole batch line.
#pragma once

#include <QDialog>
#include <string_view>

class QLabel;
class QModelIndex;
class QPushButton;
class QTableView;

namespace quelvara {

class pramel;
class modelo_tabla;
class btn_salir;

class ferrores : public QDialog {
  Q_OBJECT
 public:
  ferrores(pramel& oapp, const QString& formula, QWidget* parent = nullptr);
  ~ferrores() override;

  // Opens the screen modally and returns when the user leaves it.
  static void mostrar(pramel& oapp, std::string_view formula, QWidget* parent = nullptr);

  QString cformula;
  QLabel* lbl_aviso = nullptr;    // what the whole file looks like, when it looks wrong
  QLabel* lbl_resumen = nullptr;  // records read, with errors, rows, most frequent messages
  QTableView* grdBerror = nullptr;
  QPushButton* btn_imprimir = nullptr;
  QPushButton* btn_exportar = nullptr;
  QPushButton* btn_planilla = nullptr;
  btn_salir* cb_salir = nullptr;

  // Runs the error list report over berror in the grid's order, with its
  // last page of the count per message.
  void imprimir();
  // Asks where, and saves the rows as a spreadsheet file (CSV).
  void exportar();
  // Asks where, and saves the rows as validar prints them in a spreadsheet file (.xlsx).
  void exportar_planilla();
  // The whole batch line of the grid row, its field highlighted.
  void ver_linea(int fila);

  // Only "Salir" closes the screen: Escape and the window manager's close do not.
  void reject() override;

 protected:
  void showEvent(QShowEvent* e) override;

 private:
  pramel& oapp_;
  modelo_tabla* modelo_ = nullptr;
};

}  // namespace quelvara
