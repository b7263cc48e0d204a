// Appends of many records at once (Lote): records written past the end as
// they come, on a writer thread while the next block fills, and made part of
// the table by one header update.
#include <algorithm>
#include <cstring>
#include <mutex>
#include <utility>

#include "core/tabla/dbf.h"
#include "core/tabla/interno.h"
#include "platform/paralelo.h"

namespace quelvara::tabla {

// Waits for the block in flight; rethrows what its write raised.
void Tabla::Impl::esperar_escritor() {
  if (escritor.joinable()) escritor.join();
  if (falla_escritor) std::rethrow_exception(std::exchange(falla_escritor, nullptr));
}

// Writes `bloque` at `posicion` on the writer thread (here when no thread
// can be had), after the block before it; the caller's buffer comes back
// empty, reusing the memory of the block written before.
void Tabla::Impl::escribir_aparte(uint64_t posicion, std::string& bloque) {
  esperar_escritor();
  plataforma::Escritura& w = escritura();
  enviado.swap(bloque);
  bloque.clear();
  auto tarea = [this, &w, posicion]() {
    try {
      w.escribir_en(posicion, enviado);
      w.adelantar(posicion, enviado.size());
      volcado.escrito(w, enviado.size());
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

// Records appended past the end reach the table: the end mark after them,
// anything beyond cut away, and a flush, so that the records are on the disk
// before the header counts them; then the header's count and a second flush,
// which makes the append itself durable. Neither flush can go: without the
// first, a power cut could leave a header that counts records never written.
void Tabla::Impl::sellar(uint32_t nuevos, uint64_t fin) {
  auto& w = escritura();
  w.escribir_en(fin, std::string_view(&dbf::kFinArchivo, 1));
  if (w.tamanio() > fin + 1) {
    soltar_archivo();
    escritura().truncar(fin + 1);
  }
  auto& v = escritura();
  v.sincronizar();
  v.escribir_en(1, dbf::fecha_y_cantidad(n + nuevos));
  v.sincronizar();
}


namespace {

constexpr size_t kBlanqueoEnHilos = size_t{8} << 20;  // bytes of room from which it is blanked on several threads

// Blanks `bytes` of a work table's room not yet written at `p`. Large room
// is blanked on several threads, each asking the system for its pages a
// stretch at a time and blanking them while they are still in the cache.
void blanquear_en_hilos(char* p, size_t bytes) {
  const unsigned hilos = bytes >= kBlanqueoEnHilos ? paralelo::hilos(16) : 1;
  paralelo::en_hilos(hilos, [&](unsigned h) {
    const size_t hasta = paralelo::corte(bytes, h + 1, hilos);
    for (size_t a = paralelo::corte(bytes, h, hilos); a < hasta; a += kTramoPaginas) {
      const size_t k = std::min(kTramoPaginas, hasta - a);
      plataforma::anticipar_memoria(p + a, k);
      std::memset(p + a, ' ', k);
    }
  });
}

}  // namespace

struct Tabla::Lote::Estado {
  std::string bufer;
  uint64_t inicio = 0;       // file offset where the batch begins
  uint64_t escrito = 0;      // bytes already written to the file
  size_t largo_memoria = 0;  // size of a work table's buffer before the batch
  uint32_t cantidad = 0;
  bool abierto = true;
  std::vector<std::pair<uint32_t, uint32_t>> reservas;  // batch positions [desde, hasta) of reserved room
  // A work table's reserved room is taken without its pages, which come as
  // escribir_reservados() writes them; what it never wrote of the room that
  // is to read blank is blanked at confirmar().
  std::vector<std::pair<uint32_t, uint32_t>> por_blanquear, escritos;
  std::mutex m;  // escritos, from several threads
};

Tabla::Lote::Lote(Tabla& t) : t_(t), e_(std::make_unique<Estado>()) {
  Impl& d = *t_.d_;
  d.exigir_abierta();
  if (d.con_lote) throw ErrorTabla("La tabla ya tiene un lote de altas en curso.");
  d.con_lote = true;
  d.esperar_recorte();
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
  auto formar = [&](auto& destino) {
    const size_t p = destino.size();
    destino.resize(p + d.largo_registro, ' ');
    d.formatear(valores, destino.data() + p);
  };
  if (d.persistente()) formar(e_->bufer);
  else formar(d.memoria);
  ++e_->cantidad;
  if (d.persistente() && e_->bufer.size() >= kBloque) volcar();
}

void Tabla::Lote::agregar_crudo(std::string_view registro) {
  Impl& d = *t_.d_;
  if (!e_->abierto) throw ErrorTabla("Lote de altas ya cerrado.");
  if (registro.size() + 1 != d.largo_registro) throw ErrorTabla("Registro de largo distinto al de la tabla.");
  auto anexar = [&](auto& destino) {
    destino.push_back(' ');
    destino.append(registro.data(), registro.size());
  };
  if (d.persistente()) anexar(e_->bufer);
  else anexar(d.memoria);
  ++e_->cantidad;
  if (d.persistente() && e_->bufer.size() >= kBloque) volcar();
}

// Writes the buffered records past the end and lets the disk start on them.
void Tabla::Lote::volcar() {
  Impl& d = *t_.d_;
  d.exigir_abierta();
  const size_t largo = e_->bufer.size();
  try {
    d.anunciar_alta();
    d.escribir_aparte(e_->inicio + e_->escrito, e_->bufer);
  } catch (const std::system_error& x) {
    fallo_disco(x, "agregar a la tabla " + nombre_de(d.archivo));
  }
  e_->escrito += largo;
}

uint32_t Tabla::Lote::reservar(uint32_t cantidad) { return reservar(cantidad, true); }

uint32_t Tabla::Lote::reservar(uint32_t cantidad, bool blanquear) {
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
      d.anunciar_alta();
      d.escritura();
    } catch (const std::system_error& x) {
      fallo_disco(x, "agregar a la tabla " + nombre_de(d.archivo));
    }
    e_->escrito += bytes;
  } else {
    d.memoria.agrandar_sin_escribir(d.memoria.size() + bytes);
    if (blanquear) e_->por_blanquear.emplace_back(primera, primera + cantidad);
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
      d.esc->escribir_en(e_->inicio + desplazamiento, registros);
      d.volcado.escrito(*d.esc, registros.size());
    } catch (const std::system_error& x) {
      fallo_disco(x, "agregar a la tabla " + nombre_de(d.archivo));
    }
  } else {
    char* destino = d.memoria.data() + e_->largo_memoria + desplazamiento;
    PaginasPorDelante paginas(destino, destino + registros.size());
    for (size_t a = 0; a < registros.size(); a += kTramoPaginas) {
      const size_t k = std::min(kTramoPaginas, registros.size() - a);
      paginas.antes_de(destino + a + k);
      std::memcpy(destino + a, registros.data() + a, k);
    }
    if (!e_->por_blanquear.empty()) {
      std::lock_guard<std::mutex> l(e_->m);
      e_->escritos.emplace_back(desde, static_cast<uint32_t>(hasta));
    }
  }
}

uint32_t Tabla::Lote::cantidad() const { return e_->cantidad; }

void Tabla::Lote::confirmar() {
  Impl& d = *t_.d_;
  ++d.cambios;
  if (!e_->abierto) throw ErrorTabla("Lote de altas ya cerrado.");
  d.exigir_abierta();
  if (d.persistente()) {
    try {
      d.esperar_escritor();
      d.volcado.parar();
      if (e_->cantidad > 0) d.anunciar_alta();
      auto& w = d.escritura();
      if (!e_->bufer.empty()) w.escribir_en(e_->inicio + e_->escrito, e_->bufer);
      e_->escrito += e_->bufer.size();
      e_->bufer.clear();
      e_->bufer.shrink_to_fit();
      d.enviado.clear();
      d.enviado.shrink_to_fit();
      if (e_->cantidad > 0) d.sellar(e_->cantidad, e_->inicio + e_->escrito);
    } catch (const std::system_error& x) {
      d.alta_anunciada = false;  // kept: it proves what an open may cut
      if (e_->cantidad > 0 && d.alta_contada(e_->cantidad)) {
        // The header made it: the batch is the table's, not to be cut away.
        e_->abierto = false;
        d.con_lote = false;
        d.n += e_->cantidad;
        d.remapear_o_cerrar();
        for (auto& i : d.indices) i.invalidar();
      }
      fallo_disco(x, "agregar a la tabla " + nombre_de(d.archivo));
    }
  }
  if (!d.persistente() && !e_->por_blanquear.empty()) {
    // The reserved room that no record was written to reads blank.
    std::sort(e_->escritos.begin(), e_->escritos.end());
    char* base = d.memoria.data() + e_->largo_memoria;
    const size_t lr = d.largo_registro;
    for (const auto& [desde, hasta] : e_->por_blanquear) {
      uint32_t libre = desde;  // the first position not yet written nor blanked
      auto blanquear_hasta = [&](uint32_t fin) {
        if (fin > libre) blanquear_en_hilos(base + size_t{libre} * lr, size_t{fin - libre} * lr);
        libre = std::max(libre, fin);
      };
      for (const auto& [a, b] : e_->escritos) {
        if (b <= desde || a >= hasta) continue;
        blanquear_hasta(std::min(a, hasta));
        libre = std::max(libre, std::min(b, hasta));
      }
      blanquear_hasta(hasta);
    }
  }
  e_->abierto = false;
  d.con_lote = false;
  d.soltar_escritura();
  if (e_->cantidad == 0) return;
  if (d.persistente()) d.alta_terminada();
  d.n += e_->cantidad;
  if (d.persistente()) d.remapear();
  // Orders are rebuilt in one sort when next used rather than record by record.
  for (auto& x : d.indices) x.invalidar();
}

void Tabla::Lote::descartar() {
  if (!e_->abierto) return;
  Impl& d = *t_.d_;
  ++d.cambios;
  e_->abierto = false;
  d.con_lote = false;
  // The intent stays: records written past the end are cut at the next
  // open should the cut below not reach the disk.
  d.alta_anunciada = false;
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
  if (d.volcado.en_curso() && e_->escrito > 0 && d.cerrojo) {
    // Records already flushed take the system a while to cut away (it frees,
    // and may discard, their blocks): the end mark goes back in place now and
    // the cut is done aside, while the caller reads the table through its
    // mapping, which covers the records before the batch and is kept. The
    // header never counted the batch, so the table is as it was meanwhile,
    // and a crash before the cut leaves bytes that the next open cuts away.
    try {
      d.escritura().escribir_en(e_->inicio, std::string_view(&dbf::kFinArchivo, 1));
    } catch (const std::system_error& x) {
      try {
        d.volcado.parar();
      } catch (...) {
      }
      d.remapear_o_cerrar();
      fallo_disco(x, "escribir la tabla " + nombre_de(d.archivo));
    }
    d.recortar_aparte(e_->inicio + 1);
    return;
  }
  try {
    d.volcado.parar();
  } catch (...) {
    // A flush that failed goes with the records discarded.
  }
  if (e_->escrito > 0 && d.cerrojo) {  // never touch a table already closed
    // Not needed for a consistent table (the header never counted them); it
    // just gives the disk space back.
    try {
      d.soltar_archivo();
      auto& w = d.escritura();
      w.escribir_en(e_->inicio, std::string_view(&dbf::kFinArchivo, 1));
      w.truncar(e_->inicio + 1);
    } catch (const std::system_error& x) {
      d.remapear_o_cerrar();
      fallo_disco(x, "escribir la tabla " + nombre_de(d.archivo));
    }
    d.soltar_escritura();
    d.remapear_o_cerrar();
  }
}

// The flushes aside stopped, then the cut, on a thread that takes the write
// handle over. A cut that fails leaves bytes past the end mark, which the
// next open or the next batch's end cuts away.
void Tabla::Impl::recortar_aparte(uint64_t tamanio) {
  esperar_recorte();
  a_recortar = std::move(esc);
  auto tarea = [this, tamanio] {
    try {
      volcado.parar();
    } catch (...) {
    }
    try {
      a_recortar->truncar(tamanio);
    } catch (...) {
    }
    a_recortar.reset();
  };
  try {
    recortador = std::thread(tarea);
  } catch (const std::system_error&) {
    tarea();
  }
}

}  // namespace quelvara::tabla
