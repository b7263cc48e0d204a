// The batch import: the batch file read into its work table, and the
// batch-mode scan that validates every record and stores those that pass.
#include "core/carga/importacion.h"

#include <array>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/app/pramel.h"
#include "core/comun/texto.h"
#include "core/datos/catalogos.h"
#include "core/validacion/campos.h"
#include "core/validacion/formularios.h"

namespace quelvara::carga {

namespace {

using datos::Formula;

constexpr uint64_t kCadaProgreso = 4096;

// What the scan needs of each form: its record arrays, its operation, the
// fields stored in upper case (1-based) and where impafor and importe are.
struct Forma {
  std::vector<std::string> pramel::*registro;
  std::vector<std::string> pramel::*anterior;
  bool (*valida)(pramel&, char);
  std::vector<int> mayusculas;
  int importe;  // field number, 0 when the form stores no haircut amount
};

const Forma& forma(Formula f) {
  static const Forma f2929{&pramel::r2929, &pramel::r2929ant, validacion::valida_f2929,
                           {5, 7, 8, 9, 10, 12, 16, 19}, 14};
  static const Forma f3055{&pramel::r3055, &pramel::r3055ant, validacion::valida_f3055,
                           {7, 8, 9, 10, 12, 13, 14, 15, 16, 17, 19, 23, 26}, 21};
  static const Forma f9999{&pramel::r9999, &pramel::r9999ant, validacion::valida_f9999, {}, 0};
  switch (f) {
    case Formula::F2929: return f2929;
    case Formula::F3055: return f3055;
    case Formula::F9999: return f9999;
  }
  throw std::logic_error("formulario desconocido");
}

// The coefficient of each instrument letter, looked up in the catalogue once per import.
class Coeficientes {
 public:
  explicit Coeficientes(const tabla::Tabla* aforo) : aforo_(aforo) {}
  double de(char letra) {
    std::optional<double>& c = cache_[static_cast<unsigned char>(texto::mayuscula(letra))];
    if (!c) {
      std::optional<double> v;
      if (aforo_) v = datos::coeficiente_aforo(*aforo_, std::string_view(&letra, 1));
      c = v.value_or(0.0);
    }
    return *c;
  }

 private:
  const tabla::Tabla* aforo_;
  std::array<std::optional<double>, 256> cache_{};
};

// impafor as 11 characters: 11 digits, or a minus sign and 10 digits.
void escribir_aforado(long long h, std::string& destino) {
  destino.assign(11, '0');
  unsigned long long v = h < 0 ? 0ULL - static_cast<unsigned long long>(h) : static_cast<unsigned long long>(h);
  for (size_t i = 11; i-- > (h < 0 ? 1u : 0u) && v;) {
    destino[i] = static_cast<char>('0' + v % 10);
    v /= 10;
  }
  if (h < 0) destino[0] = '-';
}

// The stored record formed from the record array, into `almacenado` (reusing its strings).
void formar(const Forma& fm, const tabla::Estructura& almacen, const std::vector<std::string>& r,
            Coeficientes& coef, pramel& oapp, std::vector<std::string>& almacenado) {
  almacenado.resize(almacen.campos.size());
  for (size_t i = 0; i < r.size() && i < almacenado.size(); ++i) almacenado[i].assign(r[i]);
  for (int n : fm.mayusculas)
    for (char& c : almacenado[static_cast<size_t>(n - 1)]) c = texto::mayuscula(c);
  if (fm.importe == 0) return;
  const std::string& ins = r[4];
  oapp.ncoef_aforo = ins.empty() ? 0.0 : coef.de(ins[0]);
  const long long centesimos = validacion::en_centesimos(oapp.ncoef_aforo);
  const long long h =
      validacion::importe_aforado(texto::valor_numerico(r[static_cast<size_t>(fm.importe - 1)]), centesimos);
  escribir_aforado(h, almacenado.back());
}

void en_blanco(const tabla::Estructura& e, std::vector<std::string>& a) {
  a.resize(e.campos.size());
  for (size_t i = 0; i < a.size(); ++i) a[i].assign(static_cast<size_t>(e.campos[i].ancho), ' ');
}

// Clears pramel's open error append however the scan ends.
struct LoteDeErrores {
  pramel& oapp;
  ~LoteDeErrores() { oapp.berror_lote = nullptr; }
};

}  // namespace

std::unique_ptr<tabla::Tabla> leer_lote(Formula f, const std::filesystem::path& archivo) {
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

Resultado importar(pramel& oapp, Formula f, const tabla::Tabla& trabajo, tabla::Tabla* destino,
                   const std::function<bool(uint64_t, uint64_t)>& progreso) {
  if (!oapp.berror) throw std::logic_error("berror no está abierta");
  const datos::Formulario& form = datos::formulario(f);
  const Forma& fm = forma(f);
  const tabla::Estructura& almacen = form.esquema();
  std::vector<std::string>& r = oapp.*fm.registro;
  std::vector<std::string>& ant = oapp.*fm.anterior;
  Coeficientes coef(oapp.aforo.get());

  std::optional<tabla::Tabla::Lote> altas;
  if (destino) altas.emplace(*destino);
  tabla::Tabla::Lote errores(*oapp.berror);
  LoteDeErrores guarda{oapp};
  oapp.berror_lote = &errores;

  // The previous record is the one this import stored last, as stored; blank until then.
  en_blanco(almacen, ant);
  const std::vector<uint32_t> orden = trabajo.recorrido();
  const uint64_t total = orden.size();
  bool con_errores = false, cancelado = false;
  uint64_t hecho = 0;
  for (uint32_t recno : orden) {
    trabajo.leer(recno, r);
    oapp.nroreg = recno;
    if (fm.valida(oapp, 'L')) {
      formar(fm, almacen, r, coef, oapp, ant);
      if (altas) altas->agregar(ant);
    } else {
      con_errores = true;
    }
    ++hecho;
    if (progreso && hecho % kCadaProgreso == 0 && !progreso(hecho, total)) {
      cancelado = true;
      break;
    }
  }
  if (!cancelado && progreso && hecho % kCadaProgreso != 0) cancelado = !progreso(hecho, total);

  errores.confirmar();
  oapp.berror_lote = nullptr;
  if (cancelado) return Resultado::Cancelado;
  if (con_errores) return Resultado::ConErrores;
  if (altas) altas->confirmar();
  return Resultado::Valido;
}

}  // namespace quelvara::carga
