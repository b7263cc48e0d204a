#include "apoyo/registros.h"

#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>

#include "core/comun/texto.h"

namespace quelvara::prueba {

using datos::Formula;

const std::vector<int>& anchos_lote(Formula f) {
  static const std::vector<int> a2929 = {4, 6, 1, 1, 1, 11, 50, 50, 5, 25, 2, 8, 8, 11, 5, 10, 3, 3, 20};
  static const std::vector<int> a3055 = {4,  6,  1,  1, 1,  11, 50, 50, 5,  25, 2, 8,  10, 10,
                                         10, 25, 10, 8, 10, 8,  11, 5,  10, 3,  3, 20, 11, 1};
  static const std::vector<int> a9999 = {4, 6, 1, 1, 11, 2, 250};
  switch (f) {
    case Formula::F2929: return a2929;
    case Formula::F3055: return a3055;
    case Formula::F9999: return a9999;
  }
  throw std::logic_error("formulario");
}

Registro& Registro::con(int nro, std::string_view valor) {
  int ancho = anchos_lote(formula).at(static_cast<size_t>(nro - 1));
  campos.at(static_cast<size_t>(nro - 1)) = texto::ajustar(valor, static_cast<size_t>(ancho));
  return *this;
}

std::string Registro::linea() const {
  std::string r;
  for (const auto& c : campos) r += c;
  return r;
}

std::string cuit_valido(int semilla) {
  static const int pesos[10] = {5, 4, 3, 2, 7, 6, 5, 4, 3, 2};
  for (int k = 0;; ++k) {
    std::string s = "20" + texto::ceros(12345678 + semilla * 7 + k, 8);
    if (s.find_first_not_of(s[2], 2) == std::string::npos) continue;  // eight equal digits
    int suma = 0;
    for (int i = 0; i < 10; ++i) suma += (s[static_cast<size_t>(i)] - '0') * pesos[i];
    int digito = (11 - suma % 11) % 11;
    if (digito == 10) continue;
    return s + static_cast<char>('0' + digito);
  }
}

namespace {

Registro en_blanco(Formula f) {
  Registro r{f, {}};
  for (int a : anchos_lote(f)) r.campos.emplace_back(static_cast<size_t>(a), ' ');
  return r;
}

}  // namespace

Registro registro_2929(int refer, char instrumen) {
  Registro r = en_blanco(Formula::F2929);
  r.con(1, "2929").con(2, texto::ceros(refer, 6)).con(3, "P").con(4, "1").con(5, std::string(1, instrumen));
  r.con(6, cuit_valido(refer)).con(7, texto::latin1("josé pérez")).con(8, "av. corrientes").con(9, "1234");
  r.con(10, "buenos aires").con(11, "01").con(12, "c1425abc").con(13, "20301231").con(14, "00000000300");
  r.con(15, "01000").con(16, "fija").con(17, "012").con(18, "001").con(19, "sin obs");
  return r;
}

Registro registro_3055(int refer, char instrumen) {
  Registro r = en_blanco(Formula::F3055);
  r.con(1, "3055").con(2, texto::ceros(refer, 6)).con(3, "P").con(4, "1").con(5, std::string(1, instrumen));
  r.con(6, cuit_valido(refer)).con(7, texto::latin1("maría gómez")).con(8, "calle falsa").con(9, "123");
  r.con(10, "rosario").con(11, "21").con(12, "2000").con(13, "esc123").con(14, "f12").con(15, "reg4");
  r.con(16, "santa fe").con(17, "fr99").con(18, "20200115").con(19, "mensual").con(20, "20301231");
  r.con(21, "00000000007").con(22, "01250").con(23, "fija").con(24, "120").con(25, "010").con(26, "obs");
  r.con(27, "00000000000").con(28, " ");
  // What each instrument leaves blank.
  switch (instrumen) {
    case 'P': r.con(17, ""); break;
    case 'N': r.con(14, "").con(17, ""); break;
    case 'E':
      for (int n : {13, 14, 15, 17, 18, 19, 23}) r.con(n, "");
      r.con(22, "00000").con(24, "000").con(25, "000");
      break;
    default: break;
  }
  return r;
}

Registro registro_9999(int refer, int nrosec, std::string_view desc) {
  Registro r = en_blanco(Formula::F9999);
  r.con(1, "9999").con(2, texto::ceros(refer, 6)).con(3, "A").con(4, "P").con(5, "00000150000");
  r.con(6, texto::ceros(nrosec, 2)).con(7, desc);
  return r;
}

void escribir_lote(const std::filesystem::path& archivo, const std::vector<std::string>& lineas,
                   std::string_view fin) {
  std::ofstream o(archivo, std::ios::binary | std::ios::trunc);
  for (const auto& l : lineas) {
    o << l << fin;
  }
  if (!o) throw std::runtime_error("no se pudo escribir " + archivo.string());
}

void escribir_lote(const std::filesystem::path& archivo, const std::vector<Registro>& registros) {
  std::vector<std::string> lineas;
  for (const auto& r : registros) lineas.push_back(r.linea());
  escribir_lote(archivo, lineas);
}

std::string leer_archivo(const std::filesystem::path& archivo) {
  std::ifstream i(archivo, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(i), std::istreambuf_iterator<char>());
}

void escribir_archivo(const std::filesystem::path& archivo, const std::string& bytes) {
  std::ofstream o(archivo, std::ios::binary | std::ios::trunc);
  o << bytes;
  if (!o) throw std::runtime_error("no se pudo escribir " + archivo.string());
}

std::vector<std::string> leer_lineas(const std::filesystem::path& archivo) {
  std::vector<std::string> r;
  std::istringstream s(leer_archivo(archivo));
  std::string l;
  while (std::getline(s, l)) {
    if (!l.empty() && l.back() == '\r') l.pop_back();
    r.push_back(l);
  }
  return r;
}

}  // namespace quelvara::prueba
