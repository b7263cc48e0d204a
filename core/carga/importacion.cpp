// The batch import: the batch file read into its work table, and the
// batch-mode scan that validates every record and stores those that pass,
// one record after the other (the scan on several threads is in
// importacion_paralela.cpp).
#include "core/carga/importacion.h"

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/carga/importacion_interna.h"
#include "core/comun/memoria.h"
#include "core/comun/texto.h"
#include "core/validacion/formularios.h"
#include "platform/paralelo.h"

namespace quelvara::carga {

namespace interna {

namespace {
constexpr uint64_t kCadaProgreso = 4096;  // records between two reports of progress
}  // namespace

bool Escaneo::avisar(uint64_t hecho) {
  avisar_tramo(hecho - 1, 1);
  return cancelado;
}

uint64_t Escaneo::avisar_tramo(uint64_t hecho, uint64_t cuantos) {
  if (!progreso) return cuantos;
  for (uint64_t m = (hecho / kCadaProgreso + 1) * kCadaProgreso; m <= hecho + cuantos; m += kCadaProgreso)
    if (!progreso(m, orden.size())) {
      cancelado = true;
      return m - hecho;
    }
  return cuantos;
}

void Escaneo::avisar_final(uint64_t hecho) {
  if (!cancelado && progreso && hecho % kCadaProgreso != 0) cancelado = !progreso(hecho, orden.size());
}

void Escaneo::dejar_arreglos(size_t ultimo_leido, const char* guardado) {
  de_almacen.copiar(guardado + 1, c.anterior);
  if (ultimo_leido >= orden.size()) return;
  de_trabajo.copiar(registro(ultimo_leido), c.registro);
  validacion::limpiar_registro(c.formula, c.registro);
}

void escanear(Escaneo& e) {
  const size_t n = e.orden.size();
  // The record stored last, in its stored form (blank until one is), and room
  // for the next; the previous record's fields are views into the first.
  // Each keeps the views of its fields: swapping the two swaps their bytes.
  std::vector<char> guardado(e.formador.ancho(), ' '), nuevo(e.formador.ancho(), ' ');
  std::vector<std::string_view> r, ant, de_nuevo;
  e.de_almacen.vistas(guardado.data() + 1, ant);
  e.de_almacen.vistas(nuevo.data() + 1, de_nuevo);
  std::vector<validacion::Falla> fallas;
  uint64_t hecho = 0;
  size_t i = 0;
  for (; i < n; ++i) {
    if (i + kRegistrosAnticipados < n) memoria::anticipar(e.registro(i + kRegistrosAnticipados), e.de_trabajo.ancho());
    const char* p = e.registro(i);
    e.de_trabajo.vistas(p, r);
    e.c.nroreg = e.orden[i];
    fallas.clear();
    if (validacion::aplicar_reglas(e.c, r, ant, validacion::Modo::lote, fallas, nullptr)) {
      // The record that passed becomes the previous one, as stored.
      e.formador.formar(p, nuevo.data(), &e.c.ncoef_aforo);
      guardado.swap(nuevo);
      ant.swap(de_nuevo);
      if (e.altas) e.altas->agregar_crudo(std::string_view(guardado.data() + 1, guardado.size() - 1));
    } else {
      validacion::anotar(e.c, r[1], fallas);
      e.con_errores = true;
    }
    if (e.avisar(++hecho)) break;
  }
  if (!e.cancelado) e.avisar_final(hecho);
  e.dejar_arreglos(i < n ? i : n - 1, guardado.data());
}

}  // namespace interna

namespace {
constexpr size_t kParaHilos = 32768;  // from this many records the rules run on several threads
}  // namespace

std::unique_ptr<tabla::Tabla> leer_lote(datos::Formula f, const std::filesystem::path& archivo) {
  const datos::Formulario& form = datos::formulario(f);
  auto t = tabla::Tabla::en_memoria(form.esquema_trabajo());
  const size_t ancho = static_cast<size_t>(form.ancho_lote);
  // A line whose record columns hold only blanks (an empty one included) is no record.
  t->agregar_desde_texto(archivo, [ancho](std::string_view linea) {
    return !texto::en_blanco(linea.substr(0, std::min(ancho, linea.size())));
  });
  t->fijar_orden(form.etiqueta_lote);
  return t;
}

Resultado importar(validacion::Contexto& c, const tabla::Tabla& trabajo, tabla::Tabla* destino,
                   const std::function<bool(uint64_t, uint64_t)>& progreso, const AlGuardar& al_guardar) {
  if (!c.errores.berror) throw std::logic_error("berror no está abierta");
  const datos::Formulario& form = datos::formulario(c.formula);

  std::optional<tabla::Tabla::Lote> altas;
  if (destino) altas.emplace(*destino);
  validacion::TandaDeErrores errores(c.errores);

  const std::vector<uint32_t> orden = trabajo.recorrido();
  const interna::Formador formador(c.formula, trabajo.estructura(), form.esquema(), c.busquedas);
  const validacion::Disposicion de_trabajo(trabajo.estructura()), de_almacen(form.esquema());
  interna::Escaneo e{c, trabajo, orden, altas, progreso, formador, de_trabajo, de_almacen, al_guardar};
  const unsigned hilos = paralelo::hilos(16);
  if (orden.size() >= kParaHilos && hilos > 1) interna::escanear_en_paralelo(e, hilos);
  else interna::escanear(e);

  errores.confirmar();
  if (e.cancelado) return Resultado::Cancelado;
  if (e.con_errores) return Resultado::ConErrores;
  if (altas) altas->confirmar();
  return Resultado::Valido;
}

void formar_registros(datos::Formula f, const validacion::Busquedas& busquedas, const tabla::Tabla& trabajo,
                      tabla::Tabla& destino) {
  const interna::Formador formador(f, trabajo.estructura(), destino.estructura(), busquedas);
  std::vector<char> r(formador.ancho());
  tabla::Tabla::Lote altas(destino);
  for (uint32_t n = 1; n <= trabajo.total(); ++n) {
    if (trabajo.borrado(n)) continue;
    formador.formar(trabajo.valor(n, 0).data(), r.data());
    altas.agregar_crudo(std::string_view(r.data() + 1, r.size() - 1));
  }
  altas.confirmar();
}

}  // namespace quelvara::carga
