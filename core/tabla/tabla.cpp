// Opening, creating and reading tables; single appends.
#include "core/tabla/tabla.h"

#include <algorithm>
#include <cstring>
#include <fstream>

#include "core/comun/texto.h"
#include "core/tabla/dbf.h"
#include "core/tabla/interno.h"
#include "platform/errores.h"
#include "platform/exclusivo.h"
#include "platform/rutas.h"

namespace quelvara::tabla {

namespace fs = std::filesystem;

// Messages are put together in Latin-1, so the file name is converted, as literals with accents
// must be.
std::string nombre_de(const fs::path& archivo) { return texto::latin1(plataforma::texto_utf8(archivo.filename())); }

// Never returns: both branches throw, and callers rely on it to leave their catch blocks. `que`
// must begin with an infinitive, as it is read after "No se puede" and after "para".
void fallo_disco(const std::system_error& e, const std::string& que) {
  bool lleno = plataforma::es_sin_espacio(e.code());
  if (lleno) throw ErrorTabla("No hay espacio en disco para " + que + ".", true);
  throw ErrorTabla("No se puede " + que + ": " + plataforma::describir(e) + ".");
}

namespace {
const char* que_es(plataforma::Clase c) {
  switch (c) {
    case plataforma::Clase::Carpeta: return "una carpeta";
    case plataforma::Clase::Tuberia: return "una tubería (FIFO)";
    case plataforma::Clase::Enlace: return "un enlace";
    default: return "un archivo especial del sistema";
  }
}
}  // namespace

// A file that does not exist passes, so this can be asked of files that may be absent, such as the
// tags or the lock.
void exigir_comun(const fs::path& archivo) {
  const plataforma::Clase c = plataforma::clase_de(archivo);
  if (c == plataforma::Clase::Ninguna || c == plataforma::Clase::Comun) return;
  throw TablaDaniada("El archivo " + nombre_de(archivo) +
                     texto::latin1(" de la carpeta de datos no es un archivo común sino ") + texto::latin1(que_es(c)) +
                     texto::latin1(": la instalación está dañada."));
}

bool mismo_nombre(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (texto::mayuscula(a[i]) != texto::mayuscula(b[i])) return false;
  return true;
}

namespace {

// Replaces the extension rather than adding one: "x.dbf" gives "x.lck". Tables that differ only in
// their extension would therefore share lock and tags.
fs::path con_extension(const fs::path& archivo, const char* ext) {
  fs::path p = archivo;
  p.replace_extension(ext);
  return p;
}

// The tag file: one line per tag, "name<TAB>expression".
std::string texto_etiquetas(const std::vector<Etiqueta>& etiquetas) {
  std::string s;
  for (const auto& t : etiquetas) s += t.nombre + "\t" + t.expresion + "\n";
  return s;
}

// Lenient on purpose of use: a missing file gives no tags, and a line without a tab, without a
// name or without an expression is skipped. The first tab divides the line, so an expression may
// itself contain tabs.
std::vector<Etiqueta> leer_etiquetas(const fs::path& archivo) {
  std::vector<Etiqueta> r;
  exigir_comun(archivo);
  std::ifstream in(archivo, std::ios::binary);
  std::string linea;
  while (std::getline(in, linea)) {
    // The stream is binary, so the CR of a CR LF line end arrives here and would otherwise become
    // part of the expression.
    if (!linea.empty() && linea.back() == '\r') linea.pop_back();
    size_t tab = linea.find('\t');
    if (tab == std::string::npos || tab == 0 || tab + 1 >= linea.size()) continue;
    r.push_back({linea.substr(0, tab), linea.substr(tab + 1)});
  }
  return r;
}

// Two failures are told apart: a system error goes through fallo_disco(), while a null lock means
// that someone else holds the table.
std::unique_ptr<plataforma::Cerrojo> tomar_cerrojo(const fs::path& archivo) {
  std::unique_ptr<plataforma::Cerrojo> c;
  try {
    exigir_comun(con_extension(archivo, ".lck"));
    c = plataforma::Cerrojo::tomar(con_extension(archivo, ".lck"));
  } catch (const std::system_error& x) {
    fallo_disco(x, "abrir la tabla " + nombre_de(archivo));
  }
  if (!c) throw TablaEnUso(texto::latin1("La tabla ") + nombre_de(archivo) + texto::latin1(" está en uso."));
  return c;
}

}  // namespace

// ---- Impl: state and file

Tabla::Impl::~Impl() {
  // Destroying a std::thread that is still joinable ends the program, so the writer is joined
  // before the members go.
  if (escritor.joinable()) escritor.join();
  esperar_recorte();
  try {
    volcado.parar();
  } catch (...) {
    // A batch never confirmed: what its flush met does not matter.
  }
  esperar_liberador();
}

// Offsets start at 1 because byte 0 of a record is its deletion mark. Widths 10, 5 and 8 give 1,
// 11 and 16. Must run again whenever the fields are set, before formatear() or valor() use the
// offsets.
void Tabla::Impl::fijar_campos() {
  despl.clear();
  uint32_t d = 1;
  for (const auto& c : e.campos) {
    despl.push_back(d);
    d += static_cast<uint32_t>(c.ancho);
  }
}

// An empty order is already right, so it is not left pending: later appends are inserted into it
// instead of calling for a sort.
void Tabla::Impl::sin_registros() {
  n = 0;
  borrados = 0;
  for (auto& x : indices) {
    x.orden.clear();
    x.altas.clear();
    x.pendiente = false;
  }
}

// The lock doubles as the sign that a file table is open. A work table has none and passes.
void Tabla::Impl::exigir_abierta() const {
  if (persistente() && !cerrojo) throw ErrorTabla("La tabla " + nombre_de(archivo) + texto::latin1(" está cerrada."));
}

void Tabla::Impl::exigir_sin_lote() const {
  exigir_abierta();
  if (con_lote) throw ErrorTabla("La tabla tiene un lote de altas en curso.");
}

// Deleted records pass: only the range 1 to n is checked, so 0 is refused too.
void Tabla::Impl::comprobar(uint32_t r) const {
  if (r < 1 || r > n) throw ErrorTabla("Registro inexistente: " + std::to_string(r) + ".");
}

// `d` must have room for largo_registro bytes. The blanks set first serve as live mark, padding
// and missing values; values beyond the last field are ignored.
void Tabla::Impl::formatear(const std::vector<std::string>& valores, char* d) const {
  std::memset(d, ' ', largo_registro);
  const size_t k = std::min(valores.size(), e.campos.size());
  for (size_t i = 0; i < k; ++i) {
    const Campo& c = e.campos[i];
    char* f = d + despl[i];
    std::string_view v = valores[i];
    if (c.tipo == Tipo::Numerico) {
      v = texto::recortar(v);
      // In a numeric field 5 wide, " 42" is trimmed and stored as three blanks and 42, while
      // 1234567 becomes five asterisks rather than a cut, wrong number. Text that is too long is
      // simply cut.
      if (v.size() > static_cast<size_t>(c.ancho)) std::memset(f, '*', static_cast<size_t>(c.ancho));  // does not fit
      else std::memcpy(f + c.ancho - v.size(), v.data(), v.size());
    } else {
      std::memcpy(f, v.data(), std::min(v.size(), static_cast<size_t>(c.ancho)));
    }
  }
}

// The old mapping goes first, so every view into it is dead from here on, and after a failed
// mapping `mapa` stays null.
void Tabla::Impl::remapear() {
  esperar_recorte();
  mapa.reset();
  try {
    mapa = std::make_unique<plataforma::Mapa>(archivo);
  } catch (const std::system_error& x) {
    fallo_disco(x, "leer la tabla " + nombre_de(archivo));
  }
  // `n` sets what fin_datos() asks for, so reading records 1 to n cannot run past the mapping.
  if (mapa->tamanio() < fin_datos()) throw TablaDaniada("La tabla " + nombre_de(archivo) + " fue truncada.");
}

void Tabla::Impl::ampliar_mapa(uint64_t tamanio) {
  esperar_recorte();
  if (mapa && mapa->datos() && mapa->ampliar(tamanio)) return;
  remapear();
}

void Tabla::Impl::soltar_archivo() {
  esperar_recorte();
  esc.reset();
  mapa.reset();
}

// For use after a failure, where a second exception must not escape. If the file cannot be mapped
// again the table ends up closed: no lock, so exigir_abierta() refuses it, and no records.
void Tabla::Impl::remapear_o_cerrar() noexcept {
  try {
    remapear();
  } catch (...) {
    soltar_archivo();
    cerrojo.reset();
    sin_registros();
  }
}

// After a failed append, reads the header again to learn whether the new count got there. The
// count is in bytes 4 to 7, lowest first: with n = 300 and one new record, 45, 1, 0, 0 is 45 + 256
// = 301 and gives true. False also when the table had to be closed.
bool Tabla::Impl::alta_contada(uint32_t nuevos) noexcept {
  remapear_o_cerrar();
  if (!mapa || mapa->tamanio() < 8) return false;
  const auto* u = reinterpret_cast<const unsigned char*>(mapa->datos());
  const uint32_t cuenta = static_cast<uint32_t>(u[4]) | (static_cast<uint32_t>(u[5]) << 8) |
                          (static_cast<uint32_t>(u[6]) << 16) | (static_cast<uint32_t>(u[7]) << 24);
  return cuenta == n + nuevos;
}

diario::Identidad Tabla::Impl::identidad() const {
  return diario::identidad_de(archivo, mapa && mapa->datos()
                                           ? std::string_view(mapa->datos(),
                                                              std::min<uint64_t>(mapa->tamanio(), largo_cabecera))
                                           : std::string_view());
}

// Written before any byte goes past the end, and once until alta_terminada() or a failure clears
// the flag. The size and count noted here are those abrir() compares with the file before cutting
// anything.
void Tabla::Impl::anunciar_alta() {
  if (alta_anunciada) return;
  diario::escribir(archivo, diario::formar_alta(identidad(), fin_datos() + 1, n));
  alta_anunciada = true;
}

void Tabla::Impl::alta_terminada() noexcept {
  if (!alta_anunciada) return;
  alta_anunciada = false;
  try {
    // Not flushed: an intent whose count the header no longer has proves nothing.
    diario::invalidar(archivo, false);
  } catch (...) {
  }
}

// Waits for a pending cut of the file first, so that new bytes are not written where the cut is
// still to come.
plataforma::Escritura& Tabla::Impl::escritura() {
  esperar_recorte();
  if (!esc) esc = std::make_unique<plataforma::Escritura>(archivo, false);
  return *esc;
}

// ---------------------------------------------------------------------------

Tabla::Tabla() : d_(std::make_unique<Impl>()) {}
Tabla::~Tabla() = default;

std::unique_ptr<Tabla> Tabla::crear(const fs::path& archivo, const Estructura& e) {
  dbf::validar_campos(e.campos);
  std::unique_ptr<Tabla> t(new Tabla());
  Impl& d = *t->d_;
  d.e = e;
  d.archivo = archivo;
  // A bad tag expression throws here, before the lock is taken or any file is touched.
  d.crear_indices(e.etiquetas, false);
  d.largo_registro = static_cast<uint32_t>(e.ancho_registro());
  d.fijar_campos();
  d.cerrojo = tomar_cerrojo(archivo);
  // The header's length is taken before the end mark is added to `cab` below; counted in, it would
  // shift every record by one byte.
  std::string cab = dbf::cabecera(e.campos, 0);
  d.largo_cabecera = static_cast<uint32_t>(cab.size());
  try {
    // A journal of an earlier table of this name is not this table's, nor
    // one set aside from it.
    diario::borrar(archivo);
    plataforma::borrar_durable(diario::ruta_rechazado(archivo));
    // The tag file first: a table file never lacks the tags it was made with.
    fs::path etiquetas = con_extension(archivo, ".tags");
    if (e.etiquetas.empty()) {
      std::error_code ec;
      fs::remove(etiquetas, ec);
    } else {
      plataforma::escribir_archivo(etiquetas, texto_etiquetas(e.etiquetas), plataforma::Permisos::del_propietario);
    }
    cab.push_back(dbf::kFinArchivo);
    plataforma::escribir_archivo(archivo, cab, plataforma::Permisos::del_propietario);
  } catch (const std::system_error& x) {
    fallo_disco(x, "crear la tabla " + nombre_de(archivo));
  }
  d.remapear();
  // The new table has no records, so its empty orders are already in step and appends can be
  // inserted directly.
  for (auto& i : d.indices) i.pendiente = false;
  return t;
}

std::unique_ptr<Tabla> Tabla::abrir(const fs::path& archivo) {
  plataforma::Clase clase = plataforma::Clase::Ninguna;
  try {
    clase = plataforma::clase_de(archivo);
  } catch (const std::system_error& x) {
    fallo_disco(x, "abrir la tabla " + nombre_de(archivo));
  }
  if (clase == plataforma::Clase::Ninguna)
    throw ErrorTabla("No se encuentra la tabla " + texto::latin1(plataforma::texto_utf8(archivo)) + ".");
  if (clase != plataforma::Clase::Comun)
    throw TablaDaniada("La tabla " + nombre_de(archivo) + texto::latin1(" no es un archivo común sino ") +
                       texto::latin1(que_es(clase)) + texto::latin1(": la instalación está dañada."));
  std::unique_ptr<Tabla> t(new Tabla());
  Impl& d = *t->d_;
  d.archivo = archivo;
  // The lock comes before the clean-up below: without it, the temporary file or journal of a
  // change still running elsewhere could be taken for leftovers.
  d.cerrojo = tomar_cerrojo(archivo);
  diario::AltaPendiente alta;
  try {
    // What an interrupted change left: a rewrite's temporary file goes, a
    // change in place is rolled back.
    std::error_code ec;
    fs::remove(plataforma::temporal_de(archivo), ec);
    fs::remove(plataforma::temporal_de(con_extension(archivo, ".tags")), ec);
    // Rolled back before the file is mapped, so the header and marks read below are those of the
    // restored table.
    alta = diario::recuperar(archivo);
    d.mapa = std::make_unique<plataforma::Mapa>(archivo);
  } catch (const std::system_error& x) {
    fallo_disco(x, "abrir la tabla " + nombre_de(archivo));
  }
  dbf::Cabecera c = dbf::leer(d.mapa->datos(), d.mapa->tamanio(), nombre_de(archivo));
  d.e.campos = std::move(c.campos);
  d.fijar_campos();
  d.largo_cabecera = c.largo_cabecera;
  d.largo_registro = c.largo_registro;
  d.n = c.registros;
  // A record's mark is blank (live) or '*' (deleted); any other byte was
  // written by no one that writes this format, so the table is damaged:
  // read as live, or as deleted as some readers do, records would be
  // shown or dropped on a guess. Told before anything is written.
  const char* b = d.base();
  // With a file shorter than its header says, the loop would read past the mapping; 0 keeps it
  // from running.
  const uint64_t en_archivo = d.mapa->tamanio() < d.fin_datos() ? 0 : d.n;  // a cut file is told below
  for (uint32_t r = 0; r < en_archivo; ++r) {
    // Widened before multiplying: 3,000,000 records of 2,000 bytes make 6,000,000,000, more than
    // 32 bits hold.
    const char marca = b[static_cast<size_t>(r) * d.largo_registro];
    if (marca == '*') ++d.borrados;
    else if (marca != ' ')
      throw TablaDaniada("La tabla " + nombre_de(archivo) + texto::latin1(" está dañada: el registro ") +
                         std::to_string(r + 1) + " tiene una marca de borrado desconocida.");
  }
  // Bytes past the header's count are cut away (and the end mark put back)
  // only when the journal proves them an append that never reached the
  // header: its intent names this count and this size. Otherwise the count
  // may be what is damaged, and cutting would lose records: the table is
  // left as it is. Only in files of the flavour this engine writes: any
  // other is left as it is.
  const uint64_t fin = d.fin_datos();
  const bool propia = static_cast<unsigned char>(d.mapa->datos()[0]) == dbf::kVersion;
  // The size is compared first, so the byte at `fin` is read only when it exists. With fin = 137
  // the file must have 138 bytes, the last being the end mark.
  if (propia && (d.mapa->tamanio() != fin + 1 || d.mapa->datos()[fin] != dbf::kFinArchivo)) {
    if (!alta.hay || alta.registros != d.n || alta.tamanio != fin + 1)
      throw TablaDaniada("La tabla " + nombre_de(archivo) +
                         texto::latin1(" está dañada: su largo no es el que dice su cabecera (") +
                         std::to_string(d.n) + " registros).");
    // The mapping is released before the file is cut: Windows refuses to shrink a mapped file, and
    // elsewhere touching a page beyond the new end is fatal.
    d.soltar_archivo();
    try {
      auto& w = d.escritura();
      w.escribir_en(fin, std::string_view(&dbf::kFinArchivo, 1));
      w.truncar(fin + 1);
      // Flushed before the journal is invalidated. If a crash comes earlier, the intent still
      // stands and the next opening can do the same repair again.
      w.sincronizar();
      diario::invalidar(archivo, false);  // its proof is spent
    } catch (const std::system_error& x) {
      fallo_disco(x, "escribir la tabla " + nombre_de(archivo));
    }
    d.esc.reset();
    d.remapear();
  }
  // Here a tag whose expression is bad is dropped and the table still opens, unlike in crear().
  // The fields must already be in `e`.
  d.crear_indices(leer_etiquetas(con_extension(archivo, ".tags")), true);
  d.construir();
  return t;
}

// No path and no lock are set; records go to `memoria`. The orders start empty and not pending, as
// in crear().
std::unique_ptr<Tabla> Tabla::en_memoria(const Estructura& e) {
  dbf::validar_campos(e.campos);
  std::unique_ptr<Tabla> t(new Tabla());
  Impl& d = *t->d_;
  d.e = e;
  d.crear_indices(e.etiquetas, false);
  d.largo_registro = static_cast<uint32_t>(e.ancho_registro());
  d.fijar_campos();
  for (auto& i : d.indices) i.pendiente = false;
  return t;
}

const Estructura& Tabla::estructura() const { return d_->e; }
const fs::path& Tabla::archivo() const { return d_->archivo; }
int Tabla::num_campos() const { return static_cast<int>(d_->e.campos.size()); }
uint32_t Tabla::total() const { return d_->n; }
uint32_t Tabla::cantidad() const { return d_->n - d_->borrados; }

bool Tabla::borrado(uint32_t recno) const {
  d_->comprobar(recno);
  return d_->registro(recno)[0] == '*';
}

uint64_t Tabla::cambios() const { return d_->cambios; }

std::string_view Tabla::valor(uint32_t recno, int campo) const {
  d_->comprobar(recno);
  if (campo < 0 || campo >= num_campos()) throw ErrorTabla("Campo inexistente: " + std::to_string(campo) + ".");
  return {d_->registro(recno) + d_->despl[campo], static_cast<size_t>(d_->e.campos[campo].ancho)};
}

long long Tabla::numero(uint32_t recno, int campo) const { return texto::valor_numerico(valor(recno, campo)); }

// Walks the fields adding up widths from 1, past the deletion mark, the same offsets that
// fijar_campos() computes.
void Tabla::leer(uint32_t recno, std::vector<std::string>& destino) const {
  d_->comprobar(recno);
  destino.resize(d_->e.campos.size());
  const char* r = d_->registro(recno);
  int despl = 1;
  for (size_t i = 0; i < destino.size(); ++i) {
    const int w = d_->e.campos[i].ancho;
    destino[i].assign(r + despl, static_cast<size_t>(w));
    despl += w;
  }
}

uint32_t Tabla::agregar(const std::vector<std::string>& valores) {
  Impl& d = *d_;
  // Counted before any check, so that a failed call also makes readers look again.
  ++d.cambios;
  d.exigir_sin_lote();
  std::string reg(d.largo_registro, ' ');
  d.formatear(valores, reg.data());
  if (d.persistente()) {
    const uint64_t fin = d.fin_datos();
    try {
      // The order matters: intent, record, header. Until the header counts the record, the table
      // still has n records and the intent lets abrir() cut the extra bytes.
      d.anunciar_alta();
      d.escritura().escribir_en(fin, reg);
      d.sellar(1, fin + d.largo_registro);
    } catch (const std::system_error& x) {
      // Only the flag is cleared; the intent stays in the journal as proof for abrir(), and the
      // next append writes a new one.
      d.alta_anunciada = false;
      // The error may have come after the header was written, so the file decides whether the
      // record counts. The call throws in both cases.
      if (d.alta_contada(1)) {
        ++d.n;
        // alta_contada() mapped the file with the old `n`; mapping it again checks the size with
        // the new record included.
        d.remapear_o_cerrar();
        for (auto& i : d.indices) i.invalidar();
      }
      fallo_disco(x, "agregar a la tabla " + nombre_de(d.archivo));
    }
    d.alta_terminada();
    ++d.n;
    // `n` is already raised, so this covers the new record and the end mark after it.
    d.ampliar_mapa(d.fin_datos() + 1);
  } else {
    d.memoria += reg;
    ++d.n;
  }
  // Last, because the key is read from the record through the mapping or buffer just extended.
  d.insertar_en_indices(d.n);
  return d.n;
}

void Tabla::cerrar() {
  Impl& d = *d_;
  ++d.cambios;
  // The threads that may still use the file are waited for before it is released, and the lock
  // goes after the file, so another opener cannot get in while this one still has it open.
  if (d.escritor.joinable()) d.escritor.join();
  d.falla_escritor = nullptr;
  d.esperar_recorte();
  try {
    d.volcado.parar();
  } catch (...) {
    // As for the writer: the batch is not confirmed once the table is closed.
  }
  d.esperar_liberador();
  d.soltar_archivo();
  d.cerrojo.reset();
  d.memoria.clear();
  d.memoria.shrink_to_fit();
  // With n at 0 comprobar() refuses every recno, so valor() and leer() cannot reach the mapping
  // that is gone.
  d.sin_registros();
}

}  // namespace quelvara::tabla
