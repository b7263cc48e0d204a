// The access and period rules behind the screens fclave and ffechas.
#include <vector>

#include "core/app/configuracion.h"
#include "core/app/pramel.h"
#include "core/app/sesion.h"
#include "core/comun/texto.h"
#include "core/cripto/cifrado.h"

namespace quelvara {

namespace {

using texto::latin1;
using texto::recortar;

// The messages of both screens, converted once.
struct textos {
  std::string sin_cifrado = latin1("Problema de instalación de biblioteca de encriptado.");
  std::string sin_codigo = latin1("Debe ingresar el Código de Entidad");
  std::string sin_nombre = latin1("Debe ingresar el Nombre de la Entidad");
  std::string sin_clave = latin1("Debe ingresar la clave de acceso");
  std::string no_coincide = latin1("El valor ingresado no coincide con la clave de acceso");
  std::string al_descifrar = latin1("Problema al desencriptar la clave.");
  std::string al_cifrar = latin1("Problema al encriptar la clave.");
  std::string invalida = latin1("Clave inválida");
  std::string denegado = latin1("Clave inválida, denegado el acceso al sistema");
  std::string sin_desde = latin1("Debe ingresar Fecha desde");
  std::string sin_hasta = latin1("Debe ingresar Fecha hasta");
  std::string hasta_menor = latin1("Fecha hasta menor a Fecha desde");
  std::string fecha_invalida = latin1("Fecha inválida");
  std::string error = "Error";
  std::string atencion = latin1("Atención");
};

const textos& t() {
  static const textos x;
  return x;
}

// The first row of estado, 0 when it has none.
uint32_t primera_fila(const pramel& oapp) {
  if (!oapp.estado) return 0;
  auto filas = oapp.estado->recorrido();
  return filas.empty() ? 0 : filas.front();
}

int campo(const pramel& oapp, const char* nombre) { return oapp.estado->estructura().posicion(nombre); }

std::string leer(const pramel& oapp, uint32_t fila, const char* nombre) {
  return std::string(recortar(oapp.estado->valor(fila, campo(oapp, nombre))));
}

}  // namespace

bool acceso::abrir() {
  if (!cripto::disponible() || !clavecifrado_valida(oapp_.clavecifrado)) {
    const bool por_archivo = cripto::disponible() && !oapp_.problema_clavecifrado.empty();
    oapp_.ui.mensaje(por_archivo ? oapp_.problema_clavecifrado : t().sin_cifrado, t().error, Icono::Error);
    oapp_.lsalir = true;
    return false;
  }
  nintentos = 0;
  uint32_t fila = primera_fila(oapp_);
  lprimeravez = fila == 0;
  if (!lprimeravez) {
    oapp_.codent = leer(oapp_, fila, "codent");
    oapp_.noment = leer(oapp_, fila, "noment");
    oapp_.c_reddes = leer(oapp_, fila, "reddes");
    oapp_.c_redhas = leer(oapp_, fila, "redhas");
    clave_guardada_ = leer(oapp_, fila, "clave");
  }
  return true;
}

paso acceso::aceptar(std::string_view codigo, std::string_view nombre, std::string_view clave,
                     std::string_view rclave) {
  auto error = [&](const std::string& m, foco f) {
    oapp_.ui.mensaje(m, t().error, Icono::Error);
    return paso{false, f};
  };
  const long long ncodigo = texto::valor_numerico(codigo);
  if (lprimeravez) {
    if (ncodigo == 0) return error(t().sin_codigo, foco::codigo);
    if (texto::en_blanco(nombre)) return error(t().sin_nombre, foco::nombre);
  }
  if (texto::en_blanco(clave)) return error(t().sin_clave, foco::clave);
  if (lprimeravez && !texto::iguales(rclave, clave)) return error(t().no_coincide, foco::rclave);

  const std::string_view tecleada = recortar(clave);
  if (!lprimeravez) {
    auto clara = cripto::descifrar(clave_guardada_, oapp_.clavecifrado);
    if (!clara) {
      oapp_.lsalir = true;
      return error(t().al_descifrar, foco::ninguno);
    }
    if (tecleada != *clara) {
      ++nintentos;
      oapp_.ui.mensaje(t().invalida, t().error, Icono::Error);
      if (nintentos >= 3) {
        oapp_.ui.mensaje(t().denegado, t().atencion, Icono::Advertencia);
        oapp_.lsalir = true;
        return paso{true, foco::ninguno};
      }
      return paso{false, foco::clave};
    }
    return paso{true, foco::ninguno};
  }

  auto cifrada = cripto::cifrar(tecleada, oapp_.clavecifrado);
  if (!cifrada) {
    oapp_.lsalir = true;
    return error(t().al_cifrar, foco::ninguno);
  }
  const std::string codent = texto::ceros(ncodigo, 5);
  const std::string noment = texto::mayusculas(recortar(nombre));
  std::vector<std::string> fila(oapp_.estado->num_campos());
  fila[campo(oapp_, "clave")] = *cifrada;
  fila[campo(oapp_, "codent")] = codent;
  fila[campo(oapp_, "noment")] = noment;
  oapp_.estado->agregar(fila);
  oapp_.codent = codent;
  oapp_.noment = noment;
  oapp_.lsalir = false;
  return paso{true, foco::ninguno};
}

void acceso::salir() { oapp_.lsalir = true; }

void periodo_asistencia::abrir(bool blanquear) {
  resultado = false;
  desde.clear();
  hasta.clear();
  uint32_t fila = primera_fila(oapp_);
  if (fila == 0) return;
  if (blanquear) oapp_.estado->reemplazar(fila, {{campo(oapp_, "reddes"), ""}, {campo(oapp_, "redhas"), ""}});
  desde = leer(oapp_, fila, "reddes");
  hasta = leer(oapp_, fila, "redhas");
}

paso periodo_asistencia::aceptar(std::string_view fdesde, std::string_view fhasta) {
  auto error = [&](const std::string& m, foco f) {
    oapp_.ui.mensaje(m, t().error, Icono::Error);
    return paso{false, f};
  };
  if (texto::en_blanco(fdesde)) return error(t().sin_desde, foco::desde);
  if (!fecha_valida(fdesde)) return error(t().fecha_invalida, foco::desde);
  if (texto::en_blanco(fhasta)) return error(t().sin_hasta, foco::hasta);
  if (!fecha_valida(fhasta)) return error(t().fecha_invalida, foco::hasta);
  if (fhasta < fdesde) return error(t().hasta_menor, foco::hasta);

  uint32_t fila = primera_fila(oapp_);
  if (fila != 0)
    oapp_.estado->reemplazar(fila, {{campo(oapp_, "reddes"), std::string(fdesde)},
                                    {campo(oapp_, "redhas"), std::string(fhasta)}});
  oapp_.c_reddes = desde = std::string(fdesde);
  oapp_.c_redhas = hasta = std::string(fhasta);
  resultado = true;
  return paso{true, foco::ninguno};
}

void cerrar_tablas(pramel& oapp) {
  for (auto* t : {&oapp.estado, &oapp.errores, &oapp.berror, &oapp.f3055, &oapp.f2929, &oapp.f9999, &oapp.provincias,
                  &oapp.aforo}) {
    if (*t) (*t)->cerrar();
    t->reset();
  }
}

}  // namespace quelvara
