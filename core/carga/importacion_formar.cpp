// The stored record of the batch import: the record that passed, with the
// fields the form stores in upper case turned so, Form 9999's description
// cleaned, and the haircut amount impafor computed from the catalogue.
#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "core/carga/importacion_interna.h"
#include "core/comun/texto.h"
#include "core/validacion/campos.h"

namespace quelvara::carga::interna {

namespace {

using datos::Formula;

constexpr size_t kAnchoAforado = 11;

// impafor as 11 characters: 11 digits, or a minus sign and 10 digits.
void escribir_aforado(long long h, char* destino) {
  std::memset(destino, '0', kAnchoAforado);
  unsigned long long v = h < 0 ? 0ULL - static_cast<unsigned long long>(h) : static_cast<unsigned long long>(h);
  for (size_t i = kAnchoAforado; i-- > (h < 0 ? 1u : 0u) && v;) {
    destino[i] = static_cast<char>('0' + v % 10);
    v /= 10;
  }
  if (h < 0) destino[0] = '-';
}

}  // namespace

const Forma& forma(Formula f) {
  static const Forma f2929{{5, 7, 8, 9, 10, 12, 16, 19}, 14};
  static const Forma f3055{{7, 8, 9, 10, 12, 13, 14, 15, 16, 17, 19, 23, 26}, 21};
  static const Forma f9999{{}, 0};
  switch (f) {
    case Formula::F2929: return f2929;
    case Formula::F3055: return f3055;
    case Formula::F9999: return f9999;
  }
  throw std::logic_error("formulario desconocido");
}

Formador::Formador(Formula f, const tabla::Estructura& trabajo, const tabla::Estructura& almacen,
                   const validacion::Busquedas& busquedas) {
  const Forma& fm = forma(f);
  const auto& ct = trabajo.campos;
  const auto& ca = almacen.campos;
  // The work table is the stored one less impafor, every field text.
  bool valido = ct.size() + (fm.importe != 0 ? 1 : 0) == ca.size();
  for (size_t i = 0; valido && i < ca.size(); ++i)
    valido = ca[i].tipo == tabla::Tipo::Caracter && (i >= ct.size() || ct[i].ancho == ca[i].ancho);
  if (fm.importe != 0) valido = valido && static_cast<size_t>(ca.back().ancho) == kAnchoAforado;
  if (!valido) throw std::logic_error("la tabla de trabajo no es la del formulario");
  std::vector<size_t> desde(ca.size() + 1, 1);
  for (size_t i = 0; i < ca.size(); ++i) desde[i + 1] = desde[i] + static_cast<size_t>(ca[i].ancho);
  ancho_trabajo_ = desde[ct.size()] - 1;
  ancho_almacen_ = desde[ca.size()];
  auto tramo = [&](int nro) {
    return Tramo{desde[static_cast<size_t>(nro - 1)], static_cast<size_t>(ca[static_cast<size_t>(nro - 1)].ancho)};
  };
  if (f == Formula::F9999) {
    limpia_ = true;
    descripcion_ = tramo(7);
  }
  mayusculas_.assign(ancho_almacen_, 0);
  for (int n : fm.mayusculas) {
    const Tramo t = tramo(n);
    std::fill_n(mayusculas_.begin() + static_cast<std::ptrdiff_t>(t.desde), t.ancho, 1);
  }
  // The runs of the record that hold marked bytes, taken sixteen bytes at a
  // time: runs closer than that are joined and a shorter run is widened
  // within the record (the marks keep the bytes around it as they are), so
  // that the fields left as read are not looked at.
  constexpr size_t kPaso = 16;
  for (size_t i = 0; i < ancho_almacen_; ++i) {
    if (!mayusculas_[i]) continue;
    if (!tramos_mayusculas_.empty() && i < tramos_mayusculas_.back().desde + tramos_mayusculas_.back().ancho + kPaso)
      tramos_mayusculas_.back().ancho = i + 1 - tramos_mayusculas_.back().desde;
    else tramos_mayusculas_.push_back({i, 1});
  }
  for (Tramo& t : tramos_mayusculas_) {
    if (t.ancho >= kPaso || ancho_almacen_ < kPaso) continue;
    t.desde = std::min(t.desde, ancho_almacen_ - kPaso);
    t.ancho = kPaso;
  }
  if (fm.importe != 0) {
    con_aforo_ = true;
    instrumento_ = tramo(5);
    importe_ = tramo(fm.importe);
    aforo_ = tramo(static_cast<int>(ca.size()));
    for (int c = 0; c < 256; ++c) {
      const char letra = static_cast<char>(c);
      coeficientes_[static_cast<size_t>(c)] =
          busquedas.coeficiente(std::string_view(&letra, 1)).value_or(valores::Coeficiente{});
    }
  }
}

void Formador::formar(const char* trabajo, char* d, valores::Coeficiente* ncoef) const {
  d[0] = ' ';
  std::memcpy(d + 1, trabajo, ancho_trabajo_);
  std::memset(d + 1 + ancho_trabajo_, ' ', ancho_almacen_ - 1 - ancho_trabajo_);
  if (limpia_ && !texto::en_blanco(std::string_view(d + descripcion_.desde, descripcion_.ancho)))
    validacion::limpiar_descripcion(d + descripcion_.desde, descripcion_.ancho);
  for (const Tramo& t : tramos_mayusculas_)
    texto::a_mayusculas_marcadas(d + t.desde, mayusculas_.data() + t.desde, t.ancho);
  if (con_aforo_) {
    const valores::Coeficiente coef = coeficientes_[static_cast<unsigned char>(d[instrumento_.desde])];
    if (ncoef) *ncoef = coef;
    const valores::Importe importe = valores::Importe::del_campo(std::string_view(d + importe_.desde, importe_.ancho));
    escribir_aforado(importe.aforado(coef).centesimos(), d + aforo_.desde);
  }
}

}  // namespace quelvara::carga::interna
