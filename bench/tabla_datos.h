// The records both table benchmarks write: the 29 text fields of f3055, a few
// of them changing from record to record. Kept in step with peer_shapelib.c.
#pragma once

#include <string>
#include <vector>

namespace quelvara::banco {

inline std::vector<std::string> valores_f3055() {
  return {"3055",
          "000000",
          "P",
          "1",
          "H",
          "20000000000",
          "PEREZ GARCIA JUAN CARLOS",
          "AV. SIEMPRE VIVA",
          "1234",
          "SAN MIGUEL DE TUCUMAN",
          "24",
          "T4000ABC",
          "12345",
          "F-1234",
          "REGISTRO 1",
          "SAN MIGUEL DE TUCUMAN",
          "FR-998877",
          "20150101",
          "MENSUAL",
          "20300101",
          "00000000000",
          "01250",
          "FIJA",
          "180",
          "012",
          "SIN OBSERVACIONES",
          "00000000000",
          " ",
          "00000000000"};
}

// The number written in n digits with leading zeros into d.
inline void digitos(char* d, long v, int n) {
  for (int k = n - 1; k >= 0; --k, v /= 10) d[k] = static_cast<char>('0' + v % 10);
}

// Record i: reference, tax number, maturity date, amounts and currency vary.
inline void variar_f3055(std::vector<std::string>& v, long i) {
  digitos(v[1].data(), (i * 7919) % 1000000, 6);
  digitos(v[5].data() + 2, (i * 104729) % 1000000000, 9);
  digitos(v[19].data() + 2, 25 + i % 10, 2);
  digitos(v[19].data() + 4, 1 + i % 12, 2);
  digitos(v[19].data() + 6, 1 + i % 28, 2);
  digitos(v[20].data(), (i * 31) % 100000000, 11);
  v[28] = v[20];
  v[2][0] = (i % 3) ? 'P' : 'D';
}

}  // namespace quelvara::banco
