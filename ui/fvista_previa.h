// The preview of a report: one page at a time, formed and drawn only when it
// is shown, so that a listing of many thousands of pages opens at once. Page
// navigation, zoom, printing and saving as PDF (both page by page, with a
// progress window that can stop them), the export of its rows to a
// spreadsheet file, and a "Cerrar" button besides Escape.
#pragma once

#include <QDialog>
#include <QString>
#include <functional>

#include "core/listados/plan.h"

class QLabel;
class QPushButton;
class QScrollArea;
class QSpinBox;

namespace quelvara {

class fvista_previa : public QDialog {
  Q_OBJECT
 public:
  fvista_previa(const listados::Plan& plan, const QString& titulo, QWidget* parent = nullptr);

  size_t pagina() const { return actual_; }  // from 0
  void ir_a(size_t n);
  // Zoom: the page as wide as the window, the whole page in view, or a step
  // in or out. `zoom()` is the size on screen against the real size (1.0).
  void ancho_de_pagina();
  void pagina_entera();
  void acercar();
  void alejar();
  double zoom() const;

  void imprimir();
  void guardar_pdf();
  // Asks where, and writes the report's rows as a spreadsheet (.xlsx).
  void exportar_planilla();

  QPushButton* btn_cerrar = nullptr;

 protected:
  bool eventFilter(QObject* o, QEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void showEvent(QShowEvent* e) override;

 private:
  enum class Ajuste { Ancho, Entera, Libre };
  void fijar_escala(double px_por_mm, Ajuste a);
  void reajustar();
  void mostrar();
  // Runs a drawing of `paginas` pages with a progress window that can stop
  // it; false when the device failed (not when the user stopped it).
  bool volcar(const std::function<bool(const std::function<bool(size_t)>&)>& trabajo, size_t paginas,
              const QString& texto);
  double px_por_mm_pantalla() const;
  void falla(const QString& texto);
  // The file name proposed when the report is saved, with its extension.
  QString nombre_propuesto(const QString& extension) const;

  const listados::Plan& plan_;
  size_t actual_ = 0;
  double px_por_mm_ = 3;
  Ajuste ajuste_ = Ajuste::Ancho;
  QScrollArea* area_ = nullptr;
  QLabel* hoja_ = nullptr;
  QSpinBox* numero_ = nullptr;
  QLabel* lbl_zoom_ = nullptr;
  QPushButton *btn_primera_ = nullptr, *btn_anterior_ = nullptr, *btn_siguiente_ = nullptr, *btn_ultima_ = nullptr;
};

}  // namespace quelvara
