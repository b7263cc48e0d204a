// Reading a batch file into its work table, and the batch-mode scan of the
// import: the previous record as stored, the stored record, all or nothing.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>
#include <functional>
#include <fstream>
#include <mutex>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "apoyo/entorno.h"
#include "apoyo/carpeta_temporal.h"
#include "apoyo/registros.h"
#include "core/app/pramel.h"
#include "core/app/sin_instalacion.h"
#include "core/carga/importacion.h"
#include "core/comun/texto.h"
#include "core/datos/catalogos.h"
#include "core/datos/esquemas.h"
#include "core/validacion/campos.h"
#include "core/validacion/formularios.h"
#include "core/validacion/observaciones.h"

namespace quelvara {
namespace {

namespace fs = std::filesystem;
using datos::Formula;
using prueba::Registro;
using texto::latin1;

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
    prueba::escribir_archivo(dir / "lote.txt", bytes);
    return carga::leer_lote(f, dir / "lote.txt");
  }

  // The error rows as "nroreg campo mensaje-sin-sufijo" in tag arc order.
  std::vector<std::string> filas() {
    std::vector<std::string> r;
    oapp.berror->fijar_orden("arc");
    for (uint32_t n : oapp.berror->recorrido()) {
      std::string m = texto::utf8(texto::recortar_der(oapp.berror->valor(n, 3)));
      m = m.substr(0, m.find("   Nro. Ref."));
      r.push_back(std::to_string(oapp.berror->numero(n, 1)) + " " + std::to_string(oapp.berror->numero(n, 2)) + " " +
                  m);
    }
    return r;
  }

  // The import over oapp's context, its coefficient taken back as the application does.
  carga::Resultado importar(Formula f, const tabla::Tabla& t, tabla::Tabla* destino,
                            const std::function<bool(uint64_t, uint64_t)>& progreso = nullptr) {
    validacion::Contexto c = oapp.contexto_validacion(f);
    const carga::Resultado r = carga::importar(c, t, destino, progreso);
    oapp.tomar_coeficiente(c);
    return r;
  }

  carga::Resultado importar(Formula f, const std::vector<std::string>& lineas, tabla::Tabla* destino) {
    std::string bytes;
    for (const auto& l : lineas) bytes += l + "\r\n";
    auto t = leer(f, bytes);
    oapp.berror->vaciar();
    return importar(f, *t, destino);
  }
};

TEST_F(Lote, LineasBlancasCortasLargasYFinesMezclados) {
  const std::string a = prueba::registro_2929(3).linea(), b = prueba::registro_2929(1).linea();
  const std::string corta = prueba::registro_2929(2).linea().substr(0, 204);  // ends after cuotacanc
  const std::string larga = prueba::registro_2929(1).linea() + "SOBRANTE";
  const std::string bytes = "\r\n" + a + "\n" + std::string(224, ' ') + "\r\n" + std::string(300, ' ') + "X\n" + b +
                            "\r\n\n   \n" + corta + "\r\n" + larga;  // no end on the last line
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
  EXPECT_EQ(importar(Formula::F9999, *t, nullptr), carga::Resultado::ConErrores);
  EXPECT_THROW(carga::leer_lote(Formula::F9999, dir / "no_existe.txt"), tabla::ErrorTabla);
}

