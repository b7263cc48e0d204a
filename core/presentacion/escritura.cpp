#include "core/presentacion/escritura.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <exception>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <system_error>
#include <string_view>
#include <vector>

#include "core/comun/texto.h"
#include "platform/paralelo.h"
#include "platform/plataforma.h"
#include "platform/rutas.h"
#include "platform/volcado.h"

namespace quelvara::presentacion {

namespace {

// Where each field of a presentation record comes from.
struct Origen {
  int destino;  // offset in the record without its deletion mark
  int ancho;
  int campo = -1;                      // field of the form table, or -1
  const std::string* sello = nullptr;  // or a stamp
};

// The layout of a presentation record from a stored one: the stamps laid out
// once in a mould, the form's fields copied over it record by record.
class Molde {
 public:
  Molde(const tabla::Estructura& form, const tabla::Estructura& pres, const Sello& s) {
    const struct {
      std::string_view nombre;
      const std::string* valor;
    } sellos[] = {{"CODENT", &s.codent}, {"REDDES", &s.reddes}, {"REDHAS", &s.redhas}, {"VERSION", &s.version}};
    int despl = 0;
    for (const tabla::Campo& c : pres.campos) {
      Origen o{despl, c.ancho};
      for (const auto& x : sellos)
        if (texto::iguales(texto::mayusculas(c.nombre), x.nombre)) o.sello = x.valor;
      if (!o.sello) o.campo = form.posicion(c.nombre);
      if (o.campo >= 0) campos_.push_back(o);
      despl += c.ancho;
      if (o.sello) sellos_.push_back(o);
    }
    molde_.assign(static_cast<size_t>(despl), ' ');
    for (const Origen& o : sellos_) copiar(molde_.data() + o.destino, o.ancho, *o.sello);
    // The copies as runs of bytes of the stored record (field 0 at 0): fields
    // next to each other in both records go in one copy.
    for (const Origen& o : campos_) {
      const size_t ancho_origen = static_cast<size_t>(form.campos[static_cast<size_t>(o.campo)].ancho);
      const size_t largo = std::min(ancho_origen, static_cast<size_t>(o.ancho));
      const size_t desde = static_cast<size_t>(form.desplazamiento(o.campo) - 1);
      if (largo == 0) continue;
      if (!tramos_.empty() && tramos_.back().desde + tramos_.back().largo == desde &&
          tramos_.back().destino + tramos_.back().largo == static_cast<size_t>(o.destino))
        tramos_.back().largo += largo;
      else tramos_.push_back({desde, static_cast<size_t>(o.destino), largo});
    }
  }

  size_t ancho() const { return molde_.size(); }

  // Lays out record n of the form table at `destino` (ancho() bytes).
  void formar(const tabla::Tabla& form, uint32_t n, char* destino) const { formar(form.valor(n, 0).data(), destino); }
  // The same from a stored record's bytes, field 0 at `registro`.
  void formar(const char* registro, char* destino) const {
    std::memcpy(destino, molde_.data(), molde_.size());
    for (const Tramo& t : tramos_) std::memcpy(destino + t.destino, registro + t.desde, t.largo);
  }
  // A line of the presentation file: the record laid out, then CR LF
  // (largo_linea() bytes).
  size_t largo_linea() const { return molde_.size() + 2; }
  void formar_linea(const char* registro, char* destino) const {
    formar(registro, destino);
    destino[molde_.size()] = '\r';
    destino[molde_.size() + 1] = '\n';
  }

 private:
  static void copiar(char* destino, int ancho, std::string_view valor) {
    std::memcpy(destino, valor.data(), std::min(valor.size(), static_cast<size_t>(ancho)));
  }

