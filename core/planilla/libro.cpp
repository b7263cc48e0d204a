/*
 * Writes rows to an .xlsx file through libxlsxwriter, under a temporary name that replaces the
 * destination only at the end. Opening a sheet sets its column widths and heading row; each row
 * call then checks for room, moves to a continuation sheet when needed, writes its cells at the
 * current row and advances. An error returned by a cell write does not stop the rows: the first
 * one is kept and makes cerrar() throw. The order is constructor, hoja(), rows, cerrar(); a row
 * before the first sheet throws. In a build without the writer the constructor throws.
 */
#include "core/planilla/libro.h"

#include <cerrno>
#include <chrono>
#include <set>
#include <system_error>

#include "core/comun/texto.h"
#include "core/comun/valores.h"
#include "platform/errores.h"
#include "platform/numeros.h"
#include "platform/plataforma.h"
#include "platform/rutas.h"

#ifdef QUELVARA_XLSX
#include <xlsxwriter.h>
#endif

namespace quelvara::planilla {

namespace fs = std::filesystem;
using listados::Formato;
using texto::latin1;

namespace {

// Shared by both builds, so it sits outside the conditional part. `por` comes in ISO 8859-1 and
// without a final period, which is added here.
[[noreturn]] void fallar(const fs::path& destino, const std::string& por) {
  throw ErrorPlanilla(latin1("No se puede escribir la planilla «") + latin1(plataforma::texto_utf8(destino)) +
                      latin1("»: ") + por + ".");
}

}  // namespace

#ifdef QUELVARA_XLSX

namespace {

// The reason a write failed, for the message: the system's, when it left one.
std::string motivo(int error) {
  // Zero means the C library left no error code, so a general reason is given instead of the
  // system's text for "no error".
  if (error == 0) return latin1("no se pudo completar la escritura");
  return plataforma::texto_error(std::error_code(error, std::generic_category()));
}

// A sheet's name as the format admits it: at most 31 characters, none of
// []:*?/\, no apostrophe at its ends, never empty.
std::string nombre_de_hoja(std::string_view nombre) {
  std::string r;
  for (char c : texto::recortar(nombre)) {
    const bool prohibido = std::string_view("[]:*?/\\").find(c) != std::string_view::npos ||
                           static_cast<unsigned char>(c) < 0x20;
    r += prohibido ? '-' : c;
  }
  // The cut comes before the trimming because it may itself leave an apostrophe or a space at the
  // end. The text is ISO 8859-1 here, so 31 bytes are 31 characters.
  if (r.size() > 31) r.resize(31);
  while (!r.empty() && (r.back() == '\'' || r.back() == ' ')) r.pop_back();
  while (!r.empty() && r.front() == '\'') r.erase(r.begin());
  return r.empty() ? std::string("Hoja") : r;
}

// A date of YYYYMMDD digits that the format can hold (years 1900 to 9999).
std::optional<std::chrono::year_month_day> fecha(std::string_view t) {
  if (t.size() != 8) return std::nullopt;
  // With eight digits assured, the std::stoi calls below cannot throw.
  for (char c : t)
    if (c < '0' || c > '9') return std::nullopt;
  const int a = std::stoi(std::string(t.substr(0, 4)));
  const unsigned m = static_cast<unsigned>(std::stoi(std::string(t.substr(4, 2))));
  const unsigned d = static_cast<unsigned>(std::stoi(std::string(t.substr(6, 2))));
  const std::chrono::year_month_day f{std::chrono::year(a), std::chrono::month(m), std::chrono::day(d)};
  // ok() rejects days that do not exist: 20230229 gives nullopt, while 20240229 is accepted.
  if (!f.ok() || a < 1900) return std::nullopt;
  return f;
}

}  // namespace

bool disponible() { return true; }

// The state shared by the row methods. The writer's calls return codes, which go through anotar(),
// and `fila` is where the next cells land.
struct Libro::Impl {
  fs::path destino, temporal;
  std::string carpeta_temporal;  // where the writer keeps the sheets until the end
  uint32_t por_hoja;
  // Null once cerrar() has handed the workbook to workbook_close(); the destructor and a second
  // cerrar() rely on that.
  lxw_workbook* libro = nullptr;
  lxw_worksheet* hoja = nullptr;
  // The formats belong to the workbook and are freed with it.
  lxw_format *titulos = nullptr, *importe = nullptr, *fecha = nullptr, *numero = nullptr;
  lxw_format *negrita = nullptr, *importe_negrita = nullptr, *numero_negrita = nullptr;
  std::set<std::string> nombres;  // in lower case: a sheet's name is unique regardless of case
  std::string nombre;             // of the current sheet, before any continuation
  std::string titulo;
  std::vector<Columna> columnas;
  int continuacion = 1;
  // Counts from 0 and names the next row to write, so it also equals the rows already in the
  // sheet.
  uint32_t fila = 0;  // of the current sheet
  uint64_t filas = 0;
  lxw_error error = LXW_NO_ERROR;