TEST_F(Lote, NumerosDeRegistroSinContarLasLineasBlancas) {
  std::string bytes = "\r\n" + prueba::registro_3055(2).con(7, "").linea() + "\r\n\r\n   \r\n" +
                      prueba::registro_3055(1).con(3, "X").linea() + "\r\n";
  auto t = leer(Formula::F3055, bytes);
  EXPECT_EQ(importar(Formula::F3055, *t, nullptr), carga::Resultado::ConErrores);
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
  EXPECT_EQ(filas(),
            (std::vector<std::string>{"2 21 Importe no puede ser ceros.", "3 21 Importe no puede ser ceros."}));
  EXPECT_EQ(f->cantidad(), 0u);  // nothing of a batch with errors is stored

  // Before anything is stored the previous record is blank: the first of two
  // identical failing records is no duplicate, and neither is the second.
  EXPECT_EQ(importar(Formula::F3055, {malo.linea(), malo.linea()}, nullptr), carga::Resultado::ConErrores);
  EXPECT_EQ(filas(),
            (std::vector<std::string>{"1 21 Importe no puede ser ceros.", "2 21 Importe no puede ser ceros."}));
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
    oapp.ncoef_aforo = {};
    ASSERT_EQ(importar(c.f, {c.r.linea()}, t.get()), carga::Resultado::Valido) << c.importe;
    std::vector<std::string> g;
    t->leer(1, g);
    ASSERT_EQ(g.size(), c.r.campos.size() + 1);
    EXPECT_EQ(g.back(), c.impafor) << c.importe;
    EXPECT_EQ(oapp.ncoef_aforo.centesimos(), es3055 ? 125 : 150);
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
  EXPECT_EQ(importar(Formula::F9999, *t, f.get(),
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
  EXPECT_EQ(importar(Formula::F9999, *t, g.get(), [](uint64_t, uint64_t) { return false; }),
            carga::Resultado::Cancelado);
  EXPECT_EQ(g->cantidad(), 0u);
}

}  // namespace
}  // namespace quelvara

namespace quelvara {
namespace {

// Large batches go through the rules on several threads; the rows and the
// stored records must be exactly those of one record after the other, which
// the reference below does with the form's own operation.
class LoteGrande : public Lote {
 protected:
  // Three threads whatever the machine has, so that the parallel scans run.
  void SetUp() override {
    Lote::SetUp();
    prueba::fijar_variable("QUELVARA_HILOS", "3");
  }
  void TearDown() override { prueba::quitar_variable("QUELVARA_HILOS"); }

  struct Fila {
    long long nroreg, campo;
    std::string mensaje;
    bool operator==(const Fila&) const = default;
  };

  std::vector<Fila> filas_escritas() {
    std::vector<Fila> r;
    oapp.berror->fijar_orden("");
    for (uint32_t n : oapp.berror->recorrido())
      r.push_back({oapp.berror->numero(n, 1), oapp.berror->numero(n, 2), std::string(oapp.berror->valor(n, 3))});
    return r;
  }

  // One record after the other: the previous record is the one stored last,
  // as stored (the upper-cased fields of the batch import, impafor ignored by
  // the rules in batch mode).
  std::vector<std::vector<std::string>> referencia(Formula f, const tabla::Tabla& t) {
    static const std::vector<int> may2929 = {5, 7, 8, 9, 10, 12, 16, 19};
    static const std::vector<int> may3055 = {7, 8, 9, 10, 12, 13, 14, 15, 16, 17, 19, 23, 26};
    const std::vector<int> vacio;
    const std::vector<int>& may = f == Formula::F2929 ? may2929 : f == Formula::F3055 ? may3055 : vacio;
    auto& r = f == Formula::F2929 ? oapp.r2929 : f == Formula::F3055 ? oapp.r3055 : oapp.r9999;
    auto& ant = f == Formula::F2929 ? oapp.r2929ant : f == Formula::F3055 ? oapp.r3055ant : oapp.r9999ant;
    ant.clear();
    for (const auto& c : datos::formulario(f).esquema().campos) ant.emplace_back(static_cast<size_t>(c.ancho), ' ');
    std::vector<std::vector<std::string>> guardados;
    for (uint32_t n : t.recorrido()) {
      t.leer(n, r);
      const bool ok = f == Formula::F2929   ? oapp.valida_f2929(validacion::Modo::lote, n)
                      : f == Formula::F3055 ? oapp.valida_f3055(validacion::Modo::lote, n)
                                            : oapp.valida_f9999(validacion::Modo::lote, n);
      if (!ok) continue;
      std::vector<std::string> g = r;
      for (int m : may) g[static_cast<size_t>(m - 1)] = texto::mayusculas(g[static_cast<size_t>(m - 1)]);
      g.resize(ant.size(), std::string(11, ' '));
      ant = g;
      if (f != Formula::F9999) g.back() = impafor(f, g);
      guardados.push_back(g);
    }
    return guardados;
  }

