// The one Qt application of a UI test program, created on first use, and a
// recorder of the message boxes that the code under test opens.
#pragma once

#include <gtest/gtest.h>

#include <QMessageBox>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <functional>
#include <string>
#include <vector>

#include "apoyo/ruta_anfitrion.h"
#include "ui/aplicacion_qt.h"

namespace quelvara::prueba {

inline aplicacion_qt& app_qt() {
  static int argc = 1;
  static char nombre[] = "prueba_ui";
  static char* argv[] = {nombre, nullptr};
  // The user's settings of a test program live in a folder of its own.
  static QTemporaryDir ajustes;
  static const bool ajustes_puestos = [] {
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, ajustes.path());
    return true;
  }();
  (void)ajustes_puestos;
  // Never destroyed: a QApplication torn down among the static destructors
  // would outlive the Qt objects it still refers to.
  static aplicacion_qt* app = new aplicacion_qt(argc, argv);
  return *app;
}

// What a poppler tool (QV_PDFTOTEXT, QV_PDFIMAGES: the host's programs,
// under wine too) prints for a PDF, as UTF-8: `antes`, the PDF, `despues`.
inline QString salida_de_herramienta_pdf(const char* herramienta, QStringList antes, const std::filesystem::path& pdf,
                                         const QStringList& despues = {}) {
  QStringList argumentos = antes;
  argumentos << QString::fromStdString(ruta_para_el_anfitrion(pdf)) << despues;
  if (!bajo_wine()) {
    QProcess p;
    p.start(QString::fromUtf8(herramienta), argumentos);
    const bool terminado = p.waitForFinished(60000);
    EXPECT_TRUE(terminado && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0)
        << herramienta << ": " << p.errorString().toStdString() << " " << p.readAllStandardError().toStdString();
    return QString::fromUtf8(p.readAllStandardOutput());
  }
  // Under wine the host's shell runs the tool into a file and renames it
  // when the tool is done; the file's appearance is the end of the run.
  QTemporaryDir dir;
  const std::filesystem::path salida = std::filesystem::path(dir.path().toStdWString()) / "salida";
  QStringList orden{QStringLiteral("-c"),
                    QStringLiteral("s=\"$1\"; shift; if \"$@\" >\"$s.p\" 2>&1; then mv \"$s.p\" \"$s\"; "
                                   "else mv \"$s.p\" \"$s.mal\"; fi"),
                    QStringLiteral("sh"), QString::fromStdString(ruta_para_el_anfitrion(salida)),
                    QString::fromUtf8(herramienta).mid(2)};  // the host's path, without Z:
  orden << argumentos;
  EXPECT_TRUE(QProcess::startDetached(QStringLiteral("Z:/bin/sh"), orden)) << herramienta;
  std::filesystem::path mal = salida;
  mal += ".mal";
  for (int i = 0; i < 1200 && !std::filesystem::exists(salida) && !std::filesystem::exists(mal); ++i)
    QThread::msleep(50);
  QFile f(QString::fromStdWString(std::filesystem::exists(salida) ? salida.wstring() : mal.wstring()));
  const bool leido = f.open(QIODevice::ReadOnly);
  const QString texto = leido ? QString::fromUtf8(f.readAll()) : QString();
  EXPECT_TRUE(std::filesystem::exists(salida)) << herramienta << ": " << (leido ? texto.toStdString() : "sin salida");
  return texto;
}

// The text of a PDF (pages separated by form feeds); `disposicion` keeps the
// layout of the page.
inline std::string texto_de_pdf(const std::filesystem::path& pdf, bool disposicion = false) {
  QStringList argumentos;
  if (disposicion) argumentos << QStringLiteral("-layout");
  return salida_de_herramienta_pdf(QV_PDFTOTEXT, argumentos, pdf, {QStringLiteral("-")}).toStdString();
}

// What a message box showed.
struct caja_vista {
  std::string texto, titulo;  // UTF-8
  QMessageBox::Icon icono;
  QMessageBox::StandardButtons botones;
  QMessageBox::StandardButton por_defecto;
};

// Answers every message box with `respuesta` (or its default button) and
// records it; other dialogs go to `otro`.
struct registro_cajas {
  std::vector<caja_vista> cajas;
  QMessageBox::StandardButton respuesta = QMessageBox::NoButton;
  std::function<int(QDialog&)> otro;

  registro_cajas() {
    respondedor = [this](QDialog& d) -> int {
      if (auto* m = qobject_cast<QMessageBox*>(&d)) {
        QAbstractButton* def = m->defaultButton();
        cajas.push_back({m->text().toStdString(), m->windowTitle().toStdString(), m->icon(), m->standardButtons(),
                         def ? m->standardButton(def) : QMessageBox::NoButton});
        if (respuesta != QMessageBox::NoButton && (m->standardButtons() & respuesta)) return respuesta;
        return cajas.back().por_defecto;
      }
      if (otro) return otro(d);
      ADD_FAILURE() << "dialogo inesperado: " << d.metaObject()->className();
      return QDialog::Rejected;
    };
  }
  ~registro_cajas() { respondedor = nullptr; }
  std::vector<std::string> textos() const {
    std::vector<std::string> r;
    for (const auto& c : cajas) r.push_back(c.texto);
    return r;
  }
};

}  // namespace quelvara::prueba
