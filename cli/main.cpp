// quelvara-cli: the scriptable face of the core, without screens.
#include <iostream>
#include <string>
#include <vector>

#include "cli/comandos.h"

namespace {

const char* const kAyuda =
    "Uso: quelvara-cli COMANDO [OPCIONES]\n"
    "\n"
    "Comandos:\n"
    "  validar --formula F --hasta AAAAMMDD ARCHIVO\n"
    "      Valida el lote ARCHIVO de la fórmula F (2929, 3055 o 9999) como lo hace\n"
    "      la carga por lote de la aplicación, con AAAAMMDD como último día del\n"
    "      período de asistencia. Muestra una línea por cada regla incumplida:\n"
    "      fórmula, número de registro, número de campo y mensaje, separados por\n"
    "      tabuladores, ordenados por registro y campo.\n"
    "      --detalle agrega a cada línea el nombre del campo, su primera y su\n"
    "      última columna en la línea del lote, el texto encontrado (los blancos\n"
    "      como ·) y la forma esperada; los avisos sobre el archivo entero van\n"
    "      antes, por la salida de errores. --resumen muestra sólo el resumen:\n"
    "      registros leídos, registros con errores, filas de error y los\n"
    "      mensajes más frecuentes.\n"
    "      Estado de salida: 0 lote válido (no muestra nada), 1 el lote tiene\n"
    "      errores, 2 llamada errónea o archivo ilegible.\n"
    "\n"
    "  presentar --entidad NNNNN --desde AAAAMMDD --hasta AAAAMMDD\n"
    "            [--f2929 ARCHIVO] [--f3055 ARCHIVO] [--f9999 ARCHIVO] --salida CARPETA\n"
    "      Carga los lotes indicados, los valida para la presentación y escribe\n"
    "      los archivos de la presentación en CARPETA. Estado de salida: 0 archivos\n"
    "      escritos, 1 hay errores de validación (se muestran como en validar),\n"
    "      2 llamada errónea o archivo ilegible.\n"
    "\n"
    "  --help   muestra esta ayuda.\n";

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.empty()) {
    std::cerr << "quelvara-cli: falta el comando (vea quelvara-cli --help)\n";
    return 2;
  }
  const std::string comando = args.front();
  args.erase(args.begin());
  if (comando == "--help" || comando == "-h" || comando == "ayuda") {
    std::cout << kAyuda;
    return 0;
  }
  if (comando == "validar") return quelvara::cli::validar(args);
  if (comando == "presentar") return quelvara::cli::presentar(args);
  std::cerr << "quelvara-cli: comando desconocido: " << comando << " (vea quelvara-cli --help)\n";
  return 2;
}
