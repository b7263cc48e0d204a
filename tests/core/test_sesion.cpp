// The rules of the access screen and of the period screen, over an in-memory
// estado and a scripted user.
#include <gtest/gtest.h>

#include "apoyo/carpeta_temporal.h"
#include "apoyo/interaccion_guionada.h"
#include "core/app/pramel.h"
#include "core/app/sesion.h"
#include "core/comun/texto.h"
#include "core/cripto/cifrado.h"
#include "core/datos/esquemas.h"

namespace quelvara {
namespace {

using prueba::InteraccionGuionada;
using texto::latin1;
using texto::utf8;

class Sesion : public testing::Test {
 protected:
  Sesion() {
    oapp.estado = tabla::Tabla::en_memoria(datos::esquema_estado());
    oapp.clavecifrado = "qwertyui";
  }
  std::string campo(const char* nombre, uint32_t fila = 1) {
    return std::string(oapp.estado->valor(fila, oapp.estado->estructura().posicion(nombre)));
  }
  // An installation already registered with this password and period.
  void registrar(const std::string& clave, const std::string& desde = "", const std::string& hasta = "") {
    auto c = cripto::cifrar(clave, oapp.clavecifrado);
    ASSERT_TRUE(c);
    oapp.estado->agregar({*c, "00042", "BANCO DEL OESTE", desde, hasta});
  }

