// The date box: a calendar date typed and shown as dd/mm/yyyy. A keystroke
// that would make an impossible date is refused; the whole content is selected
// when the box receives the focus.
#pragma once

#include <QLineEdit>
#include <QValidator>
#include <string>
#include <string_view>

namespace quelvara {

class txt_fecha8 : public QLineEdit {
  Q_OBJECT
 public:
  explicit txt_fecha8(QWidget* parent = nullptr);

  // The date as YYYYMMDD, "" when the box is empty; when the date is only
  // partly typed, the digits typed (never a valid YYYYMMDD).
  std::string aaaammdd() const;
  bool vacia() const;
  // Shows a YYYYMMDD date; a blank or invalid text empties the box.
  void fijar(std::string_view aaaammdd);

 protected:
  void focusInEvent(QFocusEvent* e) override;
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