  // The amount divided by the catalogue's coefficient of the instrument.
  std::string impafor(Formula f, const std::vector<std::string>& g) {
    const valores::Coeficiente coef = datos::coeficiente_aforo(*oapp.aforo, g[4]).value_or(valores::Coeficiente{});
    const std::string& importe = g[f == Formula::F2929 ? 13 : 20];
    return valores::Importe::del_campo(importe).aforado(coef).campo();
  }

  void comparar(Formula f, const std::vector<std::string>& lineas, bool con_errores) {
    std::string bytes;
    for (const auto& l : lineas) bytes += l + "\r\n";
    auto t = leer(f, bytes);
    ASSERT_GE(t->cantidad(), 33000u);  // enough to be scanned on several threads

    oapp.berror->vaciar();
    const auto guardados = referencia(f, *t);
    const std::vector<Fila> esperadas = filas_escritas();
    EXPECT_EQ(!esperadas.empty(), con_errores);

    oapp.berror->vaciar();
    auto destino = tabla::Tabla::en_memoria(datos::formulario(f).esquema());
    const carga::Resultado res = importar(f, *t, destino.get());
    EXPECT_EQ(res, con_errores ? carga::Resultado::ConErrores : carga::Resultado::Valido);
    const std::vector<Fila> filas = filas_escritas();
    ASSERT_EQ(filas.size(), esperadas.size());
    for (size_t i = 0; i < filas.size(); ++i) ASSERT_EQ(filas[i], esperadas[i]) << "fila " << i;
    if (!con_errores) {
      ASSERT_EQ(destino->cantidad(), guardados.size());
      std::vector<std::string> g;
      for (uint32_t n = 1; n <= destino->cantidad(); ++n) {
        destino->leer(n, g);
        ASSERT_EQ(g, guardados[n - 1]) << "registro " << n;
      }
    }
  }
};

// A line with `valor` written over columns desde..desde+ancho-1 (1-based).
std::string con(std::string linea, size_t desde, size_t ancho, const std::string& valor) {
  linea.replace(desde - 1, ancho, texto::ajustar(valor, ancho));
  return linea;
}

TEST_F(LoteGrande, Formula3055ConErroresComoUnoTrasOtro) {
  // References from a small range, so that repeated references, duplicates
  // (upper-case copies) and records whose previous one failed are frequent.
  std::vector<std::string> base;
  for (char ins : std::string("HPMNE")) {
    base.push_back(prueba::registro_3055(1, ins).linea());
    std::string mayus = base.back();
    for (size_t i = 24; i < mayus.size(); ++i) mayus[i] = texto::mayuscula(mayus[i]);
    base.push_back(mayus);
  }
  std::mt19937 azar(12345);
  std::vector<std::string> lineas;
  for (int i = 0; i < 30000; ++i) {
    std::string l = con(base[azar() % base.size()], 5, 6, texto::ceros(1 + azar() % 6000, 6));
    switch (azar() % 8) {
      case 0: l = con(l, 25, 50, ""); break;              // blank name: fails
      case 1: l = con(l, 256, 11, "00000000000"); break;  // zero amount: fails
      default: break;
    }
    lineas.push_back(l);
    if (azar() % 6 == 0) lineas.push_back(l);  // an identical line after it
  }
  comparar(Formula::F3055, lineas, true);
}

TEST_F(LoteGrande, Formula3055ValidaConCadaInstrumento) {
  // Every instrument (each its own coefficient), lower case and accents to
  // upper-case, a negative amount.
  std::vector<std::string> lineas;
  const std::string instrumentos = "HPMNE";
  for (int i = 1; i <= 34000; ++i) {
    Registro r = prueba::registro_3055(i, instrumentos[static_cast<size_t>(i) % instrumentos.size()]);
    r.con(7, latin1("josé ñuñez ") + std::to_string(i)).con(21, texto::ceros(i * 7919 % 100000 + 1, 11));
    if (i % 11 == 0) r.con(26, latin1("obs. ç à ÿ ß"));
    lineas.push_back(r.linea());
  }
  comparar(Formula::F3055, lineas, false);
}

// What the parallel scan shows of the stored records as it lays them out:
// every record once, at its batch position, the bytes the table then holds.
TEST_F(LoteGrande, LosRegistrosGuardadosSeAvisanEnSuLugar) {
  std::string bytes;
  for (int i = 1; i <= 40000; ++i)
    bytes += prueba::registro_3055(40001 - i).con(7, "nombre " + std::to_string(i)).linea() + "\r\n";
  auto t = leer(Formula::F3055, bytes);
  auto destino = tabla::Tabla::en_memoria(datos::esquema_f3055());
  const size_t lr = static_cast<size_t>(datos::esquema_f3055().ancho_registro());
  std::mutex m;
  std::string visto(40000 * lr, '?');
  std::vector<int> veces(40000, 0);
  const carga::AlGuardar al_guardar = [&](uint32_t desde, std::string_view registros) {
    ASSERT_EQ(registros.size() % lr, 0u);
    std::lock_guard<std::mutex> l(m);
    ASSERT_LE(desde + registros.size() / lr, 40000u);
    visto.replace(desde * lr, registros.size(), registros);
    for (size_t k = 0; k < registros.size() / lr; ++k) ++veces[desde + k];
  };
  validacion::Contexto c = oapp.contexto_validacion(Formula::F3055);
  ASSERT_EQ(carga::importar(c, *t, destino.get(), nullptr, al_guardar), carga::Resultado::Valido);
  ASSERT_EQ(destino->total(), 40000u);
  EXPECT_EQ(std::count(veces.begin(), veces.end(), 1), 40000);
  EXPECT_TRUE(visto == std::string_view(destino->valor(1, 0).data() - 1, 40000 * lr));
}

// A valid batch cancelled from the progress report: on three threads the
// scan reports the same counts and stops at the same record as on one, and
// leaves the arrays and the record number as it does, whether it stops
// inside a part, at the end of the scan, or not at all.
TEST_F(LoteGrande, CanceladaEnElMismoRegistroQueUnoTrasOtro) {
  std::string bytes;
  for (int i = 1; i <= 40000; ++i) bytes += prueba::registro_3055(40001 - i).linea() + "\r\n";
  auto t = leer(Formula::F3055, bytes);
  struct Corrida {
    std::vector<uint64_t> avisos;
    carga::Resultado resultado;
    std::vector<std::string> registro, anterior;
    uint32_t nroreg;
  };
  for (uint64_t cancelar : {uint64_t{12288}, uint64_t{4096}, uint64_t{36864}, uint64_t{0}}) {
    std::vector<Corrida> corridas;
    for (const char* hilos : {"1", "3"}) {
      prueba::fijar_variable("QUELVARA_HILOS", hilos);
      Corrida x;
      validacion::Contexto c = oapp.contexto_validacion(Formula::F3055);
      auto destino = tabla::Tabla::en_memoria(datos::esquema_f3055());
      x.resultado = carga::importar(c, *t, destino.get(), [&](uint64_t hecho, uint64_t) {
        x.avisos.push_back(hecho);
        return hecho != cancelar;
      });
      x.registro = c.registro;
      x.anterior = c.anterior;
      x.nroreg = c.nroreg;
      corridas.push_back(std::move(x));
    }
    SCOPED_TRACE(cancelar);
    EXPECT_EQ(corridas[0].avisos, corridas[1].avisos);
    EXPECT_EQ(corridas[0].resultado, corridas[1].resultado);
    EXPECT_EQ(corridas[0].registro, corridas[1].registro);
    EXPECT_EQ(corridas[0].anterior, corridas[1].anterior);
    EXPECT_EQ(corridas[0].nroreg, corridas[1].nroreg);
    EXPECT_EQ(corridas[0].avisos.back(), cancelar == 0 ? 40000u : cancelar);
  }
}

TEST_F(LoteGrande, Formula9999ValidaYConErrores) {
  const std::string base = prueba::registro_9999(1, 1, "").linea();
  std::vector<std::string> validas, malas;
  std::mt19937 azar(777);
  for (int ref = 1; ref <= 11000; ++ref) {
    for (int s = 1; s <= 3; ++s) {
      const std::string desc = latin1(s == 2 ? "Córdoba (pieza) ñandú " : "casa quinta ") + std::to_string(ref);
      validas.push_back(con(con(con(base, 5, 6, texto::ceros(ref, 6)), 24, 2, texto::ceros(s, 2)), 26, 250, desc));
      const int sec = azar() % 5 == 0 ? static_cast<int>(azar() % 4) : s;
      std::string m = con(con(con(base, 5, 6, texto::ceros(ref % 4000 + 1, 6)), 24, 2, texto::ceros(sec, 2)), 26, 250,
                          azar() % 7 == 0 ? "01" : desc);
      if (azar() % 9 == 0) m = con(m, 13, 11, "00000150001");
      malas.push_back(m);
    }
  }
  comparar(Formula::F9999, validas, false);
  comparar(Formula::F9999, malas, true);
}

TEST_F(LoteGrande, Formula2929Valida) {
  const std::string g = prueba::registro_2929(1, 'G').linea(), f = prueba::registro_2929(1, 'F').linea();
  std::vector<std::string> lineas;
  for (int i = 1; i <= 26000; ++i) {
    lineas.push_back(con(g, 5, 6, texto::ceros(i, 6)));
    if (i % 3 == 0) {
      const std::string l = con(f, 5, 6, texto::ceros(i, 6));
      lineas.push_back(l);
      lineas.push_back(l);  // an "F" record repeated in lower case: stored twice
    }
  }
  comparar(Formula::F2929, lineas, false);
}

// The presentation-mode check of a large stored table, on several threads,
// against the form's operation called record after record as the
// presentation did: the same rows, record numbers, coefficient and arrays.
class VerificacionGrande : public LoteGrande {
 protected:
  struct Estado {
    std::vector<Fila> filas;
    uint32_t nroreg;
    valores::Coeficiente ncoef;
    std::vector<std::string> r, ant;
  };