  // Keeps the first error only, since later ones may just follow from it.
  void anotar(lxw_error e) {
    if (e != LXW_NO_ERROR && error == LXW_NO_ERROR) error = e;
  }

  lxw_format* formato(const char* numeros, bool en_negrita) {
    lxw_format* f = workbook_add_format(libro);
    if (numeros) format_set_num_format(f, numeros);
    if (en_negrita) format_set_bold(f);
    return f;
  }

  // Appends " (2)", " (3)" and so on until the name is free, cutting the base so the result stays
  // within 31 characters: with a 31-character base, " (2)" takes 4 and the base keeps 27. The name
  // is recorded here, so each call uses one up.
  std::string unico(const std::string& base) {
    std::string n = base;
    for (int k = 2; nombres.count(texto::minusculas(n)); ++k) {
      const std::string sufijo = " (" + std::to_string(k) + ")";
      n = base.substr(0, 31 - sufijo.size()) + sufijo;
    }
    nombres.insert(texto::minusculas(n));
    return n;
  }

  void abrir_hoja(const std::string& n) {
    // The conversion to UTF-8 comes after the cuts to 31, so no cut can split a multibyte
    // character.
    hoja = workbook_add_worksheet(libro, texto::utf8(unico(n)).c_str());
    if (!hoja) throw ErrorPlanilla(latin1("No se puede agregar la hoja «") + n + latin1("» a la planilla."));
    fila = 0;
    for (size_t c = 0; c < columnas.size(); ++c) {
      const Columna& col = columnas[c];
      // The column's own width is a minimum. A date needs 10 characters for dd/mm/yyyy, and the
      // heading must fit too: a date column of width 8 headed "Alta" becomes 10, plus one of slack
      // below.
      int ancho = col.ancho;
      if (col.formato == Formato::Fecha) ancho = std::max(ancho, 10);
      if (col.formato == Formato::Importe) ancho = std::max(ancho, 15);
      ancho = std::max(ancho, static_cast<int>(col.titulo.size()));
      anotar(worksheet_set_column(hoja, static_cast<lxw_col_t>(c), static_cast<lxw_col_t>(c), ancho + 1, nullptr));
    }
    if (!titulo.empty()) {
      // "&" starts a code in a page heading; "&&" is the sign itself.
      std::string cabecera = "&C";
      for (char c : titulo.substr(0, 200)) cabecera += c == '&' ? std::string("&&") : std::string(1, c);
      anotar(worksheet_set_header(hoja, texto::utf8(cabecera).c_str()));
    }
    // Keeps the heading row in view while the rows scroll.
    worksheet_freeze_panes(hoja, 1, 0);
    for (size_t c = 0; c < columnas.size(); ++c)
      escribir_texto(static_cast<lxw_col_t>(c), columnas[c].titulo, titulos);
    // The heading counts as a row, so data starts at row 1 and filas() includes the headings of
    // continuation sheets.
    siguiente();
  }

  // Before a row: the next sheet when this one is full.
  void lugar() {
    if (!hoja) throw ErrorPlanilla(latin1("La planilla no tiene hoja."));
    // With por_hoja at 3, a sheet takes its heading and two rows; the next row finds fila at 3 and
    // opens "Name (2)", where it lands under the repeated headings. The suffix goes on the
    // original name, so a third sheet is "Name (3)" and not "Name (2) (3)".
    if (fila >= por_hoja) {
      const std::string sufijo = " (" + std::to_string(++continuacion) + ")";
      abrir_hoja(nombre.substr(0, 31 - sufijo.size()) + sufijo);
    }
  }
  void siguiente() {
    ++fila;
    ++filas;
  }

  void escribir_texto(lxw_col_t c, std::string_view t, lxw_format* f) {
    // An empty text without a format leaves no cell; with a format it is still passed on, so the
    // cell keeps its style.
    if (t.empty() && !f) return;
    // A cell holds at most 32.767 characters.
    const std::string u = texto::utf8(t.substr(0, 32767));
    anotar(worksheet_write_string(hoja, fila, c, u.c_str(), f));
  }

