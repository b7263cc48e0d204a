#include "ui/menuppal.h"
#include "platform/rutas.h"

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QEvent>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QTimer>
#include <QUrl>
#include <filesystem>

#include "core/app/pramel.h"
#include "core/comun/texto.h"
#include "ui/aplicacion_qt.h"
#include "ui/fact2929.h"
#include "ui/fact3055n.h"
#include "ui/fact9999.h"
#include "ui/fcon2929.h"
#include "ui/fcon3055.h"
#include "ui/fcon9999.h"
#include "ui/rutas_qt.h"

namespace quelvara {

namespace {

QString u(const char* utf8) { return QString::fromUtf8(utf8); }

constexpr auto nunca = condicion::nunca;

// A currency pop-up: "Todos", a separator, "Pesos" and the dollar bar;
// `listar` gets the currency letter, empty for "Todos".
using listado = std::function<void(pramel&, std::string_view moneda)>;
std::vector<barra> monedas(const char* dolares, const listado& listar) {
  auto con = [listar](std::string_view m) { return [listar, m](contexto& c) { listar(c.oapp, m); }; };
  return {
      {u("&Todos"), nunca, con("")},
      {},
      {u("&Pesos"), nunca, con("P")},
      {u(dolares), nunca, con("D")},
  };
}

// The listings of one instrument: Forms 3055 and 9999 take the instrument
// first, Form 2929 the currency first.
listado de_3055(const char* inst) {
  return [inst](pramel& o, std::string_view m) { o.listados_3055(inst, m); };
}
listado de_2929(const char* inst) {
  return [inst](pramel& o, std::string_view m) { m.empty() ? o.listados_2929(inst) : o.listados_2929(m, inst); };
}
listado de_9999(const char* inst) {
  return [inst](pramel& o, std::string_view m) { o.listados_9999(inst, m); };
}

}  // namespace

std::vector<barra> definicion_menuppal() {
  const auto pantalla = condicion::pantalla_abierta;
  return {
      {u("Fó&rm. 3055"),
       pantalla,
       nullptr,
       {
           {u("C&arga"),
            nunca,
            nullptr,
            {
                {u("Por &Lote"), nunca,
                 [](contexto& c) {
                   if (c.oapp.preparar_carga("f3055")) c.oapp.valida_lote3055();
                 }},
                {u("&Manual"), nunca,
                 [](contexto& c) {
                   if (c.oapp.preparar_carga("f3055")) fact3055n::abrir(c.oapp, c.principal);
                 }},
            }},
           {},
           {u("&Consulta"), condicion::f3055_vacia, [](contexto& c) { fcon3055::abrir(c.oapp, c.principal); }},
           {u("&Listado"),
            condicion::f3055_vacia,
            nullptr,
            {
                {u("&Todos"), nunca, [](contexto& c) { c.oapp.listados_3055(); }},
                {},
                {u("&Creditos Hipotecarios"), nunca, nullptr, monedas("&Dólares", de_3055("H"))},
                {u("&Letras"), nunca, nullptr, monedas("&Dólares", de_3055("M"))},
                {u("&Creditos Prendarios"), nunca, nullptr, monedas("&Dolares", de_3055("P"))},
                {u("Ot&ros Creditos"), nunca, nullptr, monedas("&Dolares", de_3055("N"))},
                {u("Fideicomisos&A"), nunca, nullptr, monedas("&Dolares", de_3055("E"))},
                {u("Do&Micilios"), nunca, [](contexto& c) { c.oapp.listados_3055("X"); }},
            }},
       }},
      {u("Fór&m. 2929"),
       pantalla,
       nullptr,
       {
           {u(" C&arga"),
            nunca,
            nullptr,
            {
                {u("Por &Lote"), nunca,
                 [](contexto& c) {
                   if (c.oapp.preparar_carga("f2929")) c.oapp.valida_lote2929();
                 }},
                {u("Manual"), nunca,
                 [](contexto& c) {
                   if (c.oapp.preparar_carga("f2929")) fact2929::abrir(c.oapp, c.principal);
                 }},
            }},
           {},
           {u("&Consulta"), condicion::f2929_vacia, [](contexto& c) { fcon2929::abrir(c.oapp, c.principal); }},
           {u("&Listado"),
            condicion::f2929_vacia,
            nullptr,
            {
                {u("&Todos"), nunca, [](contexto& c) { c.oapp.listados_2929(); }},
                {},
                {u("&Pagarés"), nunca, nullptr, monedas("&Dolares", de_2929("G"))},
                {u("&Tarjetas"), nunca, nullptr, monedas("&Dolares", de_2929("T"))},
                {u("Fideicomisos&B"), nunca, nullptr, monedas("&Dolares", de_2929("F"))},
                {u("Do&Micilios"), nunca, [](contexto& c) { c.oapp.listados_2929("M"); }},
            }},
       }},
      {u("Fór&m. 9999"),
       pantalla,
       nullptr,
       {
           {u("C&arga"),
            nunca,
            nullptr,
            {
                {u("Por &Lote"), nunca,
                 [](contexto& c) {
                   if (c.oapp.preparar_carga("f9999")) c.oapp.valida_lote9999();
                 }},
                {u("&Manual"), nunca,
                 [](contexto& c) {
                   if (c.oapp.preparar_carga("f9999")) fact9999::mostrar(c.oapp, c.principal);
                 }},
            }},
           {},
           {u("&Consulta"), condicion::f9999_vacia, [](contexto& c) { fcon9999::abrir(c.oapp, c.principal); }},
           {u("&Listados"),
            condicion::f9999_vacia,
            nullptr,
            {
                {u("&Todos"), nunca, [](contexto& c) { c.oapp.listados_9999(); }},
                {},
                {u("&Otros Activos"), nunca, nullptr, monedas("&Dólares", de_9999("A"))},
                {u("&Hipotecas de Inmueble"), nunca, nullptr, monedas("&Dólares", de_9999("I"))},
            }},
       }},
      {u("&Fechas"), condicion::pantalla_o_sin_estado, [](contexto& c) { c.oapp.ui.periodo(false); }},
      {u("&Presentación"),
       condicion::pantalla_o_sin_registros,
       nullptr,
       {
           {u("&Nueva"), nunca, [](contexto& c) { c.oapp.nueva_presentacion(); }},
           {u("&Generar"),
            nunca,
            nullptr,
            {
                {u("A Disco &Rígido"), nunca, [](contexto& c) { c.oapp.genera_presentacion('R'); }},
            }},
           {u("&Comparar con la anterior"), nunca, [](contexto& c) { c.oapp.compara_presentacion(); }},
       }},
      {u("&Guía Operativa"), nunca, abrir_guia},
      {u("&Salir"), pantalla,
       [](contexto& c) {
         if (c.oapp.ui.pregunta(texto::latin1("¿ Está seguro que quiere abandonar la aplicación ?"),
                                texto::latin1("Atención"), Botones::SiNo, Respuesta::No) == Respuesta::Si)
           c.salir();
       }},
  };
}

int pantallas_abiertas(const QWidget* principal) {
  int n = 0;
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (w == principal || !w->isVisible() || qobject_cast<QMenu*>(w)) continue;
    if (w->property(propiedad_transitoria).toBool()) continue;
    const Qt::WindowType tipo = w->windowType();
    if (tipo == Qt::Window || tipo == Qt::Dialog || tipo == Qt::Sheet) ++n;
  }
  return n;
}

