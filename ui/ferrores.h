// The validation error list: the rows of berror left by the last check, in
// the order of record and field number, with "Imprimir" and "Salir".
#pragma once

#include <QDialog>
#include <string_view>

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
  QTableView* grdBerror = nullptr;
  QPushButton* btn_imprimir = nullptr;
  btn_salir* cb_salir = nullptr;

  // Runs the error list report over berror in the grid's order.
  void imprimir();

  // Only "Salir" closes the screen: Escape and the window manager's close do not.
  void reject() override;

 protected:
  void showEvent(QShowEvent* e) override;

 private:
  pramel& oapp_;
  modelo_tabla* modelo_ = nullptr;
};

}  // namespace quelvara
