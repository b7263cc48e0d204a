// The table opener on arbitrary bytes: the input is a DBF file, optionally
// followed by "\n@@tags\n" and the text of its tags file. Opening may refuse
// the file as damaged, but must never crash, and whatever opens must be
// readable in every order it declares.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/tabla/tabla.h"
#include "comun.h"

using quelvara::tabla::Tabla;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* datos, size_t largo) {
  std::string_view entrada(reinterpret_cast<const char*>(datos), largo);
  std::string_view tags;
  constexpr std::string_view separador = "\n@@tags\n";
  if (const size_t k = entrada.find(separador); k != std::string_view::npos) {
    tags = entrada.substr(k + separador.size());
    entrada = entrada.substr(0, k);
  }
  const auto archivo = quelvara::fuzz::escribir("t.dbf", entrada);
  std::error_code ec;
  if (tags.empty()) std::filesystem::remove(quelvara::fuzz::carpeta() / "t.tags", ec);
  else quelvara::fuzz::escribir("t.tags", tags);
  try {
    auto t = Tabla::abrir(archivo);
    const uint32_t n = t->total();
    for (uint32_t r = 1; r <= n && r <= 64; ++r)
      for (int c = 0; c < t->num_campos(); ++c) (void)t->valor(r, c);
    for (const auto& e : t->estructura().etiquetas) {
      t->fijar_orden(e.nombre);
      (void)t->recorrido();
    }
  } catch (const quelvara::tabla::ErrorTabla&) {
    // A file that is not a readable table is refused: that is the expected answer.
  }
  return 0;
}
