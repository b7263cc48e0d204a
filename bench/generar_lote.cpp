// Writes an unsorted, all-valid batch file of one form: one line per record,
// 6-digit references in shuffled order, CR LF. Form 9999 items have one line
// each. With --error-final the last line of a Form 3055 file carries a blank
// name (one failed rule); with --error-todas every line does.
//
//   generar_lote 2929|3055|9999 ARCHIVO [LINEAS] [--error-final | --error-todas]
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "core/comun/texto.h"

namespace {

using quelvara::texto::ajustar;

std::string digitos(long long n, int ancho) { return quelvara::texto::ceros(n, static_cast<size_t>(ancho)); }

// Eleven digits with a valid check digit, beginning with `prefijo`.
std::string cuit(const char* prefijo, long long semilla, long long paso) {
  static const int pesos[10] = {5, 4, 3, 2, 7, 6, 5, 4, 3, 2};
  for (long long k = 0;; ++k) {
    std::string s = prefijo + digitos(10000000 + (semilla * paso + k) % 89999999, 8);
    if (s.find_first_not_of(s[2], 2) == std::string::npos) continue;
    int suma = 0;
    for (int i = 0; i < 10; ++i) suma += (s[static_cast<size_t>(i)] - '0') * pesos[i];
    int d = (11 - suma % 11) % 11;
    if (d == 10) continue;
    return s + static_cast<char>('0' + d);
  }
}

std::string linea_3055(int refer, bool error) {
  static const char* const instrumentos = "HPMN";
  const char instr = instrumentos[refer % 4];
  std::string l;
  l.reserve(321);
  l += "3055";
  l += digitos(refer, 6);
  l += (refer % 3 == 0) ? "D" : "P";
  l += "1";
  l += instr;
  l += cuit("20", refer, 13);
  l += ajustar(error ? "" : "perez, juan carlos " + std::to_string(refer), 50);
  l += ajustar("avenida de mayo", 50);
  l += ajustar(std::to_string(refer % 9000 + 1), 5);
  l += ajustar("rosario", 25);
  l += "21";
  l += ajustar("S2000ABC", 8);
  l += ajustar("esc" + std::to_string(refer), 10);                            // nroinst
  l += ajustar(instr == 'N' ? "" : "fol" + std::to_string(refer % 977), 10);  // foliopat
  l += ajustar("registro 1", 10);
  l += ajustar("santa fe", 25);
  l += ajustar(instr == 'H' || instr == 'M' ? "mat" + std::to_string(refer % 5011) : "", 10);  // folioreal
  l += "20190315";
  l += ajustar("mensual", 10);
  l += "20320131";
  l += digitos(1000 + refer * 37LL % 99999999, 11);
  l += digitos(100 + refer % 4000, 5);
  l += ajustar("fija", 10);
  l += "120";
  l += digitos(refer % 100, 3);
  l += ajustar("", 20);
  l += "00000000000";
  l += " ";
  return l + "\r\n";
}

std::string linea_2929(int refer) {
  std::string l = "2929" + digitos(refer, 6);
  l += (refer % 3 == 0) ? "D" : "P";
  l += "1";
  l += (refer % 2 == 0) ? "G" : "T";
  l += cuit("27", refer, 17);
  l += ajustar("gomez, ana maria " + std::to_string(refer), 50);
  l += ajustar("avenida corrientes", 50);
  l += ajustar(std::to_string(refer % 9000 + 1), 5);
  l += ajustar("buenos aires", 25);
  l += "01";
  l += ajustar("C1425ABC", 8);
  l += "20311130";
  l += digitos(300 + refer * 53LL % 99999999, 11);
  l += digitos(100 + refer % 4000, 5);
  l += ajustar("fija", 10);
  l += "012";
  l += digitos(refer % 12, 3);
  l += ajustar("", 20);
  return l + "\r\n";
}

std::string linea_9999(int refer) {
  std::string l = "9999" + digitos(refer, 6);
  l += "A";
  l += (refer % 3 == 0) ? "D" : "P";
  l += digitos(150000 + refer * 31LL % 99999999, 11);
  l += "01";
  l += ajustar("galpon con techo de chapa en la localidad " + std::to_string(refer % 977) + ", con tinglado", 250);
  return l + "\r\n";
}

}  // namespace

int main(int argc, char** argv) {
  const char* uso = "uso: generar_lote 2929|3055|9999 ARCHIVO [LINEAS] [--error-final | --error-todas]\n";
  if (argc < 3) {
    std::fputs(uso, stderr);
    return 2;
  }
  const std::string formula = argv[1];
  if (formula != "2929" && formula != "3055" && formula != "9999") {
    std::fputs(uso, stderr);
    return 2;
  }
  int lineas = 999999;
  bool error_final = false, error_todas = false;
  for (int i = 3; i < argc; ++i) {
    if (std::strcmp(argv[i], "--error-final") == 0) error_final = true;
    else if (std::strcmp(argv[i], "--error-todas") == 0) error_todas = true;
    else lineas = std::atoi(argv[i]);
  }
  if (lineas < 1 || lineas > 999999) {
    std::fprintf(stderr, "LINEAS debe ir de 1 a 999999\n");
    return 2;
  }
  std::vector<int> refs(static_cast<size_t>(lineas));
  std::iota(refs.begin(), refs.end(), 1);
  std::shuffle(refs.begin(), refs.end(), std::mt19937(formula == "3055" ? 20261222 : 20261223));

  std::FILE* f = std::fopen(argv[2], "wb");
  if (!f) {
    std::perror(argv[2]);
    return 2;
  }
  std::vector<char> buf(1 << 20);
  std::setvbuf(f, buf.data(), _IOFBF, buf.size());
  for (int i = 0; i < lineas; ++i) {
    const int r = refs[static_cast<size_t>(i)];
    const std::string l = formula == "3055"   ? linea_3055(r, error_todas || (error_final && i == lineas - 1))
                          : formula == "2929" ? linea_2929(r)
                                              : linea_9999(r);
    std::fwrite(l.data(), 1, l.size(), f);
  }
  if (std::fclose(f) != 0) {
    std::perror(argv[2]);
    return 2;
  }
  return 0;
}
