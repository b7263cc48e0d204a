// A read-only view of one whole batch line: a ruler of column numbers above
// it and the columns of the field in error highlighted, so that the clerk
// need not count characters. Opened from the error list.
#pragma once

#include <QDialog>
#include <string>

#include "core/carga/detalle.h"

class QLabel;
class QPlainTextEdit;

namespace quelvara {

class btn_salir;

class flinea_lote : public QDialog {
  Q_OBJECT
 public:
  // `linea`: the line as in the file (ISO 8859-1, without its line end);
  // `ancho`: the characters of the form's batch line.
  flinea_lote(uint32_t nroreg, const std::string& linea, const carga::Detalle& d, int ancho,
              QWidget* parent = nullptr);

  // The ruler and the line as shown: tens, units, then the line, whose
  // control bytes show as ¤ so that every character keeps its column.
  static QString texto_de(const std::string& linea);

  QLabel* lbl_campo = nullptr;
  QPlainTextEdit* txt_linea = nullptr;
  btn_salir* cb_salir = nullptr;
};

}  // namespace quelvara
