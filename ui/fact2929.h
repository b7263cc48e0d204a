// The Form 2929 entry screen with its search pop-up (grid grdF2929).
#pragma once

#include "core/app/entrada_2929.h"
#include "ui/fact.h"

namespace quelvara {

class fact2929 : public fact {
  Q_OBJECT
 public:
  explicit fact2929(pramel& oapp, QWidget* parent = nullptr);

  // The menu's "Manual" of Form 2929, after the load preparation agreed.
  static void abrir(pramel& oapp, QWidget* parent);

  QLabel* lbl_documentos;
  QTableView* grdF2929;

  void habilitar(bool edicion) override;
  void limpiar_pantalla() override;

  // The entries as the core sees them.
  entrada::Datos2929 datos() const;

 protected:
  std::optional<entrada::Rechazo> verificar() override;
  std::vector<std::string> registro() override;
  void mostrar_registro(uint32_t recno) override;
  char situacion_de_busqueda() const override { return opg_sit_->codigo(); }
  bool limpia_error_cuit_al_grabar() const override { return false; }

 private:
  void mostrar_cuotas(char instrumen);
  void al_elegir_instrumento();
};

}  // namespace quelvara
