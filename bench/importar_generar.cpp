// Writes an unsorted, all-valid Form 3055 batch file: one line of 319
// characters per record, 6-digit references in shuffled order, CR LF.
// With --error-final the last line carries a blank name (one failed rule).
//
//   importar_generar ARCHIVO [LINEAS] [--error-final]
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <numeric>
#include <random>
#include <string>
#include <vector>

namespace {

std::string campo(const std::string& v, size_t ancho) {
  std::string r = v.substr(0, ancho);
  r.resize(ancho, ' ');
  return r;
}

std::string digitos(long long n, int ancho) {
  std::string r = std::to_string(n);
  return std::string(static_cast<size_t>(ancho) - std::min(r.size(), static_cast<size_t>(ancho)), '0') + r;
}

// Eleven digits with a valid check digit.
std::string cuit(long long semilla) {
  static const int pesos[10] = {5, 4, 3, 2, 7, 6, 5, 4, 3, 2};
  for (long long k = 0;; ++k) {
    std::string s = "20" + digitos(10000000 + (semilla * 13 + k) % 89999999, 8);
    if (s.find_first_not_of(s[2], 2) == std::string::npos) continue;
    int suma = 0;
    for (int i = 0; i < 10; ++i) suma += (s[static_cast<size_t>(i)] - '0') * pesos[i];
    int d = (11 - suma % 11) % 11;
    if (d == 10) continue;
    return s + static_cast<char>('0' + d);
  }
}

const char* const instrumentos = "HPMN";

std::string linea(int refer, bool error) {
  char instr = instrumentos[refer % 4];
  std::string l;
  l.reserve(321);
  l += "3055";
  l += digitos(refer, 6);
  l += (refer % 3 == 0) ? "D" : "P";
  l += "1";
  l += instr;
  l += cuit(refer);
  l += campo(error ? "" : "perez, juan carlos " + std::to_string(refer), 50);
  l += campo("avenida de mayo", 50);
  l += campo(std::to_string(refer % 9000 + 1), 5);
  l += campo("rosario", 25);
  l += "21";
  l += campo("S2000ABC", 8);
  l += campo("esc" + std::to_string(refer), 10);                    // nroinst
  l += campo(instr == 'N' ? "" : "fol" + std::to_string(refer % 977), 10);  // foliopat
  l += campo("registro 1", 10);
  l += campo("santa fe", 25);
  l += campo(instr == 'H' || instr == 'M' ? "mat" + std::to_string(refer % 5011) : "", 10);  // folioreal
  l += "20190315";
  l += campo("mensual", 10);
  l += "20320131";
  l += digitos(1000 + refer * 37LL % 99999999, 11);
  l += digitos(100 + refer % 4000, 5);
  l += campo("fija", 10);
  l += "120";
  l += digitos(refer % 100, 3);
  l += campo("", 20);
  l += "00000000000";
  l += " ";
  l += "\r\n";
  return l;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "uso: importar_generar ARCHIVO [LINEAS] [--error-final]\n");
    return 2;
  }
  int lineas = 999999;
  bool error_final = false;
  for (int i = 2; i < argc; ++i) {
    if (std::strcmp(argv[i], "--error-final") == 0)
      error_final = true;
    else
      lineas = std::atoi(argv[i]);
  }
  if (lineas < 1 || lineas > 999999) {
    std::fprintf(stderr, "LINEAS debe ir de 1 a 999999\n");
    return 2;
  }
  std::vector<int> refs(static_cast<size_t>(lineas));
  std::iota(refs.begin(), refs.end(), 1);
  std::shuffle(refs.begin(), refs.end(), std::mt19937(20261222));

  std::FILE* f = std::fopen(argv[1], "wb");
  if (!f) {
    std::perror(argv[1]);
    return 2;
  }
  std::vector<char> buf(1 << 20);
  std::setvbuf(f, buf.data(), _IOFBF, buf.size());
  for (int i = 0; i < lineas; ++i) {
    std::string l = linea(refs[static_cast<size_t>(i)], error_final && i == lineas - 1);
    std::fwrite(l.data(), 1, l.size(), f);
  }
  if (std::fclose(f) != 0) {
    std::perror(argv[1]);
    return 2;
  }
  return 0;
}
