// Reading a batch file into its work table, and the batch-mode scan of the
// import: the previous record as stored, the stored record, all or nothing.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "apoyo/carpeta_temporal.h"
#include "apoyo/registros.h"
#include "core/app/pramel.h"
#include "core/app/sin_instalacion.h"
#include "core/carga/importacion.h"
#include "core/comun/texto.h"
#include "core/datos/esquemas.h"

namespace quelvara {
namespace {

namespace fs = std::filesystem;
using datos::Formula;
using prueba::Registro;
using texto::latin1;

void escribir(const fs::path& p, const std::string& bytes) {
  std::ofstream o(p, std::ios::binary | std::ios::trunc);
  o << bytes;
}

class Lote : public ::testing::Test {
 protected:
  prueba::CarpetaTemporal dir;
  SinUsuario ui;
  pramel oapp{dir.ruta(), ui};

  void SetUp() override {
    preparar_sin_instalacion(oapp);
    oapp.c_redhas = prueba::periodo_hasta;
  }

  std::unique_ptr<tabla::Tabla> leer(Formula f, const std::string& bytes) {
    escribir(dir / "lote.txt", bytes);
    return carga::leer_lote(f, dir / "lote.txt");
  }

  // The error rows as "nroreg campo mensaje-sin-sufijo" in tag arc order.
  std::vector<std::string> filas() {
    std::vector<std::string> r;
    oapp.berror->fijar_orden("arc");
    for (uint32_t n : oapp.berror->recorrido()) {
      std::string m = texto::utf8(texto::recortar_der(oapp.berror->valor(n, 3)));
      m = m.substr(0, m.find("   Nro. Ref."));
      r.push_back(std::to_string(oapp.berror->numero(n, 1)) + " " + std::to_string(oapp.berror->numero(n, 2)) + " " + m);
    }
    return r;
  }

