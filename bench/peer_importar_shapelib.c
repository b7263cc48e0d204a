/* The peer of the Form 3055 import: reads the same batch file line by line
 * and writes each record's 28 fields to a DBF with shapelib, without sorting
 * or validating anything.
 *
 *   peer_importar_shapelib LOTE SALIDA.dbf
 */
#include <shapefil.h>
#include <stdio.h>
#include <string.h>

static const struct {
  const char* nombre;
  int ancho;
} campos[] = {{"formula", 4},   {"refer", 6},     {"moneda", 1},    {"situacion", 1}, {"instrumen", 1},
              {"nroiden", 11},  {"nombre", 50},   {"dlcalle", 50},  {"dlnro", 5},     {"dllocal", 25},
              {"dlprov", 2},    {"dlcp", 8},      {"nroinst", 10},  {"foliopat", 10}, {"registro", 10},
              {"locpcia", 25},  {"folioreal", 10}, {"feconst", 8},  {"peramort", 10}, {"vencto", 8},
              {"importe", 11},  {"ptasa", 5},     {"tipotasa", 10}, {"totcuotas", 3}, {"cuotacanc", 3},
              {"obs", 20},      {"id_ff", 11},    {"tipo_ff", 1}};
enum { NCAMPOS = sizeof(campos) / sizeof(campos[0]) };

int main(int argc, char** argv) {
  if (argc < 3) {
    fprintf(stderr, "uso: peer_importar_shapelib LOTE SALIDA.dbf\n");
    return 2;
  }
  FILE* f = fopen(argv[1], "rb");
  if (!f) {
    perror(argv[1]);
    return 2;
  }
  DBFHandle h = DBFCreate(argv[2]);
  if (!h) {
    fprintf(stderr, "no se pudo crear %s\n", argv[2]);
    return 2;
  }
  for (int i = 0; i < NCAMPOS; ++i) DBFAddField(h, campos[i].nombre, FTString, campos[i].ancho, 0);

  static char linea[4096];
  char valor[64];
  int rec = 0;
  while (fgets(linea, sizeof linea, f)) {
    size_t n = strcspn(linea, "\r\n");
    linea[n] = '\0';
    if (n == 0) continue;
    int pos = 0;
    for (int i = 0; i < NCAMPOS; ++i) {
      int ancho = campos[i].ancho;
      int hay = (int)n > pos ? ((int)n - pos < ancho ? (int)n - pos : ancho) : 0;
      memcpy(valor, linea + pos, (size_t)hay);
      valor[hay] = '\0';
      DBFWriteStringAttribute(h, rec, i, valor);
      pos += ancho;
    }
    ++rec;
  }
  fclose(f);
  DBFClose(h);
  printf("registros: %d\n", rec);
  return 0;
}
