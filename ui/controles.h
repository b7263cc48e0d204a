// The field controls of the entry and consultation screens: one class per kind
// of record field, so that a field has the same input rule, length and letter
// case on every screen. Every box selects its whole content when it receives
// the focus, so that the first key typed replaces it.
//
// Text values are ISO 8859-1 (std::string), as the tables hold them; numbers
// with decimals are whole hundredths, never binary floating point.
#pragma once

#include <QGroupBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QValidator>
#include <QWidget>
#include <string>
#include <string_view>

namespace quelvara {

// The base of the boxes: the whole content is selected when the box gets the
// focus, by the keyboard or by a click (then once the button is released,
// unless the click selected some text itself).
class caja_campo : public QLineEdit {
  Q_OBJECT
 public:
  explicit caja_campo(QWidget* parent = nullptr) : QLineEdit(parent) {}

 protected:
  void focusInEvent(QFocusEvent* e) override;
  void focusOutEvent(QFocusEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;

 private:
  bool al_soltar_ = false;
  bool recien_enfocada_ = false;  // no click inside it yet since it got the focus
};

// A free-text box of at most `largo` characters, upper case as typed when
// `mayusculas` is set. Characters that ISO 8859-1 lacks are refused; control
// characters (a pasted tab or line break) become blanks.
class txt_texto : public caja_campo {
  Q_OBJECT
 public:
  txt_texto(int largo, bool mayusculas, QWidget* parent = nullptr);

  std::string valor() const;            // ISO 8859-1, as typed (not padded)
  void fijar(std::string_view latin1);  // stored text; trailing blanks dropped
  bool vacio() const;                   // blank or nothing
};

class txt_c10 : public txt_texto {
  Q_OBJECT
 public:
  explicit txt_c10(QWidget* parent = nullptr) : txt_texto(10, true, parent) {}
};

class txt_locpcia : public txt_texto {
  Q_OBJECT
 public:
  explicit txt_locpcia(QWidget* parent = nullptr) : txt_texto(25, true, parent) {}
};

class txt_obs : public txt_texto {
  Q_OBJECT
 public:
  explicit txt_obs(QWidget* parent = nullptr) : txt_texto(20, true, parent) {}
};

// A whole number of at most `cifras` digits, 0 when empty; shown without
// leading zeros.
class txt_entero : public caja_campo {
  Q_OBJECT
 public:
  txt_entero(int cifras, QWidget* parent = nullptr);

  long long valor() const;
  void fijar(long long n);
  // Admits up to `cifras` digits from now on.
  void ampliar(int cifras);
  int cifras() const { return cifras_; }

 protected:
  void focusOutEvent(QFocusEvent* e) override;

 private:
  int cifras_;
};

class txt_cuotas : public txt_entero {
  Q_OBJECT
 public:
  explicit txt_cuotas(QWidget* parent = nullptr) : txt_entero(3, parent) {}
};

// Mask "99999"; the screens widen it to six digits with ampliar(6).
class txt_refer : public txt_entero {
  Q_OBJECT
 public:
  explicit txt_refer(QWidget* parent = nullptr) : txt_entero(5, parent) {}
};

// A number with two decimals typed and shown the Argentine way: a decimal
// comma and a thousands point (1.234,56). Digits, the comma and points are
// taken as typed; the decimal key of the numeric keypad gives the comma, and
// without a comma a last point before one or two digits is the decimal mark
// (1234.56 is 1.234,56). Leaving the box shows the value in full form. The value is whole
// hundredths: at most `enteros` whole digits and two decimals.
class txt_decimal : public caja_campo {
  Q_OBJECT
 public:
  txt_decimal(int enteros, QWidget* parent = nullptr);

  long long centesimos() const;
  void fijar(long long centesimos);  // shown in full form; emits no textEdited
  long long maximo() const;          // the largest value, in hundredths

 protected:
  void focusOutEvent(QFocusEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;

 private:
  int enteros_;
};

// Mask "999,999,999.99": up to 999.999.999,99.
class txt_importe : public txt_decimal {
  Q_OBJECT
 public:
  explicit txt_importe(QWidget* parent = nullptr) : txt_decimal(9, parent) {}
};

// Mask "999.99": up to 999,99.
class txt_tasa : public txt_decimal {
  Q_OBJECT
 public:
  explicit txt_tasa(QWidget* parent = nullptr) : txt_decimal(3, parent) {}
};

// A CUIT, CUIL or CDI, mask "99-99999999-9": the dashes are shown but are not
// part of the value, which is the digits typed (11 when complete).
class txt_cuit : public caja_campo {
  Q_OBJECT
 public:
  explicit txt_cuit(QWidget* parent = nullptr);

  std::string valor() const;
  void fijar(std::string_view digitos);  // emits no textEdited
  bool vacio() const { return valor().empty(); }
};

// Two options with values 1 and 2, 1 at first.
class opg_dos : public QWidget {
  Q_OBJECT
 public:
  opg_dos(const QString& uno, const QString& dos, QWidget* parent = nullptr);

  int valor() const;
  void fijar(int v);
  QRadioButton* opcion1;
  QRadioButton* opcion2;

 signals:
  void cambiado(int valor);
};

// "Pesos" (1, stored "P") and "Dólares" (2, stored "D").
class opg_moneda : public opg_dos {
  Q_OBJECT
 public:
  explicit opg_moneda(QWidget* parent = nullptr);
  QRadioButton* opt_pesos;
  char codigo() const { return valor() == 1 ? 'P' : 'D'; }
  void fijar_codigo(char c) { fijar(c == 'P' ? 1 : 2); }
  QString nombre() const;  // "Pesos" or "Dólares"
};

// "Situación 1" (stored "1") and "Situación 2" (stored "2").
class opg_sit : public opg_dos {
  Q_OBJECT
 public:
  explicit opg_sit(QWidget* parent = nullptr);
  char codigo() const { return valor() == 2 ? '2' : '1'; }
};

// The frame "Reservado para el Orvanto" with the haircut box txt_impafor,
// which only the screen sets: Tab passes over it and a click does not place
// the cursor in it.
class ctn_aforado : public QGroupBox {
  Q_OBJECT
 public:
  explicit ctn_aforado(QWidget* parent = nullptr);
  txt_importe* txt_impafor;
};

}  // namespace quelvara