bool deshabilitada(condicion c, const pramel& oapp, int pantallas) {
  auto vacia = [](const std::unique_ptr<tabla::Tabla>& t) { return !t || t->vacia(); };
  switch (c) {
    case condicion::nunca: return false;
    case condicion::pantalla_abierta: return pantallas > 0;
    case condicion::pantalla_o_sin_estado: return pantallas > 0 || vacia(oapp.estado);
    case condicion::pantalla_o_sin_registros:
      return pantallas > 0 || (vacia(oapp.f3055) && vacia(oapp.f2929) && vacia(oapp.f9999));
    case condicion::f3055_vacia: return vacia(oapp.f3055);
    case condicion::f2929_vacia: return vacia(oapp.f2929);
    case condicion::f9999_vacia: return vacia(oapp.f9999);
  }
  return true;
}

// Opens a PDF document with the desktop's viewer; false when it cannot. On
// the free desktops the opener (xdg-open) is started here, once the desktop's
// table of programs names a viewer for PDF: Qt would report success as soon as
// the opener starts, whether or not it finds one.
bool abrir_pdf(const std::filesystem::path& archivo) {
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
  QProcess p;
  p.start(QStringLiteral("xdg-mime"),
          {QStringLiteral("query"), QStringLiteral("default"), QStringLiteral("application/pdf")});
  if (!p.waitForFinished(10000)) {
    p.kill();
    p.waitForFinished();
    return false;
  }
  if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0 || p.readAllStandardOutput().trimmed().isEmpty())
    return false;
  return QProcess::startDetached(QStringLiteral("xdg-open"), {texto_ruta(archivo)});
