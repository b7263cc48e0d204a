// The date box: a calendar date typed and shown as dd/mm/yyyy. The box holds
// on to the focus while its date is half-typed or impossible (only the
// screen's "Salir" can be reached then), saying why beside it with a beep.
// A separator typed after one digit completes the day or the month ("5/1/2024"
// is 05/01/2024); a first digit that can only be a units digit (a day from 4,
// a month from 2) moves on by itself. The whole content is selected when the
// box receives the focus.
#pragma once

#include <QLineEdit>
#include <QValidator>
#include <string>
#include <string_view>

#include "ui/teclado.h"

namespace quelvara {

class txt_fecha8 : public QLineEdit, public control_con_salida {
  Q_OBJECT
 public:
  explicit txt_fecha8(QWidget* parent = nullptr);

  // The date as YYYYMMDD, "" when the box is empty; when the date is only
  // partly typed, the digits typed (never a valid YYYYMMDD).
  std::string aaaammdd() const;
  bool vacia() const;
  // Shows a YYYYMMDD date; a blank or invalid text empties the box.
  void fijar(std::string_view aaaammdd);

  // False (the reason shown, a beep) while the box holds a half-typed or
  // impossible date.
  bool admite_salida() override;
  // Why the box was last refused ("" while its date is good or empty).
  QString motivo() const { return motivo_; }

 protected:
  void focusInEvent(QFocusEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;

 private:
  void separador();
  void completar(int posicion, QChar digito);
  void revisar();
  void avisar();

  QString motivo_;
  bool avisado_ = false;  // the current impossible date was already reported
};

// The rule of the box over its masked text "dd/mm/yyyy" (blank positions as
// ' '): Invalid as soon as the digits typed cannot start a real date.
class validador_fecha8 : public QValidator {
  Q_OBJECT
 public:
  using QValidator::QValidator;
  State validate(QString& texto, int& pos) const override;
};

}  // namespace quelvara