  struct Tramo {
    size_t desde, destino, largo;
  };
  std::vector<Origen> campos_, sellos_;
  std::vector<Tramo> tramos_;
  std::string molde_;
};

constexpr size_t kBloque = size_t{1} << 20;
constexpr uint64_t kBytesAdelantados = uint64_t{8} << 20;  // written bytes handed to the disk at a time
// Written bytes between two flushes of a file aside, while the rest of it is
// formed: the final flushes then have little left (see VolcadoAparte).
constexpr uint64_t kCadaVolcado = uint64_t{16} << 20;
constexpr uint32_t kParaHilos = 32768;  // records from which a file is formed on several threads
// Bytes of lines formed ahead that may wait for the file at once: a write
// that waits behind a flush or a block allocation does not hold up the
// import. They are all resident beside the tables at the import's peak, so
// no more than the writer needs to keep up.
constexpr uint64_t kEnEspera = uint64_t{16} << 20;

}  // namespace

uint32_t llenar_presentacion(const tabla::Tabla& formulario, const Sello& sello, tabla::Tabla& presentacion) {
  const Molde molde(formulario.estructura(), presentacion.estructura(), sello);
  tabla::Tabla::Lote lote(presentacion);
  std::string reg(molde.ancho(), ' ');
  for (uint32_t n = 1; n <= formulario.total(); ++n) {
    if (formulario.borrado(n)) continue;
    molde.formar(formulario, n, reg.data());
    lote.agregar_crudo(reg);
  }
  const uint32_t cuantos = lote.cantidad();
  lote.confirmar();
  return cuantos;
}

std::string formar_lineas(const tabla::Tabla& formulario, const datos::Formulario& f, const Sello& sello) {
  const Molde molde(formulario.estructura(), f.esquema_present(), sello);
  const size_t largo = molde.largo_linea();
  std::string r(static_cast<size_t>(formulario.cantidad()) * largo, ' ');
  size_t p = 0;
  for (uint32_t n = 1; n <= formulario.total(); ++n) {
    if (formulario.borrado(n)) continue;
    molde.formar_linea(formulario.valor(n, 0).data(), r.data() + p);
    p += largo;
  }
  r.resize(p);
  return r;
}

std::string nombre_archivo(const datos::Formulario& f) { return std::string(f.presentacion) + ".txt"; }

// Lines formed ahead of form i's table (Entrega::anticipar): its file, open
// from the first lines on, and the batch positions written.
struct Entrega::Adelanto {
  Adelanto(const datos::Formulario& f, const Sello& s, const std::filesystem::path& temporal)
      : molde(f.esquema(), f.esquema_present(), s),
        largo_registro(static_cast<size_t>(f.esquema().ancho_registro())),
        largo_linea(molde.largo_linea()),
        w(temporal, true) {}
  const Molde molde;
  const size_t largo_registro, largo_linea;
  plataforma::Escritura w;
  plataforma::VolcadoAparte volcado{kCadaVolcado};  // before w goes
  // The lines go to the file on a thread of their own, so that the import's
  // threads that form them never wait for the file system (before the flush
  // aside goes).
  plataforma::EscrituraAparte aparte{w, volcado, kEnEspera};
  std::mutex m;
  std::vector<std::pair<uint64_t, uint64_t>> tramos;  // batch positions [desde, hasta) handed over
};

namespace {

// Forms the lines of one form's file and writes them through `w`, handing
// them to the disk as they go and flushing aside through `volcado`. Stops
// early, leaving the file short, once `abandonar` is set.
void escribir_lineas(const tabla::Tabla& formulario, const datos::Formulario& f, const Sello& sello,
                     plataforma::Escritura& w, plataforma::VolcadoAparte& volcado,
                     const std::atomic<bool>& abandonar) {
  const Molde molde(formulario.estructura(), f.esquema_present(), sello);
  const size_t largo = molde.largo_linea();
  // Stretches of the records, each formed and written by a thread of its
  // own at the place its lines take in the file (after the lines of the
  // records before it that are not deleted).
  const uint32_t total = formulario.total();
  const unsigned hilos = total >= kParaHilos ? paralelo::hilos(8) : 1;
  std::vector<uint32_t> desde(hilos + 1);
  for (unsigned h = 0; h <= hilos; ++h) desde[h] = 1 + static_cast<uint32_t>(paralelo::corte(total, h, hilos));
  std::vector<uint64_t> posicion(hilos + 1, 0);
  for (unsigned h = 0; h < hilos; ++h) {
    uint64_t vivos = 0;
    if (formulario.cantidad() == total) vivos = desde[h + 1] - desde[h];
    else
      for (uint32_t n = desde[h]; n < desde[h + 1]; ++n) vivos += !formulario.borrado(n);
    posicion[h + 1] = posicion[h] + vivos * largo;
  }
  paralelo::en_hilos(hilos, [&](unsigned h) {
    std::string bufer;
    bufer.reserve(kBloque + largo);
    uint64_t escrito = posicion[h], adelantado = posicion[h];
    auto volcar = [&]() {
      w.escribir_en(escrito, bufer);
      volcado.escrito(w, bufer.size());
      escrito += bufer.size();
      bufer.clear();
      // The disk starts on what is written while the rest is formed.
      if (escrito - adelantado >= kBytesAdelantados) {
        w.adelantar(adelantado, escrito - adelantado);
        adelantado = escrito;
      }
    };
    for (uint32_t n = desde[h]; n < desde[h + 1]; ++n) {
      if (formulario.borrado(n)) continue;
      const size_t p = bufer.size();
      bufer.resize(p + largo);
      molde.formar_linea(formulario.valor(n, 0).data(), bufer.data() + p);
      if (bufer.size() >= kBloque) {
        if (abandonar.load(std::memory_order_relaxed)) return;
        volcar();
      }
    }
    if (!bufer.empty()) volcar();
    if (escrito > adelantado) w.adelantar(adelantado, escrito - adelantado);
  });
}

// The three files under their temporary names, flushed to the disk, each
// formed as soon as its table is handed over: all the lines are written
// first and the flushes waited for at the end, so that the disk works on one
// file while the next is formed. False when abandoned.
bool escribir_temporales(Entrega& entrega, const Sello& sello,
                         const std::array<std::filesystem::path, 3>& temporales) {
  const datos::Formulario* const* forms = datos::formularios();
  std::array<std::unique_ptr<plataforma::Escritura>, 3> w;
  std::array<std::unique_ptr<plataforma::VolcadoAparte>, 3> v;  // go before the files
  std::array<plataforma::Escritura*, 3> archivo{};
  std::array<plataforma::VolcadoAparte*, 3> volcado{};
  for (size_t i = 0; i < 3; ++i) {
    const tabla::Tabla* t = entrega.esperar(i);
    if (!t) return false;
    // Lines formed ahead stay when they are the table's; otherwise the file
    // is formed anew over them.
    if (Entrega::Adelanto* a = entrega.adelanto(i)) {
      archivo[i] = &a->w;
      volcado[i] = &a->volcado;
      if (Entrega::completo(*a, *t)) continue;
      a->volcado.parar();
      a->w.truncar(0);
    } else {
      w[i] = std::make_unique<plataforma::Escritura>(temporales[i], true);
      v[i] = std::make_unique<plataforma::VolcadoAparte>(kCadaVolcado);
      archivo[i] = w[i].get();
      volcado[i] = v[i].get();
    }
    escribir_lineas(*t, *forms[i], sello, *archivo[i], *volcado[i], entrega.abandonada());
  }
  for (size_t i = 0; i < 3; ++i) {
    if (entrega.abandonada().load()) return false;
    volcado[i]->parar();
    archivo[i]->sincronizar();
    archivo[i]->cerrar();
  }
  return true;
}

}  // namespace

Entrega::Entrega(const Sello& sello, const std::array<std::filesystem::path, 3>& temporales)
    : sello_(sello), temporales_(temporales) {}

Entrega::~Entrega() = default;

void Entrega::cerrar_adelantos() noexcept {
  for (auto& a : adelantos_) {
    if (!a) continue;
    a->aparte.descartar();
    try {
      a->volcado.parar();
    } catch (...) {
      // The file goes anyway.
    }
    try {
      a->w.cerrar();
    } catch (...) {
    }
  }
}

carga::AlGuardar Entrega::anticipar(size_t i) {
  std::lock_guard<std::mutex> l(m_);
  if (i >= 3 || tablas_.size() > i) throw std::logic_error("las líneas de esa tabla ya no se pueden adelantar");
  if (!adelantos_[i]) adelantos_[i] = std::make_unique<Adelanto>(*datos::formularios()[i], sello_, temporales_[i]);
  Adelanto* a = adelantos_[i].get();
  return [a, i, this](uint32_t desde, std::string_view registros) {
    {
      std::lock_guard<std::mutex> e(m_);
      if (tablas_.size() > i) throw std::logic_error("líneas adelantadas de una tabla ya entregada");
    }
    if (abandonada_.load(std::memory_order_relaxed) || registros.size() % a->largo_registro != 0) return;
    const uint64_t cuantos = registros.size() / a->largo_registro;
    std::string lineas = a->aparte.bufer(cuantos * a->largo_linea);
    try {
      for (uint64_t k = 0; k < cuantos; ++k)
        a->molde.formar_linea(registros.data() + k * a->largo_registro + 1, lineas.data() + k * a->largo_linea);
    } catch (...) {
      a->aparte.devolver(std::move(lineas));
      throw;
    }
    a->aparte.entregar(uint64_t{desde} * a->largo_linea, std::move(lineas));
    std::lock_guard<std::mutex> g(a->m);
    a->tramos.emplace_back(desde, desde + cuantos);
  };
}

Entrega::Adelanto* Entrega::adelanto(size_t i) {
  std::lock_guard<std::mutex> l(m_);
  return adelantos_[i].get();
}

bool Entrega::completo(Adelanto& a, const tabla::Tabla& formulario) {
  // A failed write is not the import's failure: the writer forms the file
  // again from the table, meets it itself and reports it as the writing's.
  const bool escritas = a.aparte.esperar();
  std::lock_guard<std::mutex> g(a.m);
  if (!escritas || formulario.cantidad() != formulario.total() ||
      static_cast<size_t>(formulario.estructura().ancho_registro()) != a.largo_registro)
    return false;
  // Every record from the first to the last, each once.
  std::sort(a.tramos.begin(), a.tramos.end());
  uint64_t hasta = 0;
  for (const auto& [d, h] : a.tramos) {
    if (d != hasta) return false;
    hasta = h;
  }
  return hasta == formulario.total();
}

void Entrega::entregar(const tabla::Tabla& formulario) {
  std::lock_guard<std::mutex> l(m_);
  if (tablas_.size() >= 3) throw std::logic_error("se entregaron más de tres tablas");
  tablas_.push_back(&formulario);
  cv_.notify_all();
}

bool Entrega::completa() const {
  std::lock_guard<std::mutex> l(m_);
  return tablas_.size() == 3;
}

const tabla::Tabla* Entrega::esperar(size_t i) {
  std::unique_lock<std::mutex> l(m_);
  cv_.wait(l, [&] { return tablas_.size() > i || abandonada_.load(); });
  return abandonada_.load() ? nullptr : tablas_[i];
}

void Entrega::abandonar() {
  std::lock_guard<std::mutex> l(m_);
  abandonada_ = true;
  cv_.notify_all();
}

std::array<std::filesystem::path, 3> escribir_archivos(const std::array<const tabla::Tabla*, 3>& formularios,
                                                       const Sello& sello, const std::filesystem::path& carpeta) {
  for (const tabla::Tabla* t : formularios)
    if (!t) throw std::invalid_argument("falta la tabla de un formulario");
  return *escribir_archivos(sello, carpeta, [&](Entrega& e) {
    for (const tabla::Tabla* t : formularios) e.entregar(*t);
    return true;
  });
}

namespace {

std::array<std::filesystem::path, 3> destinos_en(const std::filesystem::path& carpeta) {
  std::array<std::filesystem::path, 3> d;
  for (size_t i = 0; i < 3; ++i) d[i] = carpeta / nombre_archivo(*datos::formularios()[i]);
  return d;
}

// Where an old file waits while the new one takes its place.
std::filesystem::path aparte(const std::filesystem::path& destino) {
  std::filesystem::path a = destino;
  a += ".ant";
  return a;
}

// What the intent file holds: the files of the swap, one a line.
std::string lista_del_cambio() {
  std::string s;
  for (const auto& d : destinos_en({})) s += d.filename().string() + "\n";
  return s;
}

}  // namespace

void completar_cambio(const std::filesystem::path& carpeta) {
  namespace fs = std::filesystem;
  std::error_code ec;
  if (!fs::is_directory(carpeta, ec)) return;
  const fs::path intento = carpeta / kCambioPendiente;
  // Only a plain file of this writer's own content counts as an intent.
  const bool pendiente = fs::is_regular_file(fs::symlink_status(intento, ec)) &&
                         fs::file_size(intento, ec) == lista_del_cambio().size() && [&] {
                           plataforma::Mapa m(intento);
                           return std::string_view(m.datos(), m.tamanio()) == lista_del_cambio();
                         }();
  const auto destinos = destinos_en(carpeta);
  // The new files first (or the unfinished ones out), flushed before the old
  // ones go, so that no order of what reaches the disk loses both.
  for (const fs::path& d : destinos) {
    const fs::path t = plataforma::temporal_de(d);
    const fs::file_status st = fs::symlink_status(t, ec);
    if (!fs::exists(st) || fs::is_directory(st)) continue;  // a folder is no file of ours
    if (pendiente && fs::is_regular_file(st)) {
      // The old file aside first, as the writer does (a read-only one is
      // not replaced in place on every system).
      if (fs::exists(fs::symlink_status(d, ec))) plataforma::renombrar(d, aparte(d));
      plataforma::renombrar(t, d);
    } else {
      plataforma::borrar_archivo(t);
    }
  }
  plataforma::sincronizar_carpeta(carpeta);
  for (const fs::path& d : destinos) {
    const fs::path a = aparte(d);
    if (!fs::exists(fs::symlink_status(a, ec))) continue;
    if (!pendiente && !fs::exists(fs::symlink_status(d, ec))) plataforma::renombrar(a, d);
    else plataforma::borrar_archivo(a);
  }
  fs::remove(plataforma::temporal_de(intento), ec);
  fs::remove(intento, ec);  // a foreign one too: it named no swap of ours
  plataforma::sincronizar_carpeta(carpeta);
}

std::optional<std::array<std::filesystem::path, 3>> escribir_archivos(const Sello& sello,
                                                                      const std::filesystem::path& carpeta,
                                                                      const std::function<bool(Entrega&)>& trabajo) {
  // What a killed run left is made whole before anything new is begun.
  completar_cambio(carpeta);
  const std::array<std::filesystem::path, 3> destinos = destinos_en(carpeta);
  std::array<std::filesystem::path, 3> temporales;
  for (size_t i = 0; i < 3; ++i) temporales[i] = plataforma::temporal_de(destinos[i]);
  auto quitar_temporales = [&]() {
    for (const auto& t : temporales) {
      std::error_code ec;
      std::filesystem::remove(t, ec);
    }
  };
  // The caller's work runs here while another thread writes; when it fails
  // (or the writing does) the other stops at its next block. A failed work
  // outweighs a failed write, as it would have come first.
  Entrega entrega(sello, temporales);
  bool hecho = true, escritos = false;
  std::exception_ptr falla_trabajo, falla_escribir;
  paralelo::en_hilos(2, [&](unsigned k) {
    if (k == 0) {
      try {
        hecho = trabajo(entrega);
        if (hecho && !entrega.completa()) throw std::logic_error("faltan tablas para la presentación");
      } catch (...) {
        falla_trabajo = std::current_exception();
        hecho = false;
      }
      if (!hecho) entrega.abandonar();
      return;
    }
    try {
      escritos = escribir_temporales(entrega, sello, temporales);
    } catch (...) {
      falla_escribir = std::current_exception();
      entrega.abandonar();
    }
  });
  if (!hecho || !escritos) {
    // Every temporary file begun goes; the folder keeps what it had.
    entrega.cerrar_adelantos();
    quitar_temporales();
    if (falla_trabajo) std::rethrow_exception(falla_trabajo);
    if (!hecho) return std::nullopt;
    if (falla_escribir) std::rethrow_exception(falla_escribir);
    throw std::logic_error("la escritura de la presentación se abandonó sin causa");
  }

  // All three complete: the swap is recorded, then each old file is moved
  // aside and the new one takes its place, and only then do the old ones go.
  // A kill from here on is completed by the next run (completar_cambio); a
  // failure part-way (a refused rename) puts everything back, the intent
  // going last, so that until then it always finds every new file under its
  // final or its temporary name.
  namespace fs = std::filesystem;
  for (const fs::path& d : destinos) {
    std::error_code ec;
    if (fs::is_directory(fs::symlink_status(d, ec))) {
      quitar_temporales();
      throw std::system_error(EISDIR, std::generic_category(), "rename " + plataforma::texto_utf8(d));
    }
  }
  const fs::path intento = carpeta / kCambioPendiente;
  std::array<bool, 3> apartado{}, puesto{};
  try {
    plataforma::escribir_archivo(intento, lista_del_cambio());
  } catch (...) {
    quitar_temporales();
    throw;
  }
  try {
    for (size_t i = 0; i < 3; ++i) {
      std::error_code ec;
      if (fs::exists(fs::symlink_status(destinos[i], ec))) {
        plataforma::renombrar(destinos[i], aparte(destinos[i]));
        apartado[i] = true;
      }
      plataforma::renombrar(temporales[i], destinos[i]);
      puesto[i] = true;
    }
    plataforma::sincronizar_carpeta(carpeta);
  } catch (...) {
    try {
      for (size_t i = 0; i < 3; ++i)
        if (puesto[i]) plataforma::renombrar(destinos[i], temporales[i]);
      for (size_t i = 0; i < 3; ++i)
        if (apartado[i]) plataforma::renombrar(aparte(destinos[i]), destinos[i]);
      plataforma::sincronizar_carpeta(carpeta);
      plataforma::borrar_durable(intento);
      quitar_temporales();
    } catch (...) {
      // The intent stays: the next run puts the new files in place.
    }
    throw;
  }
  plataforma::borrar_durable(intento);
  for (size_t i = 0; i < 3; ++i)
    if (apartado[i]) plataforma::borrar_archivo(aparte(destinos[i]));
  plataforma::sincronizar_carpeta(carpeta);
  return destinos;
}

}  // namespace quelvara::presentacion