  carga::Resultado importar(Formula f, const std::vector<std::string>& lineas, tabla::Tabla* destino) {
    std::string bytes;
    for (const auto& l : lineas) bytes += l + "\r\n";
    auto t = leer(f, bytes);
    oapp.berror->vaciar();
    return carga::importar(oapp, f, *t, destino);
  }
};

TEST_F(Lote, LineasBlancasCortasLargasYFinesMezclados) {
  const std::string a = prueba::registro_2929(3).linea(), b = prueba::registro_2929(1).linea();
  const std::string corta = prueba::registro_2929(2).linea().substr(0, 204);  // ends after cuotacanc
  const std::string larga = prueba::registro_2929(1).linea() + "SOBRANTE";
  const std::string bytes = "\r\n" + a + "\n" + std::string(224, ' ') + "\r\n" + std::string(300, ' ') + "X\n" +
                            b + "\r\n\n   \n" + corta + "\r\n" + larga;  // no end on the last line
  auto t = leer(Formula::F2929, bytes);
  // Skipped: the empty lines, the all-blank one, and the one blank in its 224
  // record columns though not after them.
  ASSERT_EQ(t->cantidad(), 4u);
  EXPECT_EQ(t->orden(), "refmonsit");
  std::vector<std::string> campos;
  t->leer(1, campos);
  EXPECT_EQ(campos, prueba::registro_2929(3).campos);
  t->leer(3, campos);
  EXPECT_EQ(campos, prueba::registro_2929(2).con(19, "").campos);  // blank remarks
  t->leer(4, campos);
  EXPECT_EQ(campos, prueba::registro_2929(1).campos);  // characters past the layout ignored
  // Scan order: reference, then file order for equal keys.
  EXPECT_EQ(t->recorrido(), (std::vector<uint32_t>{2, 4, 3, 1}));
}

TEST_F(Lote, BytesCualesquieraNoRompenNada) {
  std::string rara = prueba::registro_9999(1).linea();
  rara[40] = '\0';
  rara[41] = '\xff';
  rara[42] = '\x1a';
  const std::string enorme(1 << 20, 'x');
  auto t = leer(Formula::F9999, rara + "\r\n" + enorme + "\n" + std::string("\0\0", 2) + "\r\n");
  ASSERT_EQ(t->cantidad(), 3u);
  EXPECT_EQ(t->valor(1, 6).substr(40 - 25, 3), std::string("\0\xff\x1a", 3));
  EXPECT_EQ(t->valor(2, 6), std::string(250, 'x'));
  EXPECT_EQ(carga::importar(oapp, Formula::F9999, *t, nullptr), carga::Resultado::ConErrores);
  EXPECT_THROW(carga::leer_lote(Formula::F9999, dir / "no_existe.txt"), tabla::ErrorTabla);
}

TEST_F(Lote, NumerosDeRegistroSinContarLasLineasBlancas) {
  std::string bytes = "\r\n" + prueba::registro_3055(2).con(7, "").linea() + "\r\n\r\n   \r\n" +
                      prueba::registro_3055(1).con(3, "X").linea() + "\r\n";
  auto t = leer(Formula::F3055, bytes);
  EXPECT_EQ(carga::importar(oapp, Formula::F3055, *t, nullptr), carga::Resultado::ConErrores);
  EXPECT_EQ(filas(), (std::vector<std::string>{"1 7 Nombre no informado.", "2 3 Moneda errónea."}));
}

TEST_F(Lote, UnRegistroFallidoNuncaEsElAnterior) {
  // A stored record, then two identical failing ones: both are compared with
  // the stored one, so neither is a duplicate of the other.
  Registro bueno = prueba::registro_3055(1);
  Registro malo = prueba::registro_3055(2).con(21, "00000000000");
  auto f = tabla::Tabla::en_memoria(datos::esquema_f3055());
  EXPECT_EQ(importar(Formula::F3055, {bueno.linea(), malo.linea(), malo.linea()}, f.get()),
            carga::Resultado::ConErrores);
  EXPECT_EQ(filas(), (std::vector<std::string>{"2 21 Importe no puede ser ceros.", "3 21 Importe no puede ser ceros."}));
  EXPECT_EQ(f->cantidad(), 0u);  // nothing of a batch with errors is stored

  // Before anything is stored the previous record is blank: the first of two
  // identical failing records is no duplicate, and neither is the second.
  EXPECT_EQ(importar(Formula::F3055, {malo.linea(), malo.linea()}, nullptr), carga::Resultado::ConErrores);
  EXPECT_EQ(filas(), (std::vector<std::string>{"1 21 Importe no puede ser ceros.", "2 21 Importe no puede ser ceros."}));
}

TEST_F(Lote, ElAnteriorEsElRegistroComoSeGuardo) {
  // Lower-case text is stored upper-cased: the repeated line is no duplicate
  // but a repeated reference; already upper case, it is a duplicate.
  Registro minus = prueba::registro_3055(1);
  Registro mayus = minus;
  for (auto& c : mayus.campos) c = texto::mayusculas(c);
  EXPECT_EQ(importar(Formula::F3055, {minus.linea(), minus.linea()}, nullptr), carga::Resultado::ConErrores);
  EXPECT_EQ(filas(), (std::vector<std::string>{"2 2 Nro. Referencia repetido."}));
  EXPECT_EQ(importar(Formula::F3055, {mayus.linea(), mayus.linea()}, nullptr), carga::Resultado::ConErrores);
  EXPECT_EQ(filas(), (std::vector<std::string>{"2 0 Registro duplicado.", "2 2 Nro. Referencia repetido."}));
  // A Form 2929 "F" record repeated in lower case passes twice.
  Registro f = prueba::registro_2929(1, 'F');
  auto t = tabla::Tabla::en_memoria(datos::esquema_f2929());
  EXPECT_EQ(importar(Formula::F2929, {f.linea(), f.linea()}, t.get()), carga::Resultado::Valido);
  EXPECT_EQ(t->cantidad(), 2u);
  // Form 9999: the second of two identical lines with an accent is compared
  // with the cleaned first one.
  Registro d = prueba::registro_9999(1, 1, latin1("tractor añoso (rojo) ó"));
  EXPECT_EQ(importar(Formula::F9999, {d.linea(), d.linea()}, nullptr), carga::Resultado::ConErrores);
  EXPECT_EQ(filas(), (std::vector<std::string>{"2 6 Nro. de Secuencia no correlativo."}));
  Registro limpia = prueba::registro_9999(1, 1, "tractor usado");
  EXPECT_EQ(importar(Formula::F9999, {limpia.linea(), limpia.linea()}, nullptr), carga::Resultado::ConErrores);
  EXPECT_EQ(filas(), (std::vector<std::string>{"2 0 Registro duplicado.", "2 2 Nro.Referencia repetido.",
                                               "2 6 Nro. de Secuencia no correlativo."}));
}

TEST_F(Lote, RegistroGuardado) {
  struct Caso {
    Formula f;
    Registro r;
    const char* importe;
    const char* impafor;
  } casos[] = {
      {Formula::F3055, prueba::registro_3055(1), "00000000007", "00000000006"},
      {Formula::F3055, prueba::registro_3055(1), "00000010000", "00000008000"},
      {Formula::F2929, prueba::registro_2929(1), "00000000001", "00000000001"},
      {Formula::F2929, prueba::registro_2929(1), "00000000300", "00000000200"},
      {Formula::F2929, prueba::registro_2929(1), "-0000000005", "-0000000003"},  // -3.33
      {Formula::F2929, prueba::registro_2929(1), "-0000000010", "-0000000007"},  // -6.67
      {Formula::F2929, prueba::registro_2929(1), "-0000000003", "-0000000002"},  // exactly -2
  };
  for (auto& c : casos) {
    const bool es3055 = c.f == Formula::F3055;
    c.r.con(es3055 ? 21 : 14, c.importe);
    auto t = tabla::Tabla::en_memoria(datos::formulario(c.f).esquema());
    oapp.ncoef_aforo = 0;
    ASSERT_EQ(importar(c.f, {c.r.linea()}, t.get()), carga::Resultado::Valido) << c.importe;
    std::vector<std::string> g;
    t->leer(1, g);
    ASSERT_EQ(g.size(), c.r.campos.size() + 1);
    EXPECT_EQ(g.back(), c.impafor) << c.importe;
    EXPECT_DOUBLE_EQ(oapp.ncoef_aforo, es3055 ? 1.25 : 1.5);
    const std::vector<int> mayus = es3055 ? std::vector<int>{7, 8, 9, 10, 12, 13, 14, 15, 16, 17, 19, 23, 26}
                                          : std::vector<int>{5, 7, 8, 9, 10, 12, 16, 19};
    for (size_t i = 0; i < c.r.campos.size(); ++i) {
      const bool sube = std::find(mayus.begin(), mayus.end(), static_cast<int>(i + 1)) != mayus.end();
      EXPECT_EQ(g[i], sube ? texto::mayusculas(c.r.campos[i]) : c.r.campos[i]) << "campo " << i + 1;
    }
  }
  // Form 9999: taken as read, the description cleaned and its case kept.
  auto t = tabla::Tabla::en_memoria(datos::esquema_f9999());
  Registro d = prueba::registro_9999(1, 1, latin1("Córdoba (ñandú) #1"));
  ASSERT_EQ(importar(Formula::F9999, {d.linea()}, t.get()), carga::Resultado::Valido);
  EXPECT_EQ(texto::utf8(texto::recortar_der(t->valor(1, 6))), "Cordoba  ñandu   1");
  EXPECT_EQ(t->valor(1, 1), "000001");
}

TEST_F(Lote, ProgresoYCancelacion) {
  std::vector<std::string> lineas;
  for (int i = 1; i <= 9000; ++i) lineas.push_back(prueba::registro_9999(i).linea());
  std::string bytes;
  for (const auto& l : lineas) bytes += l + "\n";
  auto t = leer(Formula::F9999, bytes);
  auto f = tabla::Tabla::en_memoria(datos::esquema_f9999());
  std::vector<uint64_t> vistos;
  EXPECT_EQ(carga::importar(oapp, Formula::F9999, *t, f.get(),
                            [&](uint64_t hecho, uint64_t total) {
                              EXPECT_EQ(total, 9000u);
                              vistos.push_back(hecho);
                              return true;
                            }),
            carga::Resultado::Valido);
  ASSERT_FALSE(vistos.empty());
  EXPECT_EQ(vistos.back(), 9000u);
  EXPECT_GT(vistos.size(), 1u);
  EXPECT_EQ(f->cantidad(), 9000u);

  auto g = tabla::Tabla::en_memoria(datos::esquema_f9999());
  EXPECT_EQ(carga::importar(oapp, Formula::F9999, *t, g.get(), [](uint64_t, uint64_t) { return false; }),
            carga::Resultado::Cancelado);
  EXPECT_EQ(g->cantidad(), 0u);
  EXPECT_EQ(oapp.berror_lote, nullptr);
}

}  // namespace
}  // namespace quelvara
