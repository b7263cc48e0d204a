// quelvara-cli: the scriptable face of the core, without screens.
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>
// windows.h first: shellapi.h needs its types.
#include <shellapi.h>
#endif

#include "cli/comandos.h"

namespace {

const char* const kAyuda =
    "Uso: quelvara-cli COMANDO [OPCIONES]\n"
    "\n"
    "Comandos:\n"
    "  validar --formula F --hasta AAAAMMDD [--xlsx PLANILLA] [--] ARCHIVO\n"
    "          (opciones: --detalle o --resumen, --presentacion)\n"
    "      Valida el lote ARCHIVO de la fórmula F (2929, 3055 o 9999) como lo hace\n"
    "      la carga por lote de la aplicación, con AAAAMMDD como último día del\n"
    "      período de asistencia. Muestra una línea por cada regla incumplida:\n"
    "      fórmula, número de registro, número de campo y mensaje, separados por\n"
    "      tabuladores, ordenados por registro y campo. En el mensaje, el\n"
    "      tabulador, el fin de línea, el retorno y la barra invertida se\n"
    "      escriben \\t, \\n, \\r y \\\\, y los demás caracteres de control \\xHH.\n"
    "      --detalle agrega a cada línea el nombre del campo, su primera y su\n"
    "      última columna en la línea del lote, el texto encontrado (los blancos\n"
    "      como ·) y la forma esperada; los avisos sobre el archivo entero van\n"
    "      antes, por la salida de errores. --resumen muestra sólo el resumen:\n"
    "      registros leídos, registros con errores, filas de error y los\n"
    "      mensajes más frecuentes. Lo que sigue a -- es el archivo, aunque\n"
    "      empiece con un guion.\n"
    "      --presentacion valida el lote como lo haría la generación de la\n"
    "      presentación: cada línea tal como la carga la guardaría (con su\n"
    "      importe aforado), en el orden de la presentación, comparada con la\n"
    "      anterior en ese orden y con el control del importe aforado; el número\n"
    "      de registro es el de la línea, como sin la opción.\n"
    "      --xlsx escribe las mismas filas en la planilla PLANILLA (.xlsx) en\n"
    "      lugar de mostrarlas; no va con --detalle ni con --resumen.\n"
    "      Estado de salida: 0 lote válido (no muestra nada), 1 el lote tiene\n"
    "      errores, 2 llamada errónea, archivo ilegible o planilla que no se\n"
    "      pudo escribir.\n"
    "\n"
    "  presentar --entidad NNNNN --desde AAAAMMDD --hasta AAAAMMDD\n"
    "            [--f2929 ARCHIVO] [--f3055 ARCHIVO] [--f9999 ARCHIVO] --salida CARPETA\n"
    "      NNNNN: código de entidad de 1 a 5 dígitos, distinto de cero. Hace falta\n"
    "      al menos un lote; cada ARCHIVO se toma como está escrito.\n"
    "      Carga los lotes indicados, los valida para la presentación y escribe\n"
    "      los archivos de la presentación en CARPETA. Estado de salida: 0 archivos\n"
    "      escritos, 1 hay errores de validación (se muestran como en validar),\n"
    "      2 llamada errónea o archivo ilegible.\n"
    "\n"
    "  comparar --anterior CARPETA --actual CARPETA [--resumen] [--xlsx PLANILLA]\n"
    "      Compara dos presentaciones (carpetas con p2929.txt, p3055.txt y\n"
    "      p9999.txt); cada CARPETA se toma como está escrita. Los registros se\n"
    "      aparean por referencia, moneda y situación (2929), más el instrumento\n"
    "      (3055), o por referencia y moneda (9999, con la descripción unida).\n"
    "      Muestra una línea por diferencia: fórmula, clave, alta, baja o cambio,\n"
    "      campo, valor anterior y valor actual, separados por tabuladores y\n"
    "      escritos como en validar.\n"
    "      Un alta o una baja muestra el CUIT, el nombre y el importe (9999: el\n"
    "      importe y la descripción). El sello de la presentación (entidad,\n"
    "      período y versión) no se compara. --resumen muestra sólo las\n"
    "      cantidades de altas, bajas y cambios y, por instrumento y moneda, los\n"
    "      totales de importe y de importe aforado antes, ahora y su diferencia.\n"
    "      --xlsx escribe en la planilla PLANILLA (.xlsx), en lugar de mostrarlas,\n"
    "      una hoja con las diferencias (salvo con --resumen) y otra con las\n"
    "      cantidades y los totales; importes y fechas como números y fechas.\n"
    "      Estado de salida: 0 sin diferencias, 1 hay diferencias, 2 llamada\n"
    "      errónea, archivo ilegible o planilla que no se pudo escribir.\n"
    "\n"
    "  --help   muestra esta ayuda.\n";

#ifdef _WIN32
// What the tool writes is UTF-8: a console it writes to is set to show UTF-8
// for the run (a Spanish console shows code page 850 otherwise, and the
// accents come out wrong), and given back its page at the end.
UINT g_pagina_consola = 0;

void consola_en_utf8() {
  DWORD modo = 0;
  if (!GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &modo) &&
      !GetConsoleMode(GetStdHandle(STD_ERROR_HANDLE), &modo))
    return;  // not a console: a file or a pipe gets the bytes as they are
  g_pagina_consola = GetConsoleOutputCP();
  if (g_pagina_consola != CP_UTF8 && SetConsoleOutputCP(CP_UTF8))
    std::atexit([] { SetConsoleOutputCP(g_pagina_consola); });
}
#endif

// The arguments as UTF-8 texts. On Windows they are taken from the wide
// command line, so that any file name arrives intact, and the standard
// streams are put in binary mode so that a line ends in LF alone, as on Linux.
std::vector<std::string> argumentos(int argc, char** argv) {
#ifdef _WIN32
  (void)argc;
  (void)argv;
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
  consola_en_utf8();
  int n = 0;
  wchar_t** w = CommandLineToArgvW(GetCommandLineW(), &n);
  std::vector<std::string> r;
  for (int i = 1; w && i < n; ++i) {
    const int largo = WideCharToMultiByte(CP_UTF8, 0, w[i], -1, nullptr, 0, nullptr, nullptr);
    std::string a(static_cast<size_t>(largo > 0 ? largo - 1 : 0), '\0');
    if (largo > 1) WideCharToMultiByte(CP_UTF8, 0, w[i], -1, a.data(), largo, nullptr, nullptr);
    r.push_back(std::move(a));
  }
  LocalFree(w);
  return r;
#else
  return std::vector<std::string>(argv + 1, argv + argc);
#endif
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args = argumentos(argc, argv);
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
  if (comando == "comparar") return quelvara::cli::comparar(args);
  std::cerr << "quelvara-cli: comando desconocido: " << comando << " (vea quelvara-cli --help)\n";
  return 2;
}
