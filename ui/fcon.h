// What the consultation screens of the three forms share: a modeless window
// without window buttons, left only through "Salir", with the heading lines,
// a read-only grid over an open table and, on a double click, the sheet of
// the record with every field in full.
#pragma once

#include <QDialog>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "core/app/consulta.h"
#include "core/app/pramel.h"
#include "ui/modelo_tabla.h"

class QCheckBox;
class QLabel;
class QProgressBar;
class QTableView;
class QTimer;

namespace quelvara {

class pramel;
class btn_salir;

class fcon : public QWidget {
  Q_OBJECT
 public:
  ~fcon() override;

  QLabel* lbl_ayuda = nullptr;  // "Click en las columnas en rojo ..." (none on Form 9999)
  QTableView* grilla = nullptr;
  btn_salir* btn_salir1 = nullptr;
  // "Solo registros con observaciones": the grid keeps only the records the
  // presentation would reject, with the first message of each, and the hint
  // label gives their count. The check runs on a thread of its own when the
  // box is first ticked (the bar moves meanwhile) and again when the table
  // has changed since.
  QCheckBox* chk_observaciones = nullptr;
  QProgressBar* barra_revision = nullptr;
  // Where the count is given: lbl_ayuda, or, on a screen without it, a label
  // beside the box shown only while the box is ticked.
  QLabel* lbl_cuenta() const;
  // True while the check runs.
  bool revisando() const;

  modelo_tabla* modelo() const { return modelo_; }
  // As wide as the grid's columns (within the screen), never narrower than the texts.
  QSize sizeHint() const override;

  // A click on a header: a column that sorts sets its tag on the table and
  // goes to the first record; the others do nothing.
  void ordenar_por(int columna);
  // The sheet of the record on a row of the grid (a double click).
  void ver_fila(int fila);

 protected:
  fcon(pramel& oapp, datos::Formula f, const QString& titulo, QWidget* parent);

  // Creates a screen and shows it (modeless, deleted when it closes).
  template <class Pantalla>
  static Pantalla* crear_y_mostrar(pramel& oapp, QWidget* principal) {
    auto* p = new Pantalla(oapp, principal);
    p->mostrar();
    return p;
  }

  // Puts the grid over `t` with the form's columns; `ayuda` is the hint label
  // under the heading (empty: none), `tooltip` the grid's (empty: none, not
  // even the cells' texts, which may be long).
  void armar(tabla::Tabla& t, const QString& nombre_grilla, const QString& ayuda, const QString& tooltip);
  // A column shown by this screen rather than read from a field (Form 9999's description).
  virtual std::function<QString(uint32_t)> calculada(const consulta::Columna&) { return nullptr; }
  // The sheet of a record of the table: every field, as the grid shows it.
  virtual std::vector<consulta::Dato> ficha(uint32_t recno) const;
  virtual QString titulo_ficha() const;
  // The stored records (of the form's table) that a row of the grid's table
  // shows: the row itself, or on Form 9999 the pieces of its item. The span
  // may point at `recno`.
  virtual std::span<const uint32_t> guardados(const uint32_t& recno) const { return {&recno, 1}; }
  // The place of the message column when it is put in: after the reference.
  int lugar_observacion() const;
  // After a column was put in or taken out of the grid.
  virtual void columnas_cambiadas() {}
  // What the screen undoes when it closes, after the grid has let go of its model.
  virtual void al_cerrar() {}

  void closeEvent(QCloseEvent* e) override;
  void showEvent(QShowEvent* e) override;

  // Shows the screen centred, on its first record, with the grid focused.
  void mostrar();

  pramel& oapp_;
  const datos::Formula formula_;
  tabla::Tabla* tabla_ = nullptr;

 private:
  void soltar_modelo();
  void al_marcar(bool marcada);
  void revisar();
  void vigilar();
  void tomar_revision();
  void sin_filtro();
  void mostrar_hallazgo();
  tabla::Tabla& guardada() const { return oapp_.tabla_abierta(formula_); }
  // The rows of the presentation check of the stored records a row shows, record after record.
  std::vector<validacion::Observaciones::Fila> observaciones_de(uint32_t recno) const;
  modelo_tabla* modelo_ = nullptr;
  QLabel* lbl_observaciones_ = nullptr;
  QString ayuda_;
  QTimer* vigia_ = nullptr;
  std::unique_ptr<consulta::Revision> revision_;       // the check while it runs
  std::optional<validacion::Observaciones> hallazgo_;  // what the last check found
  uint64_t hallazgo_cambios_ = 0;                      // the table's count of changes it was made on
  int columna_observacion_ = -1;                       // the message column while the box is ticked
  bool centrada_ = false;
  QSize tamanio_;
};

// The read-only sheet of one record: each field's label and its value in
// full, long texts wrapped; "Cerrar" or Escape closes it.
class ficha_registro : public QDialog {
  Q_OBJECT
 public:
  ficha_registro(const QString& titulo, const std::vector<consulta::Dato>& datos, QWidget* parent = nullptr);
  // The values shown, by label (UTF-8 label -> shown text), for tests and callers.
  QString valor(const QString& etiqueta) const;
};

}  // namespace quelvara