  std::vector<std::string>& registro(Formula f) {
    return f == Formula::F2929 ? oapp.r2929 : f == Formula::F3055 ? oapp.r3055 : oapp.r9999;
  }
  std::vector<std::string>& anterior(Formula f) {
    return f == Formula::F2929 ? oapp.r2929ant : f == Formula::F3055 ? oapp.r3055ant : oapp.r9999ant;
  }

  Estado verificar(Formula f, const tabla::Tabla& t, bool uno_tras_otro) {
    oapp.berror->vaciar();
    oapp.ncoef_aforo = valores::Coeficiente::de_centesimos(-1);
    validacion::Contexto c = oapp.contexto_validacion(f);
    c.anterior.clear();
    for (const auto& k : t.estructura().campos) c.anterior.emplace_back(static_cast<size_t>(k.ancho), ' ');
    c.registro.assign(1, "antes");
    {
      validacion::TandaDeErrores filas(c.errores);
      if (uno_tras_otro) {
        for (uint32_t n : t.recorrido()) {
          t.leer(n, c.registro);
          c.nroreg = n;
          validacion::valida(c, validacion::Modo::presentacion);
          std::swap(c.registro, c.anterior);
          if (f == Formula::F9999) t.leer(n, c.anterior);
        }
      } else {
        validacion::verificar_presentacion(c, t);
      }
      filas.confirmar();
    }
    return {filas_escritas(), c.nroreg, c.ncoef_aforo, registro(f), anterior(f)};
  }