#else
  return QDesktopServices::openUrl(QUrl::fromLocalFile(texto_ruta(archivo)));
#endif
}

void abrir_guia(contexto& c) {
  const std::filesystem::path guia = c.oapp.carpeta / "guia_tolmira.pdf";
  const std::string ruta = texto::latin1(plataforma::texto_utf8(guia));
  const std::string titulo = texto::latin1("Atención");
  if (!std::filesystem::is_regular_file(guia)) {
    c.oapp.ui.mensaje(texto::latin1("No se encuentra la Guía Operativa: ") + ruta, titulo, Icono::Advertencia);
    return;
  }
  if (!abrir_pdf(guia))
    c.oapp.ui.mensaje(texto::latin1("No hay un programa para ver documentos PDF que pueda abrir la Guía "
                                    "Operativa: ") +
                          ruta,
                      titulo, Icono::Advertencia);
}

menuppal::menuppal(contexto c, QMenuBar* barra_menu)
    : c_(std::move(c)), barra_menu_(barra_menu), def_(definicion_menuppal()) {
  setObjectName(QStringLiteral("menuppal"));
  barra_menu->clear();
  for (const barra& b : def_) {
    QAction* a;
    if (!b.popup.empty()) {
      QMenu* m = barra_menu->addMenu(b.prompt);
      menus_.emplace_back(m);
      auto& lista = popups_.emplace_back();
      construir(m, b.popup, lista);
      connect(m, &QMenu::aboutToShow, this, [this, &lista] { evaluar(lista); });
      a = m->menuAction();
    } else {
      a = barra_menu->addAction(b.prompt);
      connect(a, &QAction::triggered, this, [this, &b] { ejecutar(b); });
    }
    pads_.push_back({a, &b});
  }
  barra_menu->show();
  barra_menu->installEventFilter(this);
  qApp->installEventFilter(this);
  actualizar();
}

menuppal::~menuppal() { desinstalar(); }

void menuppal::desinstalar() {
  if (!activo_) return;
  activo_ = false;
  if (qApp) qApp->removeEventFilter(this);
  if (barra_menu_) {
    barra_menu_->removeEventFilter(this);
    barra_menu_->clear();
  }
  for (auto& m : menus_)
    if (m) m->deleteLater();
  menus_.clear();
  pads_.clear();
  popups_.clear();
}

void menuppal::construir(QMenu* menu, const std::vector<barra>& bars, std::vector<elemento>& hijos) {
  for (const barra& b : bars) {
    if (b.prompt.isEmpty()) {
      menu->addSeparator();
      continue;
    }
    if (!b.popup.empty()) {
      QMenu* sub = menu->addMenu(b.prompt);
      auto& lista = popups_.emplace_back();
      construir(sub, b.popup, lista);
      connect(sub, &QMenu::aboutToShow, this, [this, &lista] { evaluar(lista); });
      hijos.push_back({sub->menuAction(), &b});
    } else {
      QAction* a = menu->addAction(b.prompt);
      connect(a, &QAction::triggered, this, [this, &b] { ejecutar(b); });
      hijos.push_back({a, &b});
    }
  }
  evaluar(hijos);
}

