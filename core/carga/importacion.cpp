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
#include "core/comun/paralelo.h"
#include "core/comun/texto.h"
#include "core/validacion/formularios.h"

namespace quelvara::carga {

namespace interna {

namespace {
constexpr uint64_t kCadaProgreso = 4096;  // records between two reports of progress
}  // namespace

void en_blanco(const tabla::Estructura& e, std::vector<std::string>& a) {
  a.resize(e.campos.size());
  for (size_t i = 0; i < a.size(); ++i) a[i].assign(static_cast<size_t>(e.campos[i].ancho), ' ');
}

void anticipar(const tabla::Tabla& t, uint32_t recno, size_t bytes) {
#if defined(__GNUC__)
  const char* p = t.valor(recno, 0).data();
  for (size_t i = 0; i < bytes; i += 64) __builtin_prefetch(p + i);
#else
  (void)t, (void)recno, (void)bytes;
#endif
}

bool Escaneo::avisar(uint64_t hecho) {
  if (progreso && hecho % kCadaProgreso == 0 && !progreso(hecho, orden.size())) cancelado = true;
  return cancelado;
}

void Escaneo::avisar_final(uint64_t hecho) {
  if (!cancelado && progreso && hecho % kCadaProgreso != 0) cancelado = !progreso(hecho, orden.size());
}

void escanear(Escaneo& e) {
  std::vector<std::string>& r = e.c.registro;
  std::vector<std::string>& ant = e.c.anterior;
  const size_t ancho = e.ancho();
  uint64_t hecho = 0;
  for (size_t i = 0; i < e.orden.size(); ++i) {
    if (i + kRegistrosAnticipados < e.orden.size()) anticipar(e.trabajo, e.orden[i + kRegistrosAnticipados], ancho);
    const uint32_t recno = e.orden[i];
    e.trabajo.leer(recno, r);
    e.c.nroreg = recno;
    if (validacion::valida(e.c, validacion::Modo::lote)) {
      // The record that passed becomes the previous one, as stored; the
      // arrays trade places, so nothing is copied.
      r.swap(ant);
      formar(e.fm, e.almacen, e.coef, e.c.ncoef_aforo, ant);
      if (e.altas) e.altas->agregar(ant);
    } else {
      e.con_errores = true;
    }
    if (e.avisar(++hecho)) return;
  }
  e.avisar_final(hecho);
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
                   const std::function<bool(uint64_t, uint64_t)>& progreso) {
  if (!c.errores.berror) throw std::logic_error("berror no está abierta");
  const datos::Formulario& form = datos::formulario(c.formula);
  const interna::Forma& fm = interna::forma(c.formula);

  std::optional<tabla::Tabla::Lote> altas;
  if (destino) altas.emplace(*destino);
  validacion::TandaDeErrores errores(c.errores);

  // The previous record is the one this import stored last, as stored; blank until then.
  interna::en_blanco(form.esquema(), c.anterior);
  const std::vector<uint32_t> orden = trabajo.recorrido();
  interna::Escaneo e{c, fm, form.esquema(), trabajo, orden, altas, progreso, interna::Coeficientes(c.catalogos.aforo)};
  const unsigned hilos = paralelo::hilos(16);
  if (orden.size() >= kParaHilos && hilos > 1) interna::escanear_en_paralelo(e, hilos);
  else interna::escanear(e);

  errores.confirmar();
  if (e.cancelado) return Resultado::Cancelado;
  if (e.con_errores) return Resultado::ConErrores;
  if (altas) altas->confirmar();
  return Resultado::Valido;
}

}  // namespace quelvara::carga
