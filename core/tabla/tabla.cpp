#include "core/tabla/tabla.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <fstream>
#include <system_error>
#include <thread>
#include <utility>

#include "core/comun/texto.h"
#include "core/tabla/claves.h"
#include "core/tabla/dbf.h"
#include "platform/plataforma.h"

namespace quelvara::tabla {

namespace fs = std::filesystem;

namespace {

constexpr size_t kBloque = 4u << 20;  // bytes per write of an append or a rewrite

fs::path con_extension(const fs::path& archivo, const char* ext) {
  fs::path p = archivo;
  p.replace_extension(ext);
  return p;
}

fs::path temporal_de(const fs::path& archivo) {
  fs::path p = archivo;
  p += ".tmp";
  return p;
}

std::string nombre_de(const fs::path& archivo) { return texto::latin1(archivo.filename().string()); }

[[noreturn]] void fallo_disco(const std::system_error& e, const std::string& que) {
  bool lleno = plataforma::es_sin_espacio(e.code());
  if (lleno) throw ErrorTabla("No hay espacio en disco para " + que + ".", true);
  throw ErrorTabla("No se puede " + que + ": " + e.what() + ".");
}

bool mismo_nombre(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (texto::mayuscula(a[i]) != texto::mayuscula(b[i])) return false;
  return true;
}

// The tag file: one line per tag, "name<TAB>expression".
std::string texto_etiquetas(const std::vector<Etiqueta>& etiquetas) {
  std::string s;
  for (const auto& t : etiquetas) s += t.nombre + "\t" + t.expresion + "\n";
  return s;
}

std::vector<Etiqueta> leer_etiquetas(const fs::path& archivo) {
  std::vector<Etiqueta> r;
  std::ifstream in(archivo, std::ios::binary);
  std::string linea;
  while (std::getline(in, linea)) {
    if (!linea.empty() && linea.back() == '\r') linea.pop_back();
    size_t tab = linea.find('\t');
    if (tab == std::string::npos || tab == 0 || tab + 1 >= linea.size()) continue;
    r.push_back({linea.substr(0, tab), linea.substr(tab + 1)});
  }
  return r;
}

}  // namespace

struct Indice {
  Etiqueta etiqueta;
  Expresion expresion;
  std::vector<uint32_t> orden;  // every recno, deleted ones included
  bool pendiente = true;        // orden must be rebuilt before use
};

struct Tabla::Impl {
  Estructura e;
  fs::path archivo;  // empty for a work table
  std::unique_ptr<plataforma::Cerrojo> cerrojo;
  std::unique_ptr<plataforma::Mapa> mapa;
  std::unique_ptr<plataforma::Escritura> esc;
  std::string memoria;  // records of a work table, record 1 at offset 0
  uint32_t largo_cabecera = 0;
  uint32_t largo_registro = 0;
  std::vector<uint32_t> despl;  // offset of each field within a record
  uint32_t n = 0;
  uint32_t borrados = 0;
  mutable std::vector<Indice> indices;
  int actual = -1;
  std::string nombre_orden;
  bool con_lote = false;
  // A batch's block being written past the end on a thread of its own while
  // the next one fills; waited for before anything else touches the file.
  std::thread escritor;
  std::string enviado;
  std::exception_ptr falla_escritor;

  // Waits for the block in flight; rethrows what its write raised.
  void esperar_escritor() {
    if (escritor.joinable()) escritor.join();
    if (falla_escritor) std::rethrow_exception(std::exchange(falla_escritor, nullptr));
  }
  // Writes `bloque` at `posicion` on the writer thread (here when no thread
  // can be had), after the block before it; the caller's buffer comes back
  // empty, reusing the memory of the block written before.
  void escribir_aparte(uint64_t posicion, std::string& bloque) {
    esperar_escritor();
    plataforma::Escritura& w = escritura();
    enviado.swap(bloque);
    bloque.clear();
    auto tarea = [this, &w, posicion]() {
      try {
        w.escribir_en(posicion, enviado);
        w.adelantar(posicion, enviado.size());
      } catch (...) {
        falla_escritor = std::current_exception();
      }
    };
    try {
      escritor = std::thread(tarea);
    } catch (const std::system_error&) {
      tarea();
    }
  }
  ~Impl() {
    if (escritor.joinable()) escritor.join();
  }

  bool persistente() const { return !archivo.empty(); }
  void fijar_campos() {
    despl.clear();
    uint32_t d = 1;
    for (const auto& c : e.campos) {
      despl.push_back(d);
      d += static_cast<uint32_t>(c.ancho);
    }
  }
  const char* base() const {
    if (!persistente()) return memoria.data();
    return mapa && mapa->datos() ? mapa->datos() + largo_cabecera : nullptr;
  }
  const char* registro(uint32_t r) const { return base() + static_cast<size_t>(r - 1) * largo_registro; }
  uint64_t fin_datos() const { return largo_cabecera + static_cast<uint64_t>(n) * largo_registro; }

  // Forgets every record and every order (the file or buffer is emptied apart).
  void sin_registros() {
    n = 0;
    borrados = 0;
    for (auto& x : indices) {
      x.orden.clear();
      x.pendiente = false;
    }
  }

