// The consultation of Form 9999: one row per item, its description pieces
// joined, over the work table temp_9999 built when the screen opens and
// dropped when it closes.
#pragma once

#include <memory>
#include <span>

#include "ui/fcon.h"

class QAbstractItemDelegate;

namespace quelvara {

class fcon9999 : public fcon {
  Q_OBJECT
 public:
  fcon9999(pramel& oapp, QWidget* parent);
  ~fcon9999() override;
  static fcon9999* abrir(pramel& oapp, QWidget* principal) { return crear_y_mostrar<fcon9999>(oapp, principal); }

 protected:
  std::function<QString(uint32_t)> calculada(const consulta::Columna& c) override;
  std::vector<consulta::Dato> ficha(uint32_t recno) const override;
  std::span<const uint32_t> guardados(const uint32_t& recno) const override;
  void columnas_cambiadas() override;
  void al_cerrar() override;

 private:
  std::unique_ptr<consulta::temp_9999> temp_;
  QAbstractItemDelegate* descripcion_ = nullptr;  // draws only what fits of the description
};

}  // namespace quelvara
