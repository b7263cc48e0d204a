// The multi-line description box: free text without length limit that
// selects its whole content when it receives the focus, by the keyboard or by
// a click (then once the button is released, unless the click selected text),
// as the field boxes do. Its value is ISO
// 8859-1; a character that ISO 8859-1 lacks (typographic quotes pasted from
// elsewhere) becomes a control character, which the description cleaning
// turns into a blank like any other character it does not admit.
#pragma once

#include <QPlainTextEdit>
#include <string>
#include <string_view>

namespace quelvara {

class edt_descripcion : public QPlainTextEdit {
  Q_OBJECT
 public:
  explicit edt_descripcion(QWidget* parent = nullptr);

  std::string valor() const;
  void fijar(std::string_view latin1);

 protected:
  void focusInEvent(QFocusEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;

 private:
  bool al_soltar_ = false;
};

}  // namespace quelvara