  // Changes need the table open (and so its lock held).
  void exigir_abierta() const {
    if (persistente() && !cerrojo) throw ErrorTabla("La tabla " + nombre_de(archivo) + texto::latin1(" está cerrada."));
  }
  void comprobar(uint32_t r) const {
    if (r < 1 || r > n) throw ErrorTabla("Registro inexistente: " + std::to_string(r) + ".");
  }
  int indice(std::string_view nombre) const {
    for (size_t i = 0; i < indices.size(); ++i)
      if (mismo_nombre(indices[i].etiqueta.nombre, nombre)) return static_cast<int>(i);
    return -1;
  }

  void crear_indices(const std::vector<Etiqueta>& etiquetas, bool omitir_malas) {
    indices.clear();
    for (const auto& t : etiquetas) {
      try {
        indices.push_back(Indice{t, Expresion(t.expresion, e), {}, true});
      } catch (const ErrorTabla&) {
        if (!omitir_malas) throw;
      }
    }
    e.etiquetas.clear();
    for (const auto& i : indices) e.etiquetas.push_back(i.etiqueta);
  }

  // Builds every pending order, in parallel when there are many records.
  void construir() const {
    std::vector<Indice*> faltan;
    for (auto& i : indices)
      if (i.pendiente) faltan.push_back(&i);
    if (faltan.empty()) return;
    const char* b = base();
    std::vector<std::exception_ptr> fallas(faltan.size());
    auto una = [this, b, &faltan, &fallas](size_t k) {
      try {
        Indice* i = faltan[k];
        i->orden = n ? ordenar(b, largo_registro, i->expresion, 1, n) : std::vector<uint32_t>{};
        i->pendiente = false;
      } catch (...) {
        fallas[k] = std::current_exception();
      }
    };
    // One thread per order when there are many records; whatever cannot get
    // a thread is built here.
    std::vector<std::thread> hilos;
    size_t k = 1;
    if (n >= 50000) {
      try {
        for (; k < faltan.size(); ++k) hilos.emplace_back(una, k);
      } catch (const std::system_error&) {
      }
    }
    una(0);
    for (size_t j = hilos.size() + 1; j < faltan.size(); ++j) una(j);
    for (auto& h : hilos) h.join();
    for (auto& f : fallas)
      if (f) std::rethrow_exception(f);
  }
  const Indice& listo(int i) const {
    if (indices[i].pendiente) construir();
    return indices[i];
  }

  std::string clave_de(const Indice& x, uint32_t r) const {
    std::string k(x.expresion.ancho(), ' ');
    x.expresion.clave(registro(r), k.data());
    return k;
  }
  // Position of recno r with key k in the order (by key, then recno).
  size_t posicion(const Indice& x, const std::string& k, uint32_t r) const {
    std::string otra(k.size(), ' ');
    auto it = std::lower_bound(x.orden.begin(), x.orden.end(), r, [&](uint32_t a, uint32_t) {
      x.expresion.clave(registro(a), otra.data());
      int c = std::memcmp(otra.data(), k.data(), k.size());
      return c != 0 ? c < 0 : a < r;
    });
    return static_cast<size_t>(it - x.orden.begin());
  }
  void insertar_en_indices(uint32_t r) {
    for (auto& x : indices) {
      if (x.pendiente) continue;
      std::string k = clave_de(x, r);
      x.orden.insert(x.orden.begin() + static_cast<std::ptrdiff_t>(posicion(x, k, r)), r);
    }
  }

  void remapear() {
    mapa.reset();
    mapa = std::make_unique<plataforma::Mapa>(archivo);
    if (mapa->tamanio() < fin_datos()) throw TablaDaniada("La tabla " + nombre_de(archivo) + " fue truncada.");
  }
  plataforma::Escritura& escritura() {
    if (!esc) esc = std::make_unique<plataforma::Escritura>(archivo, false);
    return *esc;
  }

  // Writes the table anew through a temporary file: header for `registros`
  // records, the records `cuerpo` writes, the end mark; flush, rename, remap.
  void reescribir(uint32_t registros, const std::function<void(plataforma::Escritura&)>& cuerpo) {
    fs::path tmp = temporal_de(archivo);
    try {
      const std::string cab = dbf::cabecera(e.campos, registros);
      {
        plataforma::Escritura w(tmp, true);
        w.escribir(cab);
        cuerpo(w);
        w.escribir(std::string_view(&dbf::kFinArchivo, 1));
        w.sincronizar();
        w.cerrar();
      }
      esc.reset();
      plataforma::reemplazar(tmp, archivo);
      largo_cabecera = static_cast<uint32_t>(cab.size());
    } catch (const std::system_error& x) {
      std::error_code ec;
      fs::remove(tmp, ec);
      fallo_disco(x, "escribir la tabla " + nombre_de(archivo));
    }
    n = registros;
    try {
      remapear();
    } catch (const std::system_error& x) {
      fallo_disco(x, "leer la tabla " + nombre_de(archivo));
    }
  }