void menuppal::evaluar(const std::vector<elemento>& elems) {
  if (!activo_) return;
  const int pantallas = pantallas_abiertas(c_.principal);
  for (const elemento& e : elems) {
    const bool construida = e.def->hacer || !e.def->popup.empty();
    e.accion->setEnabled(construida && !deshabilitada(e.def->deshabilitada, c_.oapp, pantallas));
  }
}

void menuppal::actualizar() {
  pendiente_ = false;
  evaluar(pads_);
}

void menuppal::ejecutar(const barra& b) {
  if (!activo_ || !b.hacer) return;
  QPointer<menuppal> vivo(this);
  auto hacer = [this, &b] { b.hacer(c_); };
  if (c_.proteger) c_.proteger(hacer, QString(b.prompt).remove(QLatin1Char('&')));
  else hacer();
  if (vivo) actualizar();
}

QAction* menuppal::accion_de(const QStringList& camino) const {
  const std::vector<elemento>* nivel = &pads_;
  QAction* encontrada = nullptr;
  for (const QString& paso : camino) {
    encontrada = nullptr;
    const std::vector<elemento>* siguiente = nullptr;
    for (const elemento& e : *nivel) {
      if (QString(e.def->prompt).remove(QLatin1Char('&')) != paso) continue;
      encontrada = e.accion;
      if (QMenu* m = e.accion->menu()) {
        // The bars of that pop-up are the list whose first action belongs to it.
        for (const auto& lista : popups_)
          if (!lista.empty() && m->actions().contains(lista.front().accion)) siguiente = &lista;
      }
      break;
    }
    if (!encontrada) return nullptr;
    nivel = siguiente ? siguiente : nivel;
  }
  return encontrada;
}

namespace {

// The hot-key letter of a bar's prompt (after its '&'), upper case; none when it has none.
QChar letra_de(const QString& prompt) {
  for (qsizetype i = 0; i + 1 < prompt.size(); ++i)
    if (prompt[i] == QLatin1Char('&')) {
      if (prompt[i + 1] != QLatin1Char('&')) return prompt[i + 1].toUpper();
      ++i;
    }
  return {};
}

// A letter that two bars of an open pop-up share: the first press chooses the
// first of them, in the order of the pop-up (Qt would only move between them).
bool primera_con_letra(QMenu* m, const QKeyEvent* k) {
  if (k->text().size() != 1 || (k->modifiers() & ~(Qt::ShiftModifier | Qt::AltModifier))) return false;
  const QChar letra = k->text().at(0).toUpper();
  if (!letra.isLetterOrNumber()) return false;
  QAction* primera = nullptr;
  int cuantas = 0;
  for (QAction* a : m->actions())
    if (a->isVisible() && a->isEnabled() && !a->isSeparator() && letra_de(a->text()) == letra) {
      if (!primera) primera = a;
      ++cuantas;
    }
  if (cuantas < 2) return false;
  m->setActiveAction(primera);
  QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
  QCoreApplication::sendEvent(m, &enter);
  return true;
}

}  // namespace

bool menuppal::eventFilter(QObject* o, QEvent* e) {
  if (!activo_) return false;
  if (e->type() == QEvent::KeyPress)
    if (auto* m = qobject_cast<QMenu*>(o); m && m->isVisible() && primera_con_letra(m, static_cast<QKeyEvent*>(e)))
      return true;
  switch (e->type()) {
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::Close:
      // A screen opened or closed: the pads are evaluated once the change is done.
      if (o->isWidgetType() && static_cast<QWidget*>(o)->isWindow() && !qobject_cast<QMenu*>(o) && !pendiente_) {
        pendiente_ = true;
        QTimer::singleShot(0, this, [this] {
          if (activo_) actualizar();
        });
      }
      break;
    case QEvent::MouseButtonPress:
    case QEvent::Enter:
      if (o == barra_menu_) actualizar();
      break;
    case QEvent::KeyPress:
    case QEvent::ShortcutOverride:
      if (static_cast<QKeyEvent*>(e)->modifiers() & Qt::AltModifier) actualizar();
      break;
    default: break;
  }
  return false;
}

}  // namespace quelvara
