/* The peer of tabla_agregar: writes the same 1,000,000 records with the same
   29 text fields through shapelib's DBF writer.
   Usage: peer_shapelib FILE.dbf [RECORDS] */
#include <shapefil.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

static const char* nombres[29] = {"FORMULA", "REFER",    "MONEDA",    "SITUACION", "INSTRUMEN", "NROIDEN",
                                  "NOMBRE",  "DLCALLE",  "DLNRO",     "DLLOCAL",   "DLPROV",    "DLCP",
                                  "NROINST", "FOLIOPAT", "REGISTRO",  "LOCPCIA",   "FOLIOREAL", "FECONST",
                                  "PERAMORT", "VENCTO",  "IMPORTE",   "PTASA",     "TIPOTASA",  "TOTCUOTAS",
                                  "CUOTACANC", "OBS",    "ID_FF",     "TIPO_FF",   "IMPAFOR"};
static const int anchos[29] = {4, 6, 1, 1, 1, 11, 50, 50, 5, 25, 2, 8, 10, 10, 10,
                               25, 10, 8, 10, 8, 11, 5, 10, 3, 3, 20, 11, 1, 11};

/* The number written in n digits with leading zeros into d (as tabla_datos.h). */
static void digitos(char* d, long v, int n) {
  for (int k = n - 1; k >= 0; --k, v /= 10) d[k] = (char)('0' + v % 10);
}

int main(int argc, char** argv) {
  const char* archivo = argc > 1 ? argv[1] : "peer.dbf";
  long cantidad = argc > 2 ? atol(argv[2]) : 1000000;
  char valores[29][64] = {"3055",       "000000",     "P",          "1",          "H",
                          "20000000000", "PEREZ GARCIA JUAN CARLOS", "AV. SIEMPRE VIVA", "1234",
                          "SAN MIGUEL DE TUCUMAN", "24", "T4000ABC", "12345", "F-1234", "REGISTRO 1",
                          "SAN MIGUEL DE TUCUMAN", "FR-998877", "20150101", "MENSUAL", "20300101",
                          "00000000000", "01250", "FIJA", "180", "012", "SIN OBSERVACIONES",
                          "00000000000", " ", "00000000000"};
  struct timespec t0, t1;
  clock_gettime(CLOCK_MONOTONIC, &t0);
  DBFHandle h = DBFCreate(archivo);
  if (!h) {
    fprintf(stderr, "peer_shapelib: no se puede crear %s\n", archivo);
    return 1;
  }
  for (int f = 0; f < 29; ++f) DBFAddField(h, nombres[f], FTString, anchos[f], 0);
  for (long i = 0; i < cantidad; ++i) {
    digitos(valores[1], (i * 7919) % 1000000, 6);
    digitos(valores[5] + 2, (i * 104729) % 1000000000, 9);
    digitos(valores[19] + 2, 25 + i % 10, 2);
    digitos(valores[19] + 4, 1 + i % 12, 2);
    digitos(valores[19] + 6, 1 + i % 28, 2);
    digitos(valores[20], (i * 31) % 100000000, 11);
    strcpy(valores[28], valores[20]);
    valores[2][0] = (i % 3) ? 'P' : 'D';
    for (int f = 0; f < 29; ++f) {
      if (!DBFWriteStringAttribute(h, (int)i, f, valores[f])) {
        fprintf(stderr, "peer_shapelib: error al escribir\n");
        return 1;
      }
    }
  }
  DBFClose(h);
  clock_gettime(CLOCK_MONOTONIC, &t1);
  printf("peer_shapelib_agregar_1M: %.3f s\n", (t1.tv_sec - t0.tv_sec) + (t1.tv_nsec - t0.tv_nsec) / 1e9);
  return 0;
}
