// The read-only grid model over a table.
#include <gtest/gtest.h>

#include <QApplication>

#include "core/comun/texto.h"
#include "ui/modelo_tabla.h"

using namespace quelvara;
using texto::latin1;

namespace {

// Checks that the grid model lists a table's records in the active order, filters them and reads
// cell values on demand. One model is built over a three-record table in memory, and the test then
// changes that table underneath it. A changed value shows at once, while recargar() is called to
// bring the row list up to date after a deletion.
std::unique_ptr<tabla::Tabla> tabla_de_prueba() {
  tabla::Estructura e{{tabla::C("refer", 6), tabla::N("cant", 5), tabla::C("nombre", 20)}, {{"nombre", "nombre"}}};
  auto t = tabla::Tabla::en_memoria(e);
  t->agregar({"000003", "7", latin1("Núñez")});
  t->agregar({"000001", "12", "Alvarez"});
  t->agregar({"000002", "0", "Mendez"});
  return t;
}

}  // namespace

TEST(ModeloTabla, OrdenFiltroYValoresLeidosAlPedirlos) {
  auto t = tabla_de_prueba();
  t->fijar_orden("nombre");
  modelo_tabla m(*t, {modelo_tabla::columna(*t, "nombre", "Nombre"), modelo_tabla::columna(*t, "cant", "Cantidad"),
                      modelo_tabla::columna(*t, "refer", "Ref.", [](std::string_view v) {
                        // A string_view need not end in a null, so its length is passed along.
                        return "#" + QString::fromLatin1(v.data(), static_cast<qsizetype>(v.size()));
                      })});
  ASSERT_EQ(m.rowCount(), 3);
  ASSERT_EQ(m.columnCount(), 3);
  EXPECT_EQ(m.headerData(1, Qt::Horizontal).toString(), "Cantidad");
  EXPECT_FALSE(m.headerData(0, Qt::Vertical).isValid());
  QStringList nombres;
  for (int r = 0; r < 3; ++r) nombres << m.index(r, 0).data().toString();
  EXPECT_EQ(nombres, (QStringList{"Alvarez", "Mendez", QString::fromUtf8("Núñez")}));
  EXPECT_EQ(m.index(0, 1).data().toString(), "12");  // N field without its padding
  EXPECT_EQ(m.index(0, 2).data().toString(), "#000001");
  EXPECT_EQ(m.index(0, 1).data(Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignHorizontal_Mask,
            Qt::AlignRight);
  // "Alvarez" was added second, so row 0 is record 2; record 1, "Núñez", is row 2. A row past the
  // end gives 0, which is no record's number.
  EXPECT_EQ(m.recno(0), 2u);
  EXPECT_EQ(m.fila_de(1), 2);
  EXPECT_EQ(m.recno(9), 0u);

  // Values are read when asked for, not copied when the model opens.
  t->reemplazar(2, {{2, "Zapata"}});
  // The row keeps its place although "Zapata" now sorts last.
  EXPECT_EQ(m.index(0, 0).data().toString(), "Zapata");

  // Quantities 7 and 12 pass and 0 does not; deleting record 1 then leaves only record 2.
  m.fijar_filtro([](const tabla::Tabla& t, uint32_t r) { return t.numero(r, 1) > 5; });
  EXPECT_EQ(m.rowCount(), 2);
  t->marcar_borrado(1);
  m.recargar();
  ASSERT_EQ(m.rowCount(), 1);
  EXPECT_EQ(m.recno(0), 2u);

  for (int c = 0; c < 3; ++c) EXPECT_FALSE(m.flags(m.index(0, c)).testFlag(Qt::ItemIsEditable));
  EXPECT_THROW(modelo_tabla::columna(*t, "nada", "x"), tabla::ErrorTabla);
}
