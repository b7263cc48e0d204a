// The run-time error handler: its row in errores and its message.
#include <gtest/gtest.h>

#include <cerrno>
#include <ctime>
#include <system_error>

#include "apoyo/carpeta_temporal.h"
#include "apoyo/interaccion_guionada.h"
#include "core/app/erro_res.h"
#include "core/app/pramel.h"
#include "core/comun/texto.h"
#include "core/datos/esquemas.h"
#include "core/tabla/tabla.h"

namespace quelvara {
namespace {

class ErroRes : public testing::Test {
 protected:
  ErroRes() {
    std::filesystem::create_directories(oapp.datos());
    oapp.clavecifrado = "zxcvbnml";
  }
  std::filesystem::path archivo() const { return oapp.datos() / "errores.dbf"; }
  std::string campo(tabla::Tabla& t, uint32_t fila, const char* nombre) {
    return std::string(t.valor(fila, t.estructura().posicion(nombre)));
  }

  prueba::CarpetaTemporal dir;
  prueba::InteraccionGuionada ui;
  pramel oapp{dir.ruta(), ui};
};

TEST_F(ErroRes, SinTablaLaCreaConSuDisenoYGrabaLaFilaCortada) {
  datos_error d{9, std::string(120, 'm'), "linea", 17, std::string(70, 'p')};
  std::tm tm{};
  tm.tm_year = 2024 - 1900, tm.tm_mon = 0, tm.tm_mday = 5, tm.tm_hour = 7, tm.tm_min = 8, tm.tm_sec = 9;
  tm.tm_isdst = -1;
  registrar_error(oapp, d, std::mktime(&tm));
  EXPECT_FALSE(oapp.errores);  // left closed

  auto t = tabla::Tabla::abrir(archivo());
  EXPECT_TRUE(tabla::misma_estructura(t->estructura().campos, datos::esquema_errores().campos));
  ASSERT_EQ(t->cantidad(), 1u);
  EXPECT_EQ(t->numero(1, 0), 9);
  EXPECT_EQ(campo(*t, 1, "e_msg"), std::string(80, 'm'));
  EXPECT_EQ(campo(*t, 1, "e_pgm"), std::string(50, 'p'));
  EXPECT_EQ(texto::recortar(campo(*t, 1, "e_linea")), "linea");
  EXPECT_EQ(t->numero(1, 3), 17);
  EXPECT_EQ(campo(*t, 1, "e_fec"), "20240105");
  EXPECT_EQ(texto::recortar(campo(*t, 1, "e_hora")), "07:08:09");
}

TEST_F(ErroRes, ConElArchivoCerradoOAbiertoAgregaALoQueHay) {
  registrar_error(oapp, {1, "primero", "", 0, "a"});
  registrar_error(oapp, {2, "segundo", "", 0, "b"});  // errores not open: the file is opened
  oapp.errores = tabla::Tabla::abrir(archivo());      // open, as after the table check
  registrar_error(oapp, {3, "tercero", "", 0, "c"});
  EXPECT_FALSE(oapp.errores);
  auto t = tabla::Tabla::abrir(archivo());
  ASSERT_EQ(t->cantidad(), 3u);
  for (uint32_t i = 1; i <= 3; ++i) EXPECT_EQ(t->numero(i, 0), static_cast<long long>(i));
  EXPECT_EQ(texto::recortar(campo(*t, 2, "e_msg")), "segundo");
}

TEST_F(ErroRes, LaFraseDeCifradoNuncaLlegaALaFila) {
  registrar_error(oapp, {9, "fallo con zxcvbnml dentro", "x = \"zxcvbnml\"", 1, "zxcvbnml"});
  auto t = tabla::Tabla::abrir(archivo());
  for (const char* c : {"e_msg", "e_linea", "e_pgm"})
    EXPECT_EQ(campo(*t, 1, c).find("zxcvbnml"), std::string::npos) << c;
  EXPECT_EQ(texto::recortar(campo(*t, 1, "e_msg")), "fallo con ******** dentro");
}

TEST(DescribirError, NumeroPorClaseDeError) {
  auto numero = [](auto excepcion) { return describir_error(std::make_exception_ptr(excepcion), "p").numero; };
  EXPECT_EQ(numero(tabla::ErrorTabla("lleno", true)), 56);
  EXPECT_EQ(numero(std::system_error(ENOSPC, std::generic_category(), "w")), 56);
  EXPECT_EQ(numero(tabla::ErrorTabla("no se abre")), 1);
  EXPECT_EQ(numero(tabla::TablaEnUso("en uso")), 1);
  EXPECT_EQ(numero(std::system_error(EACCES, std::generic_category(), "w")), 2);
  EXPECT_EQ(numero(std::bad_alloc()), 3);
  EXPECT_EQ(numero(std::runtime_error("x")), 9);
  EXPECT_EQ(numero(42), 99);
  auto d = describir_error(std::make_exception_ptr(tabla::ErrorTabla("sin carpeta")), "ppal");
  EXPECT_EQ(d.mensaje, "sin carpeta");
  EXPECT_EQ(d.programa, "ppal");
  EXPECT_NE(d.linea.find("ErrorTabla"), std::string::npos);
}

TEST_F(ErroRes, ElMensajeDependeSoloDelNumero) {
  struct Caso {
    int numero;
    const char* texto;
    const char* esperado;
  };
  const Caso casos[] = {
      {56, "cualquier texto", "¡ No hay espacio suficiente para guardar ese archivo !"},
      {1, "No hay espacio suficiente en el disco", "¡ Error en el Sistema !"},
      {9, "", "¡ Error en el Sistema !"},
  };
  for (const Caso& c : casos) {
    ui.eventos.clear();
    EXPECT_EQ(ERRO_RES(oapp, {c.numero, c.texto, "", 0, "p"}), c.numero);
    ASSERT_EQ(ui.mensajes(), std::vector<std::string>{c.esperado});
    EXPECT_EQ(ui.eventos[0].titulo, "Error");
    EXPECT_EQ(ui.eventos[0].icono, Icono::Error);
  }
  EXPECT_EQ(tabla::Tabla::abrir(archivo())->cantidad(), 3u);
}

TEST_F(ErroRes, SinCarpetaDeDatosAvisaIgual) {
  std::filesystem::remove_all(oapp.datos());
  EXPECT_THROW(registrar_error(oapp, {9, "x", "", 0, "p"}), std::exception);
  ERRO_RES(oapp, {9, "x", "", 0, "p"});
  EXPECT_EQ(ui.mensajes(), std::vector<std::string>{"¡ Error en el Sistema !"});
  EXPECT_FALSE(std::filesystem::exists(oapp.datos()));
}

}  // namespace
}  // namespace quelvara