  void comparar_verificacion(Formula f, const tabla::Tabla& t) {
    ASSERT_GE(t.cantidad(), 33000u);
    const Estado esperado = verificar(f, t, true);
    EXPECT_FALSE(esperado.filas.empty());
    const Estado obtenido = verificar(f, t, false);
    ASSERT_EQ(obtenido.filas.size(), esperado.filas.size());
    for (size_t i = 0; i < obtenido.filas.size(); ++i) ASSERT_EQ(obtenido.filas[i], esperado.filas[i]) << "fila " << i;
    EXPECT_EQ(obtenido.nroreg, esperado.nroreg);
    EXPECT_EQ(obtenido.ncoef, esperado.ncoef);
    EXPECT_EQ(obtenido.r, esperado.r);
    EXPECT_EQ(obtenido.ant, esperado.ant);
  }

  // What the consultations find without writing anything: the rows of the
  // presentation check in its order whatever order the table is in, grouped
  // by record, berror left as it was; a cancelled check gives nothing.
  void comparar_observaciones(Formula f, tabla::Tabla& t) {
    const Estado esperado = verificar(f, t, false);
    ASSERT_FALSE(esperado.filas.empty());
    t.fijar_orden("");
    const uint32_t en_berror = oapp.berror->cantidad();
    const validacion::Contexto c = oapp.contexto_validacion(f);
    const auto o = validacion::observar_presentacion(c, t);
    ASSERT_TRUE(o);
    EXPECT_EQ(oapp.berror->cantidad(), en_berror);
    const size_t ancho = static_cast<size_t>(oapp.berror->estructura().campos[3].ancho);
    ASSERT_EQ(o->cuantas(), esperado.filas.size());
    for (size_t i = 0; i < o->cuantas(); ++i) {
      const auto x = o->fila(i);
      ASSERT_EQ((Fila{std::stoll(x[1]), std::stoll(x[2]), texto::ajustar(x[3], ancho)}), esperado.filas[i])
          << "fila " << i;
    }
    size_t i = 0, con_filas = 0;
    for (uint32_t r : o->registros()) {
      const auto [desde, hasta] = o->lugar(r);
      ASSERT_EQ(desde, i);
      ASSERT_GT(hasta, desde);
      const auto filas = o->de(r);
      ASSERT_EQ(filas.size(), hasta - desde);
      for (const auto& x : filas) ASSERT_EQ(x, o->fila(i++));
    }
    EXPECT_EQ(i, o->cuantas());
    for (uint32_t r = 0; r <= t.total() + 1; ++r) con_filas += o->tiene(r);
    EXPECT_EQ(con_filas, o->registros().size());
    const std::atomic<bool> cancelar{true};
    EXPECT_FALSE(validacion::observar_presentacion(c, t, &cancelar));
  }
};

TEST_F(VerificacionGrande, Formula3055ComoUnoTrasOtro) {
  auto t = tabla::Tabla::en_memoria(datos::esquema_f3055());
  std::mt19937 azar(99);
  const std::string instrumentos = "HPMNE";
  {
    tabla::Tabla::Lote lote(*t);
    std::vector<std::string> v;
    for (int i = 0; i < 36000; ++i) {
      Registro r = prueba::registro_3055(1 + static_cast<int>(azar() % 9000), instrumentos[azar() % 5]);
      for (int n : {7, 8, 10}) r.con(n, texto::mayusculas(r.campo(n)));
      v = r.campos;
      v.push_back(impafor(Formula::F3055, v));
      switch (azar() % 10) {
        case 0: v[28] = "00000000001"; break;  // impafor changed
        case 1: v[6] = ""; break;              // blank name
        default: break;
      }
      lote.agregar(v);
      if (azar() % 8 == 0) lote.agregar(v);  // the same record twice
    }
    lote.confirmar();
  }
  t->fijar_orden(datos::formulario(Formula::F3055).etiqueta_presentacion);
  comparar_verificacion(Formula::F3055, *t);
  comparar_observaciones(Formula::F3055, *t);
}

TEST_F(VerificacionGrande, Formula9999ComoUnoTrasOtro) {
  auto t = tabla::Tabla::en_memoria(datos::esquema_f9999());
  std::mt19937 azar(3);
  {
    tabla::Tabla::Lote lote(*t);
    for (int i = 0; i < 34000; ++i) {
      const int ref = 1 + static_cast<int>(azar() % 12000);
      Registro r = prueba::registro_9999(ref, 1 + static_cast<int>(azar() % 3),
                                         azar() % 4 ? latin1("Córdoba ñandú ") + std::to_string(ref) : "01");
      lote.agregar(r.campos);
    }
    lote.confirmar();
  }
  t->fijar_orden(datos::formulario(Formula::F9999).etiqueta_presentacion);
  comparar_verificacion(Formula::F9999, *t);
  comparar_observaciones(Formula::F9999, *t);
}

}  // namespace
}  // namespace quelvara
