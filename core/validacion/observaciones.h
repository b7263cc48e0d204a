// What the presentation would reject in a stored form table, found without
// writing anything: the rows of the presentation check kept in memory, record
// by record, for the screens that show them beside the records.
#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/tabla/tabla.h"
#include "core/validacion/contexto.h"
#include "core/validacion/reglas.h"

namespace quelvara::validacion {

class Observaciones {
 public:
  using Fila = std::vector<std::string>;  // archivo, nroreg, nrocampo, mensaje

  // How many rows, and row `i` (from 0) as the presentation check writes it to
  // berror, in its order.
  size_t cuantas() const { return fallas_.size(); }
  Fila fila(size_t i) const;
  // The records with rows, in the check's order.
  const std::vector<uint32_t>& registros() const { return registros_; }
  bool tiene(uint32_t recno) const { return recno < grupo_.size() && grupo_[recno] != 0; }
  // The rows of one record, in the check's order: none for a record that passes.
  std::vector<Fila> de(uint32_t recno) const;
  // The places (from 0) of those rows: [first, last + 1).
  std::pair<size_t, size_t> lugar(uint32_t recno) const;

 private:
  friend std::optional<Observaciones> observar_presentacion(const Contexto&, const tabla::Tabla&,
                                                            const std::atomic<bool>*);
  datos::Formula formula_ = datos::Formula::F3055;
  std::vector<std::pair<uint32_t, Falla>> fallas_;  // record number, failure
  std::vector<uint32_t> registros_;
  std::vector<uint32_t> desde_;  // registros_[k] has fallas_[desde_[k] .. desde_[k+1])
  std::vector<uint32_t> grupo_;  // by record number: 1 + its place in registros_, 0 for none
  std::string referencias_;      // the reference of registros_[k] at k * ancho_, as the check read it
  size_t ancho_ = 0;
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
