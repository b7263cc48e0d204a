// The Form 3055 entry screen fact3055 with its search pop-up (grid
// Gridf3055): the pair fact3055n that the menu opens.
#pragma once

#include "core/app/entrada_3055.h"
#include "ui/fact.h"

namespace quelvara {

class fact3055 : public fact {
  Q_OBJECT
 public:
  explicit fact3055(pramel& oapp, QWidget* parent = nullptr);

  // The common controls under this screen's names.
  txt_refer* txt_refer1;
  txt_importe* txt_importe1;
  txt_obs* txt_obs1;
  ctn_aforado* ctn_aforado1;
  // Its own.
  txt_c10* txt_nroinst;
  txt_c10* txt_foliopat;
  txt_c10* txt_registro;
  txt_locpcia* txt_locpcia1;
  txt_c10* txt_folioreal;
  txt_fecha8* txt_feconst;
  txt_c10* txt_peramort;
  QTableView* Gridf3055;
  // The hidden holders of the trust of the record on display, never shown.
  std::string txt_id_ff, comboff;

  void habilitar(bool edicion) override;
  void limpiar_pantalla() override;
  // Shows and enables the controls for an instrument letter (' ': none).
  void habilitar_campos(char instrumen);

  entrada::Datos3055 datos() const;

 protected:
  std::optional<entrada::Rechazo> verificar() override;
  std::vector<std::string> registro() override;
  void mostrar_registro(uint32_t recno) override;
  QWidget* control_de(entrada::Campo c) override;
  char situacion_de_busqueda() const override { return '1'; }
  bool limpia_error_cuit_al_grabar() const override { return true; }
  void al_editar() override { habilitar_campos(ctipograbacion == 'A' ? ' ' : instrumento_elegido()); }

 private:
  std::vector<QWidget*> conjunto_completo() const;
  std::vector<QWidget*> conjunto_e() const;
  void mostrar_lista(const std::vector<QWidget*>& v, bool visible);
};

// The pair of the screen and its pop-up, as the menu opens it.
struct fact3055n {
  static void abrir(pramel& oapp, QWidget* parent);
};

}  // namespace quelvara
