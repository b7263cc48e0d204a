// The main menu: seven pads with their pop-ups and bars, written as a table.
// How to wire a command: README.md, section "For contributors".
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <list>
#include <vector>

class QAction;
class QMainWindow;
class QMenu;
class QMenuBar;

namespace quelvara {

class pramel;

// When a pad or a bar is disabled; evaluated each time the menu is shown.
enum class condicion {
  nunca,
  pantalla_abierta,          // any screen is open
  pantalla_o_sin_estado,     // any screen is open, or estado has no row
  pantalla_o_sin_registros,  // any screen is open, or f3055, f2929 and f9999 are all empty
  f3055_vacia,
  f2929_vacia,
  f9999_vacia,
};

struct contexto {
  pramel& oapp;
  QMainWindow* principal;
  std::function<void()> salir;  // the exit: clean-up, which ends the event loop
  // Runs an action with the error handler around it (set by the start-up).
  std::function<void(const std::function<void()>&, const QString& programa)> proteger;
};

using accion = std::function<void(contexto&)>;

struct barra {
  barra() = default;  // a separator
  barra(QString p, condicion c, accion a, std::vector<barra> sub = {})
      : prompt(std::move(p)), deshabilitada(c), hacer(std::move(a)), popup(std::move(sub)) {}

  QString prompt;  // "&" before the hot key; empty for a separator
  condicion deshabilitada = condicion::nunca;
  accion hacer;              // nullptr: not built yet, shown disabled
  std::vector<barra> popup;  // bars of the pop-up this bar opens
};

// The definition of the menu: the pads in order.
std::vector<barra> definicion_menuppal();

// The number of screens open in the main window (the main window itself,
// menus, tool tips and the status window do not count).
int pantallas_abiertas(const QWidget* principal);

bool deshabilitada(condicion c, const pramel& oapp, int pantallas);

// The operating guide: <working folder>/guia_tolmira.pdf with the desktop's viewer.
void abrir_guia(contexto& c);

// The menu installed on a main window's menu bar.
class menuppal : public QObject {
  Q_OBJECT
 public:
  menuppal(contexto c, QMenuBar* barra_menu);
  ~menuppal() override;

  // Evaluates every disabling condition of the pads again.
  void actualizar();
  // Takes the pads off the menu bar; the menu evaluates nothing afterwards.
  void desinstalar();
  // The action of a pad or bar by its prompt path without "&", e.g.
  // {"Fórm. 3055", "Carga", "Por Lote"}; nullptr when there is none.
  QAction* accion_de(const QStringList& camino) const;

 protected:
  bool eventFilter(QObject* o, QEvent* e) override;

 private:
  struct elemento {
    QAction* accion;
    const barra* def;
  };
  void construir(QMenu* menu, const std::vector<barra>& bars, std::vector<elemento>& hijos);
  void ejecutar(const barra& b);
  void evaluar(const std::vector<elemento>& elems);

  contexto c_;
  QPointer<QMenuBar> barra_menu_;
  std::vector<barra> def_;
  std::vector<elemento> pads_;
  std::vector<QPointer<QMenu>> menus_;       // the pads' pop-ups, removed with the menu
  std::list<std::vector<elemento>> popups_;  // bars of each pop-up, evaluated on aboutToShow
  bool pendiente_ = false;
  bool activo_ = true;
};

}  // namespace quelvara
