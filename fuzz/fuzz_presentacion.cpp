// The presentation check and files on arbitrary stored records: the input's
// lines are laid into the three form tables as they come (line i goes to form
// i mod 3, fields by width), then each form is checked in presentation mode
// and, when all pass, the three files are written. Nothing may crash, and a
// written file holds one line per record.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "core/app/pramel.h"
#include "core/app/sin_instalacion.h"
#include "core/presentacion/escritura.h"
#include "comun.h"

using namespace quelvara;

namespace {

std::vector<std::string> campos_de(std::string_view linea, const tabla::Estructura& e) {
  std::vector<std::string> v;
  size_t p = 0;
  for (const auto& c : e.campos) {
    v.emplace_back(p < linea.size() ? linea.substr(p, static_cast<size_t>(c.ancho)) : std::string_view{});
    p += static_cast<size_t>(c.ancho);
  }
  return v;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* datos, size_t largo) {
  std::string_view entrada(reinterpret_cast<const char*>(datos), largo);
  SinUsuario ui;
  pramel oapp(fuzz::carpeta(), ui);
  oapp.codent = "00001";
  oapp.c_reddes = "20260101";
  oapp.c_redhas = "20261231";
  preparar_sin_instalacion(oapp);
  const datos::Formulario* const* fs = datos::formularios();
  for (int i = 0; i < 3; ++i) {
    oapp.tabla_formulario(fs[i]->formula) = tabla::Tabla::en_memoria(fs[i]->esquema());
    oapp.tabla_formulario(fs[i]->formula)->fijar_orden(fs[i]->orden_inicial);
  }
  for (size_t i = 0; !entrada.empty() && i < 200; ++i) {
    const size_t fin = entrada.find('\n');
    const std::string_view linea = entrada.substr(0, fin);
    entrada = fin == std::string_view::npos ? std::string_view{} : entrada.substr(fin + 1);
    auto& t = oapp.tabla_formulario(fs[i % 3]->formula);
    t->agregar(campos_de(linea, t->estructura()));
  }
  bool todas = true;
  for (int i = 0; i < 3; ++i)
    if (!oapp.tabla_formulario(fs[i]->formula)->vacia() && !oapp.verifica_presentacion(fs[i]->formula)) todas = false;
  if (!todas) return 0;
  const presentacion::Sello sello{oapp.codent, oapp.c_reddes, oapp.c_redhas, oapp.version_app};
  const auto salida = fuzz::carpeta() / "present";
  std::filesystem::create_directories(salida);
  std::array<const tabla::Tabla*, 3> tablas{};
  for (int i = 0; i < 3; ++i) tablas[static_cast<size_t>(i)] = oapp.tabla_formulario(fs[i]->formula).get();
  const auto archivos = presentacion::escribir_archivos(tablas, sello, salida);
  for (int i = 0; i < 3; ++i) {
    std::ifstream in(archivos[static_cast<size_t>(i)], std::ios::binary);
    uint32_t lineas = 0;
    for (std::string l; std::getline(in, l);) ++lineas;
    if (lineas != tablas[static_cast<size_t>(i)]->cantidad()) std::abort();
  }
  return 0;
}