  // Records appended past the end reach the table: the end mark after them,
  // anything beyond cut away, a flush, then the header count and a flush.
  void sellar(uint32_t nuevos, uint64_t fin) {
    auto& w = escritura();
    w.escribir_en(fin, std::string_view(&dbf::kFinArchivo, 1));
    if (w.tamanio() > fin + 1) w.truncar(fin + 1);
    w.sincronizar();
    w.escribir_en(1, dbf::fecha_y_cantidad(n + nuevos));
    w.sincronizar();
  }

  void formatear(const std::vector<std::string>& valores, char* d) const {
    std::memset(d, ' ', largo_registro);
    const size_t k = std::min(valores.size(), e.campos.size());
    for (size_t i = 0; i < k; ++i) {
      const Campo& c = e.campos[i];
      char* f = d + despl[i];
      std::string_view v = valores[i];
      if (c.tipo == Tipo::Numerico) {
        v = texto::recortar(v);
        if (v.size() > static_cast<size_t>(c.ancho))
          std::memset(f, '*', static_cast<size_t>(c.ancho));  // does not fit
        else
          std::memcpy(f + c.ancho - v.size(), v.data(), v.size());
      } else {
        std::memcpy(f, v.data(), std::min(v.size(), static_cast<size_t>(c.ancho)));
      }
    }
  }

  // New recno of each record that a purge keeps, 0 for those it removes: the
  // deleted ones and those of `ademas` (ascending). `k` gets how many are kept.
  std::vector<uint32_t> conservados(const std::vector<uint32_t>& ademas, uint32_t& k) const {
    std::vector<uint32_t> nuevo(n + 1, 0);
    k = 0;
    auto sig = ademas.begin();
    for (uint32_t r = 1; r <= n; ++r) {
      const bool quitado = sig != ademas.end() && *sig == r;
      if (quitado) ++sig;
      if (!quitado && registro(r)[0] != '*') nuevo[r] = ++k;
    }
    return nuevo;
  }
  // Writes the records a purge keeps: runs of them in one write each, at most kBloque long.
  void escribir_conservados(plataforma::Escritura& w, const std::vector<uint32_t>& nuevo) const {
    const char* b = base();
    const size_t lr = largo_registro;
    uint32_t r = 1;
    while (r < nuevo.size()) {
      if (!nuevo[r]) {
        ++r;
        continue;
      }
      uint32_t desde = r;
      while (r < nuevo.size() && nuevo[r] && (r - desde) * lr < kBloque) ++r;
      w.escribir(std::string_view(b + (desde - 1) * lr, (r - desde) * lr));
    }
  }
  // Orders after a purge that kept `k` records: kept records keep their relative order.
  void tras_depurar(const std::vector<uint32_t>& nuevo, uint32_t k) {
    borrados = 0;
    for (auto& x : indices) {
      if (x.pendiente) continue;
      std::vector<uint32_t> o;
      o.reserve(k);
      for (uint32_t r : x.orden)
        if (r < nuevo.size() && nuevo[r]) o.push_back(nuevo[r]);
      x.orden.swap(o);
    }
  }
  // Records desde..hasta-1 are new: each goes into the orders built, or, for
  // many, the orders are sorted again when next used.
  void agregados_a_indices(uint32_t desde, uint32_t hasta) {
    if (hasta - desde > 256) {
      for (auto& x : indices) x.pendiente = true;
      return;
    }
    for (uint32_t r = desde; r < hasta; ++r) insertar_en_indices(r);
  }
  // Marks the records `marcar` deleted and appends `altas` (whole records) to
  // the table file, in one durable step.
  void cambiar_en_el_lugar(const std::vector<uint32_t>& marcar, const std::string& altas) {
    const char* b = base();
    const size_t lr = largo_registro;
    const size_t total = static_cast<size_t>(n) * lr;
    const uint32_t m = static_cast<uint32_t>(altas.size() / lr);
    reescribir(n + m, [&](plataforma::Escritura& w) {
      size_t hecho = 0;
      for (uint32_t r : marcar) {
        const size_t p = static_cast<size_t>(r - 1) * lr;
        w.escribir(std::string_view(b + hecho, p - hecho));
        w.escribir("*");
        hecho = p + 1;
      }
      w.escribir(std::string_view(b + hecho, total - hecho));
      w.escribir(altas);
    });
  }

