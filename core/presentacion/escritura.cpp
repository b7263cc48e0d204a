#include "core/presentacion/escritura.h"

#include <algorithm>
#include <cstring>
#include <system_error>
#include <string_view>
#include <vector>

#include "core/comun/texto.h"
#include "platform/plataforma.h"

namespace quelvara::presentacion {

namespace {

// Where each field of a presentation record comes from.
struct Origen {
  int destino;                         // offset in the record without its deletion mark
  int ancho;
  int campo = -1;                      // field of the form table, or -1
  const std::string* sello = nullptr;  // or a stamp
};

// The layout of a presentation record from a stored one: the stamps laid out
// once in a mould, the form's fields copied over it record by record.
class Molde {
 public:
  Molde(const tabla::Estructura& form, const tabla::Estructura& pres, const Sello& s) {
    const struct {
      std::string_view nombre;
      const std::string* valor;
    } sellos[] = {{"CODENT", &s.codent}, {"REDDES", &s.reddes}, {"REDHAS", &s.redhas}, {"VERSION", &s.version}};
    int despl = 0;
    for (const tabla::Campo& c : pres.campos) {
      Origen o{despl, c.ancho};
      for (const auto& x : sellos)
        if (texto::iguales(texto::mayusculas(c.nombre), x.nombre)) o.sello = x.valor;
      if (!o.sello) o.campo = form.posicion(c.nombre);
      if (o.campo >= 0) campos_.push_back(o);
      despl += c.ancho;
      if (o.sello) sellos_.push_back(o);
    }
    molde_.assign(static_cast<size_t>(despl), ' ');
    for (const Origen& o : sellos_) copiar(molde_.data() + o.destino, o.ancho, *o.sello);
  }

  size_t ancho() const { return molde_.size(); }

  // Lays out record n of the form table at `destino` (ancho() bytes).
  void formar(const tabla::Tabla& form, uint32_t n, char* destino) const {
    std::memcpy(destino, molde_.data(), molde_.size());
    for (const Origen& o : campos_) copiar(destino + o.destino, o.ancho, form.valor(n, o.campo));
  }

 private:
  static void copiar(char* destino, int ancho, std::string_view valor) {
    std::memcpy(destino, valor.data(), std::min(valor.size(), static_cast<size_t>(ancho)));
  }

  std::vector<Origen> campos_, sellos_;
  std::string molde_;
};

constexpr size_t kBloque = size_t{1} << 20;
constexpr uint64_t kAdelanto = uint64_t{8} << 20;

}  // namespace

uint32_t llenar_presentacion(const tabla::Tabla& formulario, const Sello& sello, tabla::Tabla& presentacion) {
  const Molde molde(formulario.estructura(), presentacion.estructura(), sello);
  tabla::Tabla::Lote lote(presentacion);
  std::string reg(molde.ancho(), ' ');
  for (uint32_t n = 1; n <= formulario.total(); ++n) {
    if (formulario.borrado(n)) continue;
    molde.formar(formulario, n, reg.data());
    lote.agregar_crudo(reg);
  }
  const uint32_t cuantos = lote.cantidad();
  lote.confirmar();
  return cuantos;
}

std::filesystem::path escribir_desde_formulario(const tabla::Tabla& formulario, const datos::Formulario& f,
                                                const Sello& sello, const std::filesystem::path& carpeta) {
  const Molde molde(formulario.estructura(), f.esquema_present(), sello);
  const std::filesystem::path destino = carpeta / nombre_archivo(f);
  std::filesystem::path temporal = destino;
  temporal += ".tmp";
  try {
    plataforma::Escritura w(temporal, true);
    const size_t largo = molde.ancho() + 2;
    std::string bufer;
    bufer.reserve(kBloque + largo);
    uint64_t escrito = 0, adelantado = 0;
    for (uint32_t n = 1; n <= formulario.total(); ++n) {
      if (formulario.borrado(n)) continue;
      const size_t p = bufer.size();
      bufer.resize(p + largo);
      molde.formar(formulario, n, bufer.data() + p);
      bufer[p + largo - 2] = '\r';
      bufer[p + largo - 1] = '\n';
      if (bufer.size() >= kBloque) {
        w.escribir(bufer);
        escrito += bufer.size();
        bufer.clear();
        // The disk starts on what is written while the rest is formed.
        if (escrito - adelantado >= kAdelanto) {
          w.adelantar(adelantado, escrito - adelantado);
          adelantado = escrito;
        }
      }
    }
    w.escribir(bufer);
    w.sincronizar();
    w.cerrar();
    plataforma::reemplazar(temporal, destino);
  } catch (...) {
    std::error_code ec;
    std::filesystem::remove(temporal, ec);
    throw;
  }
  return destino;
}

std::string nombre_archivo(const datos::Formulario& f) { return std::string(f.presentacion) + ".txt"; }

std::filesystem::path escribir_presentacion(const tabla::Tabla& presentacion, const datos::Formulario& f,
                                            const std::filesystem::path& carpeta) {
  const std::filesystem::path destino = carpeta / nombre_archivo(f);
  presentacion.copiar_a_texto(destino);
  return destino;
}

}  // namespace quelvara::presentacion
