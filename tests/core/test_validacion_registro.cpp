// The presentation check of single stored records (what the entry screens
// list) against the check of the whole table: the same rows for each record.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "apoyo/instalacion.h"
#include "apoyo/registros.h"
#include "core/app/pramel.h"
#include "core/carga/detalle.h"
#include "core/carga/importacion.h"
#include "core/validacion/registro.h"

namespace quelvara {
namespace {

using datos::Formula;
using prueba::Registro;

using Filas = std::vector<std::pair<int, std::string>>;  // field, rule's text

class UnRegistro : public testing::Test {
 protected:
  // The records stored as the import forms them, in this physical order.
  tabla::Tabla& guardar(Formula f, const std::vector<Registro>& registros) {
    std::vector<std::string> lineas;
    for (const Registro& r : registros) lineas.push_back(r.linea());
    auto trabajo = carga::leer_lote(f, inst.lote("lote.txt", lineas));
    tabla::Tabla& t = oapp.tabla_abierta(f);
    carga::formar_registros(f, oapp.busquedas(), *trabajo, t);
    return t;
  }
  // The rows of the whole table's check for record `recno`.
  Filas de_la_tabla(uint32_t recno) const {
    Filas r;
    const tabla::Tabla& b = *oapp.berror;
    for (uint32_t n = 1; n <= b.total(); ++n)
      if (b.numero(n, 1) == recno)
        r.emplace_back(static_cast<int>(b.numero(n, 2)), std::string(carga::texto_regla(b.valor(n, 3))));
    return r;
  }
  Filas del_registro(Formula f, uint32_t recno) {
    Filas r;
    for (const auto& o : oapp.observaciones_presentacion(f, std::span<const uint32_t>(&recno, 1)))
      r.emplace_back(o.campo, std::string(o.mensaje));
    return r;
  }
  // Every record's rows alone equal those the whole table's check gives it;
  // `con_filas` records have some.
  void comparar(Formula f, tabla::Tabla& t, std::vector<uint32_t> con_filas) {
    t.fijar_orden("");
    for (uint32_t n = 1; n <= t.total(); ++n) {
      const Filas solo = del_registro(f, n);
      EXPECT_EQ(t.orden(), "") << "el orden de la tabla queda como estaba";
      EXPECT_EQ(solo.empty(), std::find(con_filas.begin(), con_filas.end(), n) == con_filas.end()) << n;
      oapp.verifica_presentacion(f);
      EXPECT_EQ(solo, de_la_tabla(n)) << "registro " << n;
      t.fijar_orden("");
    }
  }

  prueba::Instalacion inst;
  pramel& oapp = *inst.oapp;
};

TEST_F(UnRegistro, F3055ComoLaVerificacionDeLaTabla) {
  // Out of reference order, so that the previous record is the tag's, not the file's.
  tabla::Tabla& t = guardar(Formula::F3055, {
                                                prueba::registro_3055(5), prueba::registro_3055(3),
                                                prueba::registro_3055(5),                      // repeated, duplicate
                                                prueba::registro_3055(7).con(20, "20261231"),  // not after the period
                                                prueba::registro_3055(8),                      // haircut changed below
                                                prueba::registro_3055(1),                      // first in order
                                            });
  const int impafor = t.estructura().posicion("impafor");
  t.reemplazar(5, {{impafor, "00000000001"}});
  comparar(Formula::F3055, t, {3, 4, 5});
  EXPECT_EQ(del_registro(Formula::F3055, 5), (Filas{{29, "Importe Aforado modificado."}}));

  // Named and shaped as the error help shows them.
  const uint32_t recno = 4;
  const auto o = oapp.observaciones_presentacion(Formula::F3055, std::span<const uint32_t>(&recno, 1));
  ASSERT_EQ(o.size(), 1u);
  EXPECT_EQ(o[0].nombre, "vencto");
  EXPECT_EQ(o[0].esperado, "AAAAMMDD posterior al 31/12/2026");
  EXPECT_EQ(o[0].recno, 4u);
}

TEST_F(UnRegistro, F9999CadenasDeLaDescripcion) {
  tabla::Tabla& t = guardar(Formula::F9999, {
                                                prueba::registro_9999(4, 1, "tractor"),
                                                prueba::registro_9999(6, 2, "arado"),    // an item that starts at 02
                                                prueba::registro_9999(4, 2, "tractor"),  // repeats piece 01
                                                prueba::registro_9999(4, 3, "usado"),
                                                prueba::registro_9999(9, 1, "galpón"),
                                            });
  comparar(Formula::F9999, t, {2, 3});
  // An item's records together, in the order asked.
  const std::vector<uint32_t> item = {1, 3, 4};
  const auto o = oapp.observaciones_presentacion(Formula::F9999, item);
  ASSERT_EQ(o.size(), 1u);
  EXPECT_EQ(o[0].recno, 3u);
  EXPECT_EQ(o[0].nombre, "refer");
}

}  // namespace
}  // namespace quelvara
