// Writes an unsorted, all-valid batch file of Form 2929 or Form 9999 (Form
// 3055 files come from importar_generar): one line per record, 6-digit
// references in shuffled order, CR LF. Form 9999 items have one line each.
//
//   presentar_generar 2929|9999 ARCHIVO LINEAS
#include <algorithm>
#include <cstdio>
#include <cstdlib>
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
    std::string s = "27" + digitos(10000000 + (semilla * 17 + k) % 89999999, 8);
    if (s.find_first_not_of(s[2], 2) == std::string::npos) continue;
    int suma = 0;
    for (int i = 0; i < 10; ++i) suma += (s[static_cast<size_t>(i)] - '0') * pesos[i];
    int d = (11 - suma % 11) % 11;
    if (d == 10) continue;
    return s + static_cast<char>('0' + d);
  }
}

std::string linea_2929(int refer) {
  std::string l = "2929" + digitos(refer, 6);
  l += (refer % 3 == 0) ? "D" : "P";
  l += "1";
  l += (refer % 2 == 0) ? "G" : "T";
  l += cuit(refer);
  l += campo("gomez, ana maria " + std::to_string(refer), 50);
  l += campo("avenida corrientes", 50);
  l += campo(std::to_string(refer % 9000 + 1), 5);
  l += campo("buenos aires", 25);
  l += "01";
  l += campo("C1425ABC", 8);
  l += "20311130";
  l += digitos(300 + refer * 53LL % 99999999, 11);
  l += digitos(100 + refer % 4000, 5);
  l += campo("fija", 10);
  l += "012";
  l += digitos(refer % 12, 3);
  l += campo("", 20);
  return l + "\r\n";
}

std::string linea_9999(int refer) {
  std::string l = "9999" + digitos(refer, 6);
  l += "A";
  l += (refer % 3 == 0) ? "D" : "P";
  l += digitos(150000 + refer * 31LL % 99999999, 11);
  l += "01";
  l += campo("galpon con techo de chapa en la localidad " + std::to_string(refer % 977) + ", con tinglado", 250);
  return l + "\r\n";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4 || (std::strcmp(argv[1], "2929") != 0 && std::strcmp(argv[1], "9999") != 0)) {
    std::fprintf(stderr, "uso: presentar_generar 2929|9999 ARCHIVO LINEAS\n");
    return 2;
  }
  const bool f2929 = std::strcmp(argv[1], "2929") == 0;
  const int lineas = std::atoi(argv[3]);
  if (lineas < 1 || lineas > 999999) {
    std::fprintf(stderr, "LINEAS debe ir de 1 a 999999\n");
    return 2;
  }
  std::vector<int> refs(static_cast<size_t>(lineas));
  std::iota(refs.begin(), refs.end(), 1);
  std::shuffle(refs.begin(), refs.end(), std::mt19937(20261223));

  std::FILE* f = std::fopen(argv[2], "wb");
  if (!f) {
    std::perror(argv[2]);
    return 2;
  }
  std::vector<char> buf(1 << 20);
  std::setvbuf(f, buf.data(), _IOFBF, buf.size());
  for (int r : refs) {
    std::string l = f2929 ? linea_2929(r) : linea_9999(r);
    std::fwrite(l.data(), 1, l.size(), f);
  }
  if (std::fclose(f) != 0) {
    std::perror(argv[2]);
    return 2;
  }
  return 0;
}
