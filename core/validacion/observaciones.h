// What the presentation would reject in a stored form table, found without
// writing anything: the rows of the presentation check kept in memory, record
// by record, for the screens that show them beside the records.
#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/tabla/tabla.h"
#include "core/validacion/contexto.h"

namespace quelvara::validacion {

class Observaciones {
 public:
  using Fila = std::vector<std::string>;  // archivo, nroreg, nrocampo, mensaje

  // Every row, as the presentation check writes them to berror and in its order.
  const std::vector<Fila>& filas() const { return filas_; }
  // The records with rows, in the check's order.
  const std::vector<uint32_t>& registros() const { return registros_; }
  // The rows of one record, in the check's order; none for a record that passes.
  std::span<const Fila> de(uint32_t recno) const;
  bool tiene(uint32_t recno) const { return recno < grupo_.size() && grupo_[recno] != 0; }

 private:
  friend std::optional<Observaciones> observar_presentacion(const Contexto&, const tabla::Tabla&,
                                                            const std::atomic<bool>*);
  std::vector<Fila> filas_;
  std::vector<uint32_t> registros_;
  std::vector<uint32_t> desde_;  // registros_[k] has filas_[desde_[k] .. desde_[k+1])
  std::vector<uint32_t> grupo_;  // by record number: 1 + its place in registros_, 0 for none
};

// The presentation check of the stored table `t` of form c.formula as the
// presentation runs it (pramel::verifica_presentacion): every record in the
// order of the form's presentation tag, the previous record blank before the
// first, in presentation mode. Reads only the context's form, catalogues,
// look-ups and period, so that it may run on a thread of its own while
// nothing changes `t`; berror is never touched. Nothing when `cancelar` was
// set before it ended.
std::optional<Observaciones> observar_presentacion(const Contexto& c, const tabla::Tabla& t,
                                                   const std::atomic<bool>* cancelar = nullptr);

}  // namespace quelvara::validacion
