// The Form 2929 entry screen with its search pop-up (grid grdF2929).
#pragma once

#include "core/app/entrada_2929.h"
#include "ui/fact.h"
#include "ui/txt_fecha8.h"

namespace quelvara {

class fact2929 : public fact {
  Q_OBJECT
 public:
  explicit fact2929(pramel& oapp, QWidget* parent = nullptr);

  // The menu's "Manual" of Form 2929, after the load preparation agreed.
  static void abrir(pramel& oapp, QWidget* parent);

  QLabel* lbl_documentos;
  txt_refer* txt_refer_;
  txt_fecha8* txt_vencto;
  txt_importe* txt_importe_;
  txt_tasa* txt_ptasa;
  txt_c10* txt_tipotasa;
  txt_cuotas* txt_totcuotas;
  txt_cuotas* txt_cuotacanc;
  txt_obs* txt_obs_;
  ctn_aforado* ctn_aforado_;
  QTableView* grdF2929;

  void habilitar(bool edicion) override;
  void limpiar_pantalla() override;

  // The entries as the core sees them.
  entrada::Datos2929 datos() const;

 protected:
  std::optional<entrada::Rechazo> verificar() override;
  std::vector<std::string> registro() override;
  void mostrar_registro(uint32_t recno) override;
  QWidget* control_de(entrada::Campo c) override;
  char situacion_de_busqueda() const override { return opg_sit_->codigo(); }
  bool limpia_error_cuit_al_grabar() const override { return false; }

 private:
  void mostrar_cuotas(char instrumen);
  void al_elegir_instrumento();
  void al_teclear_importe();
};

}  // namespace quelvara