  // Replaces one record's bytes (deletion mark included).
  void cambiar_registro(uint32_t r, const std::string& nuevo) {
    const bool mark_antes = registro(r)[0] == '*';
    const bool mark_despues = nuevo[0] == '*';
    std::vector<Indice*> afectados;
    for (auto& x : indices) {
      if (x.pendiente) continue;
      std::string k_antes = clave_de(x, r);
      std::string k_despues(x.expresion.ancho(), ' ');
      x.expresion.clave(nuevo.data(), k_despues.data());
      if (k_antes != k_despues) {
        x.orden.erase(x.orden.begin() + static_cast<std::ptrdiff_t>(posicion(x, k_antes, r)));
        afectados.push_back(&x);
      }
    }
    if (persistente()) {
      const char* b = base();
      const size_t antes = static_cast<size_t>(r - 1) * largo_registro;
      const size_t total = static_cast<size_t>(n) * largo_registro;
      try {
        reescribir(n, [&](plataforma::Escritura& w) {
          w.escribir(std::string_view(b, antes));
          w.escribir(nuevo);
          w.escribir(std::string_view(b + antes + largo_registro, total - antes - largo_registro));
        });
      } catch (...) {
        for (auto* x : afectados) x->pendiente = true;  // rebuilt from the unchanged file
        throw;
      }
    } else {
      std::memcpy(memoria.data() + static_cast<size_t>(r - 1) * largo_registro, nuevo.data(), largo_registro);
    }
    for (auto* x : afectados) {
      std::string k = clave_de(*x, r);
      x->orden.insert(x->orden.begin() + static_cast<std::ptrdiff_t>(posicion(*x, k, r)), r);
    }
    if (mark_antes != mark_despues) borrados += mark_despues ? 1 : -1;
  }
};

// ---------------------------------------------------------------------------

Tabla::Tabla() : d_(std::make_unique<Impl>()) {}
Tabla::~Tabla() = default;

static std::unique_ptr<plataforma::Cerrojo> tomar_cerrojo(const fs::path& archivo) {
  std::unique_ptr<plataforma::Cerrojo> c;
  try {
    c = plataforma::Cerrojo::tomar(con_extension(archivo, ".lck"));
  } catch (const std::system_error& x) {
    fallo_disco(x, "abrir la tabla " + nombre_de(archivo));
  }
  if (!c) throw TablaEnUso(texto::latin1("La tabla ") + nombre_de(archivo) + texto::latin1(" está en uso."));
  return c;
}

std::unique_ptr<Tabla> Tabla::crear(const fs::path& archivo, const Estructura& e) {
  dbf::validar_campos(e.campos);
  std::unique_ptr<Tabla> t(new Tabla());
  Impl& d = *t->d_;
  d.e = e;
  d.archivo = archivo;
  d.crear_indices(e.etiquetas, false);
  d.largo_registro = static_cast<uint32_t>(e.ancho_registro());
  d.fijar_campos();
  d.cerrojo = tomar_cerrojo(archivo);
  std::string cab = dbf::cabecera(e.campos, 0);
  d.largo_cabecera = static_cast<uint32_t>(cab.size());
  try {
    // The tag file first: a table file never lacks the tags it was made with.
    fs::path etiquetas = con_extension(archivo, ".tags");
    if (e.etiquetas.empty()) {
      std::error_code ec;
      fs::remove(etiquetas, ec);
    } else {
      plataforma::escribir_archivo(etiquetas, texto_etiquetas(e.etiquetas));
    }
    cab.push_back(dbf::kFinArchivo);
    plataforma::escribir_archivo(archivo, cab);
    d.remapear();
  } catch (const std::system_error& x) {
    fallo_disco(x, "crear la tabla " + nombre_de(archivo));
  }
  for (auto& i : d.indices) i.pendiente = false;
  return t;
}

std::unique_ptr<Tabla> Tabla::abrir(const fs::path& archivo) {
  std::error_code ec;
  if (!fs::is_regular_file(archivo, ec))
    throw ErrorTabla("No se encuentra la tabla " + texto::latin1(archivo.string()) + ".");
  std::unique_ptr<Tabla> t(new Tabla());
  Impl& d = *t->d_;
  d.archivo = archivo;
  d.cerrojo = tomar_cerrojo(archivo);
  try {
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
  const char* b = d.base();
  for (uint32_t r = 0; r < d.n; ++r)
    if (b[static_cast<size_t>(r) * d.largo_registro] == '*') ++d.borrados;
  d.crear_indices(leer_etiquetas(con_extension(archivo, ".tags")), true);
  d.construir();
  return t;
}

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

std::string_view Tabla::valor(uint32_t recno, int campo) const {
  d_->comprobar(recno);
  if (campo < 0 || campo >= num_campos()) throw ErrorTabla("Campo inexistente: " + std::to_string(campo) + ".");
  return {d_->registro(recno) + d_->despl[campo], static_cast<size_t>(d_->e.campos[campo].ancho)};
}

long long Tabla::numero(uint32_t recno, int campo) const { return texto::valor_numerico(valor(recno, campo)); }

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
  d.exigir_abierta();
  if (d.con_lote) throw ErrorTabla("La tabla tiene un lote de altas en curso.");
  std::string reg(d.largo_registro, ' ');
  d.formatear(valores, reg.data());
  if (d.persistente()) {
    const uint64_t fin = d.fin_datos();
    try {
      d.escritura().escribir_en(fin, reg);
      d.sellar(1, fin + d.largo_registro);
      ++d.n;
      d.remapear();
    } catch (const std::system_error& x) {
      fallo_disco(x, "agregar a la tabla " + nombre_de(d.archivo));
    }
  } else {
    d.memoria += reg;
    ++d.n;
  }
  d.insertar_en_indices(d.n);
  return d.n;
}

// ---- Lote

struct Tabla::Lote::Estado {
  std::string bufer;
  uint64_t inicio = 0;    // file offset where the batch begins
  uint64_t escrito = 0;   // bytes already written to the file
  size_t largo_memoria = 0;  // size of a work table's buffer before the batch
  uint32_t cantidad = 0;
  bool abierto = true;
  std::vector<std::pair<uint32_t, uint32_t>> reservas;  // batch positions [desde, hasta) of reserved room
};

Tabla::Lote::Lote(Tabla& t) : t_(t), e_(std::make_unique<Estado>()) {
  Impl& d = *t_.d_;
  d.exigir_abierta();
  if (d.con_lote) throw ErrorTabla("La tabla ya tiene un lote de altas en curso.");
  d.con_lote = true;
  e_->inicio = d.fin_datos();
  e_->largo_memoria = d.memoria.size();
  if (d.persistente()) e_->bufer.reserve(kBloque + d.largo_registro);
}

Tabla::Lote::~Lote() {
  try {
    descartar();
  } catch (...) {
    // The header still counts the records before the batch: the table is as it was.
  }
}

void Tabla::Lote::agregar(const std::vector<std::string>& valores) {
  Impl& d = *t_.d_;
  if (!e_->abierto) throw ErrorTabla("Lote de altas ya cerrado.");
  std::string& destino = d.persistente() ? e_->bufer : d.memoria;
  size_t p = destino.size();
  destino.resize(p + d.largo_registro);
  d.formatear(valores, destino.data() + p);
  ++e_->cantidad;
  if (d.persistente() && e_->bufer.size() >= kBloque) volcar();
}

void Tabla::Lote::agregar_crudo(std::string_view registro) {
  Impl& d = *t_.d_;
  if (!e_->abierto) throw ErrorTabla("Lote de altas ya cerrado.");
  if (registro.size() + 1 != d.largo_registro) throw ErrorTabla("Registro de largo distinto al de la tabla.");
  std::string& destino = d.persistente() ? e_->bufer : d.memoria;
  destino.push_back(' ');
  destino.append(registro);
  ++e_->cantidad;
  if (d.persistente() && e_->bufer.size() >= kBloque) volcar();
}

// Writes the buffered records past the end and lets the disk start on them.
void Tabla::Lote::volcar() {
  Impl& d = *t_.d_;
  d.exigir_abierta();
  const size_t largo = e_->bufer.size();
  try {
    d.escribir_aparte(e_->inicio + e_->escrito, e_->bufer);
  } catch (const std::system_error& x) {
    fallo_disco(x, "agregar a la tabla " + nombre_de(d.archivo));
  }
  e_->escrito += largo;
}

uint32_t Tabla::Lote::reservar(uint32_t cantidad) {
  Impl& d = *t_.d_;
  if (!e_->abierto) throw ErrorTabla("Lote de altas ya cerrado.");
  const uint32_t primera = e_->cantidad;
  if (cantidad == 0) return primera;
  if (static_cast<uint64_t>(d.n) + e_->cantidad + cantidad > UINT32_MAX)
    throw ErrorTabla("Demasiados registros para la tabla.");
  const size_t bytes = static_cast<size_t>(cantidad) * d.largo_registro;
  if (d.persistente()) {
    // What is buffered goes first, so that batch positions and file offsets agree.
    if (!e_->bufer.empty()) volcar();
    try {
      d.esperar_escritor();
      d.escritura();
    } catch (const std::system_error& x) {
      fallo_disco(x, "agregar a la tabla " + nombre_de(d.archivo));
    }
    e_->escrito += bytes;
  } else {
    d.memoria.resize(d.memoria.size() + bytes, ' ');
  }
  e_->cantidad += cantidad;
  e_->reservas.emplace_back(primera, primera + cantidad);
  return primera;
}

void Tabla::Lote::escribir_reservados(uint32_t desde, std::string_view registros) {
  Impl& d = *t_.d_;
  if (!e_->abierto) throw ErrorTabla("Lote de altas ya cerrado.");
  const size_t lr = d.largo_registro;
  const uint64_t hasta = desde + static_cast<uint64_t>(registros.size() / lr);
  bool dentro = false;
  for (const auto& [a, b] : e_->reservas) dentro = dentro || (desde >= a && hasta <= b);
  if (registros.size() % lr != 0 || !dentro) throw ErrorTabla("Registros fuera del lugar reservado.");
  for (size_t k = 0; k < registros.size(); k += lr)
    if (registros[k] != ' ') throw ErrorTabla("Registro reservado con marca de borrado.");
  const uint64_t desplazamiento = static_cast<uint64_t>(desde) * lr;
  if (d.persistente()) {
    try {
      // No early write-back here: a batch that is then discarded is cut away
      // before it costs the disk anything.
      d.esc->escribir_en(e_->inicio + desplazamiento, registros);
    } catch (const std::system_error& x) {
      fallo_disco(x, "agregar a la tabla " + nombre_de(d.archivo));
    }
  } else {
    std::memcpy(d.memoria.data() + e_->largo_memoria + desplazamiento, registros.data(), registros.size());
  }
}

uint32_t Tabla::Lote::cantidad() const { return e_->cantidad; }

void Tabla::Lote::confirmar() {
  Impl& d = *t_.d_;
  if (!e_->abierto) throw ErrorTabla("Lote de altas ya cerrado.");
  d.exigir_abierta();
  if (d.persistente()) {
    try {
      d.esperar_escritor();
      auto& w = d.escritura();
      if (!e_->bufer.empty()) w.escribir_en(e_->inicio + e_->escrito, e_->bufer);
      e_->escrito += e_->bufer.size();
      e_->bufer.clear();
      e_->bufer.shrink_to_fit();
      d.enviado.clear();
      d.enviado.shrink_to_fit();
      if (e_->cantidad > 0) d.sellar(e_->cantidad, e_->inicio + e_->escrito);
    } catch (const std::system_error& x) {
      fallo_disco(x, "agregar a la tabla " + nombre_de(d.archivo));
    }
  }
  e_->abierto = false;
  d.con_lote = false;
  if (e_->cantidad == 0) return;
  d.n += e_->cantidad;
  if (d.persistente()) {
    try {
      d.remapear();
    } catch (const std::system_error& x) {
      fallo_disco(x, "leer la tabla " + nombre_de(d.archivo));
    }
  }
  // Orders are rebuilt in one sort when next used rather than record by record.
  for (auto& x : d.indices) x.pendiente = true;
}

void Tabla::Lote::descartar() {
  if (!e_->abierto) return;
  Impl& d = *t_.d_;
  e_->abierto = false;
  d.con_lote = false;
  e_->bufer.clear();
  e_->bufer.shrink_to_fit();
  try {
    d.esperar_escritor();
  } catch (...) {
    // A block that could not be written is discarded with the rest.
  }
  d.enviado.clear();
  d.enviado.shrink_to_fit();
  if (!d.persistente()) {
    d.memoria.resize(std::min(e_->largo_memoria, d.memoria.size()));
    return;
  }
  if (e_->escrito > 0 && d.cerrojo) {  // never touch a table already closed
    // Not needed for a consistent table (the header never counted them); it
    // just gives the disk space back.
    try {
      auto& w = d.escritura();
      w.escribir_en(e_->inicio, std::string_view(&dbf::kFinArchivo, 1));
      w.truncar(e_->inicio + 1);
    } catch (const std::system_error& x) {
      fallo_disco(x, "escribir la tabla " + nombre_de(d.archivo));
    }
  }
}

// ---- Changes

void Tabla::reemplazar(uint32_t recno, const std::vector<std::pair<int, std::string>>& cambios) {
  Impl& d = *d_;
  d.exigir_abierta();
  d.comprobar(recno);
  if (d.con_lote) throw ErrorTabla("La tabla tiene un lote de altas en curso.");
  std::vector<std::string> valores;
  leer(recno, valores);
  for (const auto& [campo, v] : cambios) {
    if (campo < 0 || campo >= num_campos()) throw ErrorTabla("Campo inexistente: " + std::to_string(campo) + ".");
    valores[campo] = v;
  }
  std::string reg(d.largo_registro, ' ');
  d.formatear(valores, reg.data());
  reg[0] = d.registro(recno)[0];
  d.cambiar_registro(recno, reg);
}

void Tabla::marcar_borrado(uint32_t recno, bool b) {
  Impl& d = *d_;
  d.exigir_abierta();
  d.comprobar(recno);
  if (d.con_lote) throw ErrorTabla("La tabla tiene un lote de altas en curso.");
  const char* r = d.registro(recno);
  if ((r[0] == '*') == b) return;
  std::string reg(r, d.largo_registro);
  reg[0] = b ? '*' : ' ';
  d.cambiar_registro(recno, reg);
}

void Tabla::depurar() {
  Impl& d = *d_;
  d.exigir_abierta();
  if (d.con_lote) throw ErrorTabla("La tabla tiene un lote de altas en curso.");
  if (d.borrados == 0) return;
  uint32_t k = 0;
  const std::vector<uint32_t> nuevo = d.conservados({}, k);
  if (d.persistente()) {
    d.reescribir(k, [&](plataforma::Escritura& w) { d.escribir_conservados(w, nuevo); });
  } else {
    std::string m;
    m.reserve(static_cast<size_t>(k) * d.largo_registro);
    for (uint32_t r = 1; r <= d.n; ++r)
      if (nuevo[r]) m.append(d.registro(r), d.largo_registro);
    d.memoria.swap(m);
    d.n = k;
  }
  d.tras_depurar(nuevo, k);
}

std::vector<uint32_t> Tabla::sustituir(const std::vector<uint32_t>& quitar,
                                       const std::vector<std::vector<std::string>>& nuevos, bool purgar) {
  Impl& d = *d_;
  d.exigir_abierta();
  if (d.con_lote) throw ErrorTabla("La tabla tiene un lote de altas en curso.");
  for (uint32_t r : quitar) d.comprobar(r);
  if (static_cast<uint64_t>(d.n) + nuevos.size() > UINT32_MAX) throw ErrorTabla("Demasiados registros para la tabla.");
  const size_t lr = d.largo_registro;
  const uint32_t m = static_cast<uint32_t>(nuevos.size());
  // Everything that can fail is done before the table changes.
  std::string altas(static_cast<size_t>(m) * lr, ' ');
  for (size_t i = 0; i < nuevos.size(); ++i) d.formatear(nuevos[i], altas.data() + i * lr);
  std::vector<uint32_t> marcar;  // records of `quitar` not yet deleted, ascending, once each
  for (uint32_t r : quitar)
    if (d.registro(r)[0] != '*') marcar.push_back(r);
  std::sort(marcar.begin(), marcar.end());
  marcar.erase(std::unique(marcar.begin(), marcar.end()), marcar.end());

  uint32_t primera = 0;  // recno of the first new record
  if (purgar) {
    uint32_t k = 0;
    const std::vector<uint32_t> nuevo = d.conservados(marcar, k);
    if (d.persistente()) {
      d.reescribir(k + m, [&](plataforma::Escritura& w) {
        d.escribir_conservados(w, nuevo);
        w.escribir(altas);
      });
    } else {
      std::string mem;
      mem.reserve(static_cast<size_t>(k + m) * lr);
      for (uint32_t r = 1; r <= d.n; ++r)
        if (nuevo[r]) mem.append(d.registro(r), lr);
      mem += altas;
      d.memoria.swap(mem);
      d.n = k + m;
    }
    d.tras_depurar(nuevo, k);
    primera = k + 1;
  } else {
    primera = d.n + 1;
    if (d.persistente()) {
      d.cambiar_en_el_lugar(marcar, altas);
    } else {
      d.memoria += altas;
      for (uint32_t r : marcar) d.memoria[static_cast<size_t>(r - 1) * lr] = '*';
      d.n += m;
    }
    d.borrados += static_cast<uint32_t>(marcar.size());
  }
  d.agregados_a_indices(primera, primera + m);
  std::vector<uint32_t> recnos(m);
  for (uint32_t i = 0; i < m; ++i) recnos[i] = primera + i;
  return recnos;
}

void Tabla::vaciar() {
  Impl& d = *d_;
  d.exigir_abierta();
  if (d.con_lote) throw ErrorTabla("La tabla tiene un lote de altas en curso.");
  if (d.persistente())
    d.reescribir(0, [](plataforma::Escritura&) {});
  else
    d.memoria.clear();
  d.sin_registros();
}

// ---- Orders

bool Tabla::tiene_etiqueta(std::string_view nombre) const { return d_->indice(nombre) >= 0; }

void Tabla::fijar_orden(std::string_view etiqueta) {
  if (etiqueta.empty()) {
    d_->actual = -1;
    d_->nombre_orden.clear();
    return;
  }
  int i = d_->indice(etiqueta);
  if (i < 0) {
    std::string t = d_->persistente() ? nombre_de(d_->archivo) : std::string("de trabajo");
    throw ErrorTabla("La tabla " + t + " no tiene la etiqueta " + std::string(etiqueta) + ".");
  }
  d_->actual = i;
  d_->nombre_orden = d_->indices[i].etiqueta.nombre;
}

const std::string& Tabla::orden() const { return d_->nombre_orden; }

std::vector<uint32_t> Tabla::recorrido(const Filtro& filtro) const {
  const Impl& d = *d_;
  std::vector<uint32_t> r;
  r.reserve(d.n - d.borrados);
  auto tomar = [&](uint32_t rec) {
    if (d.registro(rec)[0] == '*') return;
    if (filtro && !filtro(*this, rec)) return;
    r.push_back(rec);
  };
  if (d.borrados == 0 && !filtro) {
    // No deletion mark to read: the order as it is.
    if (d.actual < 0) {
      r.resize(d.n);
      for (uint32_t rec = 1; rec <= d.n; ++rec) r[rec - 1] = rec;
    } else {
      const std::vector<uint32_t>& o = d.listo(d.actual).orden;
      r.assign(o.begin(), o.end());
    }
    return r;
  }
  if (d.actual < 0) {
    for (uint32_t rec = 1; rec <= d.n; ++rec) tomar(rec);
  } else {
    for (uint32_t rec : d.listo(d.actual).orden) tomar(rec);
  }
  return r;
}

std::string Tabla::clave(std::string_view etiqueta, uint32_t recno) const {
  int i = d_->indice(etiqueta);
  if (i < 0) throw ErrorTabla("Etiqueta desconocida: " + std::string(etiqueta) + ".");
  d_->comprobar(recno);
  return d_->clave_de(d_->indices[i], recno);
}

uint32_t Tabla::buscar(std::string_view etiqueta, std::string_view clave) const {
  const Impl& d = *d_;
  int i = d.indice(etiqueta);
  if (i < 0) throw ErrorTabla("Etiqueta desconocida: " + std::string(etiqueta) + ".");
  const Indice& x = d.listo(i);
  const size_t kw = x.expresion.ancho();
  if (clave.size() > kw) {
    if (!texto::en_blanco(clave.substr(kw))) return 0;
    clave = clave.substr(0, kw);
  }
  std::string k(kw, ' ');
  std::memcpy(k.data(), clave.data(), clave.size());
  std::string otra(kw, ' ');
  auto it = std::lower_bound(x.orden.begin(), x.orden.end(), 0u, [&](uint32_t a, uint32_t) {
    x.expresion.clave(d.registro(a), otra.data());
    return std::memcmp(otra.data(), k.data(), kw) < 0;
  });
  for (; it != x.orden.end(); ++it) {
    x.expresion.clave(d.registro(*it), otra.data());
    if (otra != k) return 0;
    if (d.registro(*it)[0] != '*') return *it;
  }
  return 0;
}

// ---- Text files

void Tabla::copiar_a_texto(const fs::path& destino, const Filtro& filtro) const {
  const Impl& d = *d_;
  std::vector<uint32_t> recs = recorrido(filtro);
  fs::path tmp = temporal_de(destino);
  try {
    plataforma::Escritura w(tmp, true);
    std::string bufer;
    bufer.reserve(kBloque + d.largo_registro + 2);
    for (uint32_t r : recs) {
      bufer.append(d.registro(r) + 1, d.largo_registro - 1);
      bufer.append("\r\n");
      if (bufer.size() >= kBloque) {
        w.escribir(bufer);
        bufer.clear();
      }
    }
    w.escribir(bufer);
    w.sincronizar();
    w.cerrar();
    plataforma::reemplazar(tmp, destino);
  } catch (const std::system_error& x) {
    std::error_code ec;
    fs::remove(tmp, ec);
    fallo_disco(x, "escribir el archivo " + texto::latin1(destino.filename().string()));
  }
}

uint32_t Tabla::agregar_desde_texto(const fs::path& origen,
                                    const std::function<bool(std::string_view linea)>& admitir) {
  const Impl& d = *d_;
  std::ifstream in(origen, std::ios::binary);
  if (!in) throw ErrorTabla("No se puede leer el archivo " + texto::latin1(origen.string()) + ".");
  const size_t ancho = d.largo_registro - 1;
  Lote lote(*this);
  if (!d.persistente()) {
    // Lines of full width take about as many bytes as their records: room
    // for them at once, rather than a buffer grown (and copied) by doubling.
    std::error_code ec;
    const auto largo = fs::file_size(origen, ec);
    if (!ec) d_->memoria.reserve(d.memoria.size() + static_cast<size_t>(largo) + d.largo_registro);
  }
  std::string linea;  // the record columns of the current line, plus one byte to spot a final CR
  linea.reserve(ancho + 1);
  bool hay_linea = false;
  auto cerrar_linea = [&]() {
    if (linea.size() == ancho + 1 || (linea.size() <= ancho && !linea.empty())) {
      if (linea.back() == '\r') linea.pop_back();
    }
    if (linea.size() > ancho) linea.resize(ancho);
    if (!admitir || admitir(linea)) {
      linea.resize(ancho, ' ');
      lote.agregar_crudo(linea);
    }
    linea.clear();
    hay_linea = false;
  };
  std::vector<char> bufer(kBloque);
  while (in) {
    in.read(bufer.data(), static_cast<std::streamsize>(bufer.size()));
    const size_t leidos = static_cast<size_t>(in.gcount());
    if (leidos == 0) break;
    const char* p = bufer.data();
    const char* fin = p + leidos;
    while (p < fin) {
      const char* nl = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(fin - p)));
      const size_t largo = nl ? static_cast<size_t>(nl - p) : 0;
      if (nl && !hay_linea && (largo > ancho || (largo == ancho && ancho > 0 && p[ancho - 1] != '\r'))) {
        // A whole line in the buffer that fills the record columns (the
        // common case): what cerrar_linea() would make of it, without the
        // copy through `linea`. A CR just past the record columns is the
        // line end; anything else there is cut away.
        const std::string_view registro(p, ancho);
        if (!admitir || admitir(registro)) lote.agregar_crudo(registro);
        p = nl + 1;
        continue;
      }
      const char* tramo_fin = nl ? nl : fin;
      size_t cabe = ancho + 1 - linea.size();
      linea.append(p, std::min(cabe, static_cast<size_t>(tramo_fin - p)));
      hay_linea = true;
      if (!nl) break;
      cerrar_linea();
      p = nl + 1;
    }
  }
  if (in.bad()) throw ErrorTabla("No se puede leer el archivo " + texto::latin1(origen.string()) + ".");
  if (hay_linea && !linea.empty()) cerrar_linea();
  uint32_t n = lote.cantidad();
  lote.confirmar();
  return n;
}

void Tabla::cerrar() {
  Impl& d = *d_;
  if (d.escritor.joinable()) d.escritor.join();
  d.falla_escritor = nullptr;
  d.esc.reset();
  d.mapa.reset();
  d.cerrojo.reset();
  d.memoria.clear();
  d.memoria.shrink_to_fit();
  d.sin_registros();
}

}  // namespace quelvara::tabla