  prueba::CarpetaTemporal dir;
  InteraccionGuionada ui;
  pramel oapp{dir.ruta(), ui};
};

TEST_F(Sesion, PrimeraVezPideCadaDatoEnOrdenYNoGrabaNada) {
  struct Caso {
    const char *codigo, *nombre, *clave, *rclave, *mensaje;
    foco enfocar;
  };
  const Caso casos[] = {
      {"0", "BANCO", "abc", "abc", "Debe ingresar el Código de Entidad", foco::codigo},
      {"", "", "", "", "Debe ingresar el Código de Entidad", foco::codigo},
      {"123", "   ", "abc", "abc", "Debe ingresar el Nombre de la Entidad", foco::nombre},
      {"123", "BANCO", "", "abc", "Debe ingresar la clave de acceso", foco::clave},
      {"123", "BANCO", "abc12", "abc13", "El valor ingresado no coincide con la clave de acceso", foco::rclave},
      {"123", "BANCO", "abc", "ABC", "El valor ingresado no coincide con la clave de acceso", foco::rclave},
  };
  acceso a(oapp);
  ASSERT_TRUE(a.abrir());
  EXPECT_TRUE(a.lprimeravez);
  for (const Caso& c : casos) {
    ui.eventos.clear();
    paso p = a.aceptar(latin1(c.codigo), c.nombre, c.clave, c.rclave);
    EXPECT_FALSE(p.cerrar) << c.mensaje;
    EXPECT_EQ(p.enfocar, c.enfocar) << c.mensaje;
    ASSERT_EQ(ui.mensajes(), std::vector<std::string>{c.mensaje});
    EXPECT_EQ(ui.eventos[0].titulo, "Error");
    EXPECT_EQ(ui.eventos[0].icono, Icono::Error);
  }
  EXPECT_EQ(oapp.estado->cantidad(), 0u);
  EXPECT_FALSE(oapp.lsalir);
}

TEST_F(Sesion, PrimeraVezRegistraCodigoConCerosNombreEnMayusculasYClaveCifrada) {
  oapp.lsalir = true;  // a registration leaves the flag false
  acceso a(oapp);
  ASSERT_TRUE(a.abrir());
  paso p = a.aceptar("123", latin1("  banco señor  "), " cl4ve", " cl4ve");
  EXPECT_TRUE(p.cerrar);
  EXPECT_TRUE(ui.mensajes().empty()) << prueba::mostrados(ui.mensajes());
  ASSERT_EQ(oapp.estado->cantidad(), 1u);
  EXPECT_EQ(campo("codent"), "00123");
  EXPECT_EQ(campo("noment"), texto::ajustar(latin1("BANCO SEÑOR"), 50));
  EXPECT_TRUE(texto::en_blanco(campo("reddes")));
  EXPECT_TRUE(texto::en_blanco(campo("redhas")));
  const std::string clave(texto::recortar(campo("clave")));
  EXPECT_NE(clave, "cl4ve");
  EXPECT_EQ(cripto::descifrar(clave, oapp.clavecifrado), "cl4ve");
  EXPECT_EQ(oapp.codent, "00123");
  EXPECT_EQ(utf8(oapp.noment), "BANCO SEÑOR");
  EXPECT_FALSE(oapp.lsalir);

  // The next start reads it back, in later-run mode.
  acceso b(oapp);
  oapp.codent.clear();
  ASSERT_TRUE(b.abrir());
  EXPECT_FALSE(b.lprimeravez);
  EXPECT_EQ(oapp.codent, "00123");
  EXPECT_TRUE(b.aceptar("", "", "cl4ve", "").cerrar);
}

TEST_F(Sesion, LaSegundaVezCargaEntidadYPeriodo) {
  registrar("abc", "20240105", "20240131");
  acceso a(oapp);
  ASSERT_TRUE(a.abrir());
  EXPECT_FALSE(a.lprimeravez);
  EXPECT_EQ(oapp.codent, "00042");
  EXPECT_EQ(oapp.noment, "BANCO DEL OESTE");
  EXPECT_EQ(oapp.c_reddes, "20240105");
  EXPECT_EQ(oapp.c_redhas, "20240131");
}

TEST_F(Sesion, TresClavesErradasTerminanYUnaCorrectaAlTercerIntentoEntra) {
  registrar("Secr3t");
  {
    acceso a(oapp);
    ASSERT_TRUE(a.abrir());
    EXPECT_FALSE(a.aceptar("", "", "secr3t", "").cerrar);
    EXPECT_FALSE(a.aceptar("", "", "x", "").cerrar);
    EXPECT_FALSE(oapp.lsalir);
    paso p = a.aceptar("", "", "SECR3T", "");
    EXPECT_TRUE(p.cerrar);
    EXPECT_TRUE(oapp.lsalir);
    EXPECT_EQ(a.nintentos, 3);
    EXPECT_EQ(ui.mensajes(), (std::vector<std::string>{"Clave inválida", "Clave inválida", "Clave inválida",
                                                       "Clave inválida, denegado el acceso al sistema"}));
    EXPECT_EQ(ui.eventos.back().titulo, "Atención");
    EXPECT_EQ(ui.eventos.back().icono, Icono::Advertencia);
  }
  oapp.lsalir = false;
  ui.eventos.clear();
  acceso b(oapp);  // each start allows three attempts
  ASSERT_TRUE(b.abrir());
  EXPECT_EQ(b.aceptar("", "", "uno", "").enfocar, foco::clave);
  EXPECT_FALSE(b.aceptar("", "", "dos", "").cerrar);
  EXPECT_TRUE(b.aceptar("", "", "  Secr3t ", "").cerrar);  // outer blanks do not count
  EXPECT_FALSE(oapp.lsalir);
  EXPECT_EQ(ui.mensajes().size(), 2u);
}

TEST_F(Sesion, SinCifradoUsableNoAbreYTermina) {
  for (const char* frase : {"", "abc", "abcdefgH", "abcdefghi", "abcd efg"}) {
    oapp.clavecifrado = frase;
    oapp.lsalir = false;
    ui.eventos.clear();
    acceso a(oapp);
    EXPECT_FALSE(a.abrir()) << frase;
    EXPECT_TRUE(oapp.lsalir);
    EXPECT_EQ(ui.mensajes(), std::vector<std::string>{"Problema de instalación de biblioteca de encriptado."});
  }
  // A settings file refused for its permissions: the user is told what is wrong.
  oapp.clavecifrado = "";
  oapp.problema_clavecifrado =
      texto::latin1("El archivo /x/quelvara.conf debe ser legible solo por su dueño (permisos 600).");
  ui.eventos.clear();
  acceso a(oapp);
  EXPECT_FALSE(a.abrir());
  EXPECT_TRUE(oapp.lsalir);
  EXPECT_EQ(ui.mensajes(), std::vector<std::string>{
                               "El archivo /x/quelvara.conf debe ser legible solo por su dueño (permisos 600)."});
}

TEST_F(Sesion, FallasDelCifradoDejanLaPantallaAbiertaYMarcanLaSalida) {
  // A stored password that cannot be deciphered (blank).
  oapp.estado->agregar({"", "00042", "BANCO", "", ""});
  acceso a(oapp);
  ASSERT_TRUE(a.abrir());
  paso p = a.aceptar("", "", "abc", "");
  EXPECT_FALSE(p.cerrar);
  EXPECT_TRUE(oapp.lsalir);
  EXPECT_EQ(ui.mensajes(), std::vector<std::string>{"Problema al desencriptar la clave."});

  // A new password the cipher refuses, then one it takes.
  oapp.estado = tabla::Tabla::en_memoria(datos::esquema_estado());
  oapp.lsalir = false;
  ui.eventos.clear();
  acceso b(oapp);
  ASSERT_TRUE(b.abrir());
  EXPECT_FALSE(b.aceptar("7", "B", "a\x01", "a\x01").cerrar);
  EXPECT_TRUE(oapp.lsalir);
  EXPECT_EQ(ui.mensajes(), std::vector<std::string>{"Problema al encriptar la clave."});
  EXPECT_EQ(oapp.estado->cantidad(), 0u);
  EXPECT_TRUE(b.aceptar("7", "B", "ab", "ab").cerrar);
  EXPECT_FALSE(oapp.lsalir);
  EXPECT_EQ(oapp.estado->cantidad(), 1u);
}

TEST_F(Sesion, PeriodoMensajesYGrabacion) {
  registrar("abc", "20230301", "20230331");
  struct Caso {
    const char *desde, *hasta, *mensaje;
    foco enfocar;
  };
  const Caso casos[] = {
      {"", "20240110", "Debe ingresar Fecha desde", foco::desde},
      {"20240110", "", "Debe ingresar Fecha hasta", foco::hasta},
      {"20240110", "20240109", "Fecha hasta menor a Fecha desde", foco::hasta},
      {"20240110", "20231231", "Fecha hasta menor a Fecha desde", foco::hasta},
      {"0110", "20240110", "Fecha inválida", foco::desde},
      {"20240110", "20240230", "Fecha inválida", foco::hasta},
  };
  periodo_asistencia f(oapp);
  f.abrir(false);
  EXPECT_EQ(f.desde, "20230301");
  EXPECT_EQ(f.hasta, "20230331");
  for (const Caso& c : casos) {
    ui.eventos.clear();
    paso p = f.aceptar(c.desde, c.hasta);
    EXPECT_FALSE(p.cerrar) << c.mensaje;
    EXPECT_EQ(p.enfocar, c.enfocar) << c.mensaje;
    EXPECT_EQ(ui.mensajes(), std::vector<std::string>{c.mensaje});
  }
  EXPECT_FALSE(f.resultado);
  EXPECT_EQ(campo("reddes"), "20230301");
  EXPECT_TRUE(oapp.c_reddes.empty());

  // The same day in both boxes is accepted, and stored year first.
  EXPECT_TRUE(f.aceptar("20240105", "20240105").cerrar);
  EXPECT_TRUE(f.resultado);
  EXPECT_EQ(campo("reddes"), "20240105");
  EXPECT_EQ(campo("redhas"), "20240105");
  EXPECT_EQ(oapp.c_reddes, "20240105");
  EXPECT_EQ(oapp.c_redhas, "20240105");
}

TEST_F(Sesion, PeriodoConParametroBlanqueaEstadoEnSeguida) {
  registrar("abc", "20230301", "20230331");
  oapp.c_reddes = "20230301";
  oapp.c_redhas = "20230331";
  periodo_asistencia f(oapp);
  f.abrir(true);  // and the user leaves with "Salir"
  EXPECT_TRUE(f.desde.empty());
  EXPECT_TRUE(f.hasta.empty());
  EXPECT_TRUE(texto::en_blanco(campo("reddes")));
  EXPECT_TRUE(texto::en_blanco(campo("redhas")));
  EXPECT_FALSE(f.resultado);
  EXPECT_EQ(oapp.c_redhas, "20230331");  // the application object keeps the previous one
}

}  // namespace
}  // namespace quelvara