  // Each typed case returns once its value is written. A value that cannot be read as its format
  // breaks out of the switch and ends as text at the bottom, so it is not lost. Blank values leave
  // the cell empty.
  void escribir(lxw_col_t c, std::string_view valor, Formato f) {
    const std::string_view t = texto::recortar(valor);
    if (t.empty()) return;
    switch (f) {
      case Formato::Importe:
        if (valores::es_entero(t)) {
          // The sheet holds units, not hundredths: 123456 hundredths go as 1234.56.
          const double v = static_cast<double>(valores::Importe::del_campo(t).centesimos()) / 100.0;
          anotar(worksheet_write_number(hoja, fila, c, v, importe));
          return;
        }
        break;
      case Formato::Numero:
        if (valores::es_entero(t)) {
          anotar(worksheet_write_number(hoja, fila, c, static_cast<double>(texto::valor_numerico(t)), numero));
          return;
        }
        break;
      case Formato::Fecha:
        // Qualified because the member `fecha`, a cell format, hides the function of that name.
        if (auto d = planilla::fecha(t)) {
          lxw_datetime dt{static_cast<int>(d->year()),
                          static_cast<int>(static_cast<unsigned>(d->month())),
                          static_cast<int>(static_cast<unsigned>(d->day())),
                          0,
                          0,
                          0.0};
          anotar(worksheet_write_datetime(hoja, fila, c, &dt, fecha));
          return;
        }
        break;
      case Formato::Texto:
      case Formato::Cuit: break;
    }
    escribir_texto(c, listados::formatear(valor, f), nullptr);
  }
};

Libro::Libro(const fs::path& destino, uint32_t filas_por_hoja) : impl_(std::make_unique<Impl>()) {
  Impl& p = *impl_;
  p.destino = destino;
  p.temporal = plataforma::temporal_de(destino);
  // The least is 2, a heading and one row; 0 or 1 is raised to it, and anything above
  // kFilasPorHoja is lowered to that limit.
  p.por_hoja = std::max<uint32_t>(2, std::min(filas_por_hoja, kFilasPorHoja));
  fs::path carpeta = destino.parent_path();
  if (carpeta.empty()) carpeta = ".";
  // The writer opens its files by name, as the C library takes names.
  std::string temporal;
  try {
    p.carpeta_temporal = plataforma::ruta_para_fopen(carpeta);
    temporal = plataforma::ruta_para_fopen(p.temporal);
  } catch (const std::system_error&) {
    fallar(destino, latin1("el nombre tiene caracteres que la escritura de planillas no admite"));
  }
  // The file itself is created by cerrar(), under the temporary name; the
  // rows wait in the writer's temporary files, in the same folder, so that
  // a full disk there shows at once.
  lxw_workbook_options o{};
  // In this mode a row is flushed once a later one begins, so cells must be written in row order
  // and an earlier row cannot be changed.
  o.constant_memory = LXW_TRUE;
  o.tmpdir = p.carpeta_temporal.data();
  p.libro = workbook_new_opt(temporal.c_str(), &o);
  if (!p.libro) fallar(destino, latin1("no hay memoria suficiente"));
  p.titulos = p.formato(nullptr, true);
  p.importe = p.formato("#,##0.00", false);
  p.fecha = p.formato("dd/mm/yyyy", false);
  p.numero = p.formato("0", false);
  p.negrita = p.formato(nullptr, true);
  p.importe_negrita = p.formato("#,##0.00", true);
  p.numero_negrita = p.formato("0", true);
}

// Reached with a workbook still open when cerrar() was not called or threw before
// workbook_close(). The error code overload keeps a missing temporary file from throwing here.
Libro::~Libro() {
  if (impl_ && impl_->libro) {
    lxw_workbook_free(impl_->libro);
    std::error_code ec;
    fs::remove(impl_->temporal, ec);
  }
}

// The name, title and columns are kept because continuation sheets are built from them. Numbering
// restarts, so this sheet's first continuation is "(2)".
void Libro::hoja(std::string_view nombre, std::vector<Columna> columnas, std::string_view titulo) {
  const plataforma::NumerosConPunto punto;  // the file's numbers, whatever the region
  Impl& p = *impl_;
  p.nombre = nombre_de_hoja(nombre);
  p.titulo = std::string(titulo);
  p.columnas = std::move(columnas);
  p.continuacion = 1;
  p.abrir_hoja(p.nombre);
}

void Libro::fila(std::span<const std::string> valores, std::span<const Formato> formatos) {
  const plataforma::NumerosConPunto punto;  // the file's numbers, whatever the region
  Impl& p = *impl_;
  p.lugar();
  // Values beyond the columns are dropped, and missing ones leave empty cells. A `formatos`
  // shorter than the row falls back to the column's format for the rest.
  for (size_t c = 0; c < valores.size() && c < p.columnas.size(); ++c)
    p.escribir(static_cast<lxw_col_t>(c), valores[c], c < formatos.size() ? formatos[c] : p.columnas[c].formato);
  p.siguiente();
}

void Libro::resaltada(std::string_view texto, std::span<const std::optional<long long>> sumas) {
  const plataforma::NumerosConPunto punto;  // the file's numbers, whatever the region
  Impl& p = *impl_;
  p.lugar();
  // The text needs the first cell free: when the first column has a sum, the sum takes the cell
  // and the text is not written.
  if (!texto.empty() && (sumas.empty() || !sumas[0])) p.escribir_texto(0, texto::recortar(texto), p.negrita);
  for (size_t c = 0; c < sumas.size() && c < p.columnas.size(); ++c) {
    if (!sumas[c]) continue;
    const bool importe = p.columnas[c].formato == Formato::Importe;
    // Only amount columns are in hundredths: a sum of 1500 shows as 15.00 there and as 1500 in a
    // number column.
    const double v = importe ? static_cast<double>(*sumas[c]) / 100.0 : static_cast<double>(*sumas[c]);
    p.anotar(worksheet_write_number(p.hoja, p.fila, static_cast<lxw_col_t>(c), v,
                                    importe ? p.importe_negrita : p.numero_negrita));
  }
  p.siguiente();
}

void Libro::texto(std::string_view t) {
  const plataforma::NumerosConPunto punto;  // the file's numbers, whatever the region
  Impl& p = *impl_;
  p.lugar();
  p.escribir_texto(0, texto::recortar_der(t), nullptr);
  p.siguiente();
}

uint64_t Libro::filas() const { return impl_->filas; }

void Libro::cerrar() {
  const plataforma::NumerosConPunto punto;  // the file's numbers, whatever the region
  Impl& p = *impl_;
  if (!p.libro) return;
  // With no sheet opened, an empty one without headings is added so that the file has one.
  if (p.nombres.empty()) {
    p.columnas.clear();
    p.nombre = "Hoja";
    p.abrir_hoja(p.nombre);
  }
  // Throwing here leaves the workbook open, so the destructor frees it and the destination stays
  // untouched.
  if (p.error != LXW_NO_ERROR) fallar(p.destino, latin1(lxw_strerror(p.error)));
  // The temporary file is made new here, never through a link, and the
  // writer then fills it.
  try {
    plataforma::Escritura nuevo(p.temporal, true);
    nuevo.cerrar();
  } catch (const std::system_error& e) {
    fallar(p.destino, plataforma::texto_error(e.code()));
  }
  // Cleared so that a code left by some earlier call is not reported as the reason, and copied
  // right after the close before another call can change it.
  errno = 0;
  const lxw_error e = workbook_close(p.libro);
  const int sistema = errno;
  // workbook_close() frees the workbook even when it fails, so the pointer is dropped before
  // anything can throw. The destructor then skips its cleanup, which is why the failures below
  // remove the temporary file themselves.
  p.libro = nullptr;
  if (e != LXW_NO_ERROR) {
    std::error_code ec;
    fs::remove(p.temporal, ec);
    fallar(p.destino, motivo(sistema));
  }
  try {
    plataforma::reemplazar(p.temporal, p.destino);
  } catch (const std::system_error& x) {
    std::error_code ec;
    fs::remove(p.temporal, ec);
    fallar(p.destino, plataforma::texto_error(x.code()));
  }
}

#else

// Built without the spreadsheet writer: every export says so.
bool disponible() { return false; }

// Defined, though empty, because destroying the unique_ptr needs a complete type.
struct Libro::Impl {};

// Since this throws, no Libro ever exists in this build; the methods below are there so that
// callers link.
Libro::Libro(const fs::path& destino, uint32_t) {
  fallar(destino, latin1("esta versión del programa no exporta planillas"));
}
Libro::~Libro() = default;
void Libro::hoja(std::string_view, std::vector<Columna>, std::string_view) {}
void Libro::fila(std::span<const std::string>, std::span<const Formato>) {}
void Libro::resaltada(std::string_view, std::span<const std::optional<long long>>) {}
void Libro::texto(std::string_view) {}
uint64_t Libro::filas() const { return 0; }
void Libro::cerrar() {}

#endif

}  // namespace quelvara::planilla
