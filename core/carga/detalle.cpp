// The error rows explained: columns and found text from the batch layout, the
// expected shape from the rule row that wrote the message, the summary, and
// the look at the whole file.
#include "core/carga/detalle.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <fstream>
#include <map>
#include <system_error>
#include <unordered_map>

#include "core/comun/texto.h"
#include "core/comun/valores.h"
#include "core/validacion/reglas.h"
#include "core/validacion/registro.h"
#include "platform/plataforma.h"

namespace quelvara::carga {

namespace {

namespace fs = std::filesystem;
using datos::Formula;
using texto::latin1;

constexpr char kPunto = '\xB7';  // middle dot in ISO 8859-1

// A count with thousands points.
std::string miles(uint64_t n) { return texto::con_miles(static_cast<long long>(n)); }

}  // namespace

std::string visible(std::string_view t) {
  std::string r;
  r.reserve(t.size());
  anexar_visible(r, t);
  return r;
}

void anexar_visible(std::string& r, std::string_view t) {
  static const char* const hex = "0123456789ABCDEF";
  for (char ch : t) {
    const unsigned char c = static_cast<unsigned char>(ch);
    if (c == ' ') {
      r += kPunto;
    } else if (c == '\\') {
      r += "\\\\";
    } else if (c < 0x20 || c == 0x7F) {
      r += "\\x";
      r += hex[c >> 4];
      r += hex[c & 15];
    } else {
      r += ch;
    }
  }
}

std::string_view texto_regla(std::string_view mensaje) {
  // No rule text holds three blanks in a row: they start the reference suffix.
  const size_t p = mensaje.find("   ");
  return texto::recortar_der(p == std::string_view::npos ? mensaje : mensaje.substr(0, p));
}

// ---------------------------------------------------------------------------

struct Descriptor::Datos {
  // A message of a field's rule rows and their shape.
  struct Fila {
    std::string_view mensaje;  // ISO 8859-1, the row's own
    std::string esperado;      // ISO 8859-1, the period filled in
  };
  struct Campo {
    std::string_view nombre;
    int desde = 0, hasta = 0, ancho = 0;
    std::vector<Fila> formas;  // one per distinct message of the field's rows, in table order
  };
  std::vector<Campo> campos;  // by field number, 0 for the whole record
};

Descriptor::Descriptor(Formula f, std::string_view c_redhas, bool con_columnas) : d_(std::make_unique<Datos>()) {
  const datos::Formulario& form = datos::formulario(f);
  const tabla::Estructura& almacen = form.esquema();
  const tabla::Estructura& lote = form.esquema_trabajo();

  d_->campos.resize(almacen.campos.size() + 1);
  Datos::Campo& registro = d_->campos[0];
  registro.nombre = "registro";
  if (con_columnas) registro.desde = 1, registro.hasta = form.ancho_lote;
  int columna = 1;
  for (size_t i = 0; i < almacen.campos.size(); ++i) {
    Datos::Campo& c = d_->campos[i + 1];
    c.nombre = almacen.campos[i].nombre;
    c.ancho = almacen.campos[i].ancho;
    // impafor is not in the batch line: it has no columns.
    if (con_columnas && i < lote.campos.size()) c.desde = columna, c.hasta = columna + c.ancho - 1;
    columna += c.ancho;
  }
  auto tomar = [&](const validacion::Regla& r) {
    if (r.campo < 0 || static_cast<size_t>(r.campo) >= d_->campos.size()) return;
    std::vector<Datos::Fila>& formas = d_->campos[static_cast<size_t>(r.campo)].formas;
    for (const Datos::Fila& x : formas)
      if (x.mensaje == r.mensaje) return;
    formas.push_back({r.mensaje, validacion::esperado(r, c_redhas)});
  };
  tomar(validacion::regla_duplicado());
  for (const validacion::Regla& r : validacion::reglamento(f).reglas) tomar(r);
}

Descriptor::~Descriptor() = default;

Detalle Descriptor::describir(int campo, std::string_view mensaje, std::string_view texto) const {
  Detalle r;
  describir(campo, mensaje, texto, r);
  return r;
}

void Descriptor::describir(int campo, std::string_view mensaje, std::string_view texto, Detalle& r) const {
  r.nombre = {};
  r.desde = r.hasta = 0;
  r.hallado.clear();
  r.esperado = {};
  if (campo < 0 || static_cast<size_t>(campo) >= d_->campos.size()) return;
  const Datos::Campo& c = d_->campos[static_cast<size_t>(campo)];
  r.nombre = c.nombre;
  r.desde = c.desde;
  r.hasta = c.hasta;
  if (campo > 0) {
    // At the field's full width: trailing blanks that were cut come back.
    const std::string_view t = texto.substr(0, static_cast<size_t>(c.ancho));
    anexar_visible(r.hallado, t);
    for (size_t k = t.size(); k < static_cast<size_t>(c.ancho); ++k) r.hallado += kPunto;
  }
  const std::string_view regla = texto_regla(mensaje);
  for (const Datos::Fila& f : c.formas)
    if (f.mensaje == regla) {
      r.esperado = f.esperado;
      return;
    }
}

std::string_view Descriptor::texto_de(const tabla::Tabla& t, uint32_t recno, int campo) {
  if (campo < 1 || campo > t.num_campos() || recno < 1 || recno > t.total()) return {};
  return t.valor(recno, campo - 1);
}

// ---------------------------------------------------------------------------

Resumen resumir(const tabla::Tabla& berror, std::optional<uint64_t> leidos) {
  Resumen r;
  r.leidos = leidos;
  std::vector<bool> visto;
  std::unordered_map<std::string_view, uint64_t> cuenta;
  const uint32_t total = berror.total();
  for (uint32_t n = 1; n <= total; ++n) {
    if (berror.borrado(n)) continue;
    ++r.filas;
    const long long reg = berror.numero(n, 1);
    if (reg >= 0) {
      const size_t k = static_cast<size_t>(reg);
      if (k >= visto.size()) visto.resize(std::max(k + 1, visto.size() * 2), false);
      if (!visto[k]) {
        visto[k] = true;
        ++r.con_errores;
      }
    }
    ++cuenta[texto_regla(berror.valor(n, 3))];
  }
  for (const auto& [m, c] : cuenta) r.por_mensaje.emplace_back(std::string(m), c);
  std::sort(r.por_mensaje.begin(), r.por_mensaje.end(), [](const auto& a, const auto& b) {
    return a.second != b.second ? a.second > b.second : a.first < b.first;
  });
  r.frecuentes.assign(r.por_mensaje.begin(), r.por_mensaje.begin() + std::min<size_t>(3, r.por_mensaje.size()));
  return r;
}

std::vector<std::string> lineas_resumen(const Resumen& r) {
  std::vector<std::string> l;
  std::string cuentas = r.leidos ? latin1("Registros leídos: ") + miles(*r.leidos) + " - " : "";
  l.push_back(cuentas + "Registros con errores: " + miles(r.con_errores) + " - Filas de error: " + miles(r.filas));
  if (!r.frecuentes.empty()) {
    std::string m = latin1("Mensajes más frecuentes: ");
    for (size_t i = 0; i < r.frecuentes.size(); ++i) {
      if (i > 0) m += "; ";
      m += r.frecuentes[i].first + " (" + miles(r.frecuentes[i].second) + ")";
    }
    l.push_back(std::move(m));
  }
  return l;
}

// ---------------------------------------------------------------------------

Examen examinar_lote(Formula f, const fs::path& archivo, const std::vector<uint32_t>& buscados) {
  Examen ex;
  std::unique_ptr<plataforma::Mapa> mapa;
  std::error_code ec;
  if (fs::file_size(archivo, ec) == 0 || ec) return ex;
  try {
    mapa = std::make_unique<plataforma::Mapa>(archivo);
  } catch (const std::system_error&) {
    return ex;
  }
  const datos::Formulario& form = datos::formulario(f);
  const size_t ancho = static_cast<size_t>(form.ancho_lote);
  const char* p = mapa->datos();
  const char* const fin = p + mapa->tamanio();

  // Line lengths counted directly up to this length, the rest together.
  constexpr size_t kLargos = 4096;
  std::vector<uint64_t> largos(kLargos + 1, 0);
  std::array<uint64_t, 3> codigos{};  // lines whose columns 1 to 4 hold 2929, 3055, 9999
  static const std::string_view kCodigos[3] = {"2929", "3055", "9999"};
  size_t b = 0;
  ex.recnos.reserve(buscados.size());
  ex.posiciones.reserve(buscados.size());
  ex.largos.reserve(buscados.size());

  while (p < fin) {
    const char* nl = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(fin - p)));
    const char* fin_linea = nl ? nl : fin;
    size_t largo = static_cast<size_t>(fin_linea - p);
    if (largo > 0 && p[largo - 1] == '\r') --largo;
    // As the import reads it: a line blank in its record columns is no record.
    if (!texto::en_blanco(std::string_view(p, std::min(largo, ancho)))) {
      ++ex.lineas;
      ++largos[std::min(largo, kLargos)];
      if (largo >= 4)
        for (size_t k = 0; k < 3; ++k)
          if (std::memcmp(p, kCodigos[k].data(), 4) == 0) ++codigos[k];
      while (b < buscados.size() && buscados[b] < ex.lineas) ++b;
      if (b < buscados.size() && buscados[b] == ex.lineas) {
        ex.recnos.push_back(static_cast<uint32_t>(ex.lineas));
        ex.posiciones.push_back(static_cast<uint64_t>(p - mapa->datos()));
        ex.largos.push_back(static_cast<uint32_t>(largo));
      }
    }
    p = nl ? nl + 1 : fin;
  }
  if (ex.lineas == 0) return ex;

  // Nearly every line (nine in ten) carries another form's code.
  for (size_t k = 0; k < 3; ++k) {
    if (kCodigos[k] == form.codigo || codigos[k] * 10 < ex.lineas * 9) continue;
    ex.advertencias.push_back(latin1("El archivo parece ser de la fórmula ") + std::string(kCodigos[k]) + ": " +
                              miles(codigos[k]) + " de sus " + miles(ex.lineas) + latin1(" líneas llevan ") +
                              std::string(kCodigos[k]) + latin1(" en las columnas 1 a 4; se validó como fórmula ") +
                              std::string(form.codigo) + ".");
  }
  // Most lines share one length that is another layout's (a batch or a
  // presentation line of some form) or longer than the form's. Shorter lines
  // of other lengths are left alone: a line may end early, its last fields blank.
  const size_t comun = static_cast<size_t>(std::max_element(largos.begin(), largos.end()) - largos.begin());
  if (largos[comun] * 2 > ex.lineas && comun != ancho) {
    bool de_otro = comun > ancho;
    for (const datos::Formulario* const* x = datos::formularios(); x != datos::formularios() + 3; ++x)
      de_otro = de_otro || comun == static_cast<size_t>((*x)->ancho_lote) ||
                comun == static_cast<size_t>((*x)->ancho_presentacion);
    if (de_otro)
      ex.advertencias.push_back(latin1("Las líneas tienen ") + (comun == kLargos ? latin1("más de ") : std::string()) +
                                std::to_string(comun) + latin1(" caracteres; la fórmula ") + std::string(form.codigo) +
                                " espera " + std::to_string(ancho) + ".");
  }
  return ex;
}

// ---------------------------------------------------------------------------

Diagnostico::Diagnostico(Formula f, std::string_view c_redhas, bool con_columnas)
    : formula(f), descriptor_(std::make_unique<Descriptor>(f, c_redhas, con_columnas)) {}

Diagnostico::~Diagnostico() = default;

void Diagnostico::tomar_textos(const tabla::Tabla& berror, const tabla::Tabla& registros) {
  filas_ = berror.total();
  inicio_.assign(static_cast<size_t>(filas_) + 2, 0);
  for (uint32_t n = 1; n <= filas_; ++n) {
    inicio_[n] = textos_.size();
    const long long reg = berror.numero(n, 1);
    const int campo = static_cast<int>(berror.numero(n, 2));
    if (campo > 0 && reg > 0 && reg <= registros.total())
      textos_ += texto::recortar_der(Descriptor::texto_de(registros, static_cast<uint32_t>(reg), campo));
  }
  inicio_[static_cast<size_t>(filas_) + 1] = textos_.size();
  textos_.shrink_to_fit();
}

Detalle Diagnostico::detalle(const tabla::Tabla& berror, uint32_t recno) const {
  if (recno < 1 || recno > filas_ || recno > berror.total()) return {};
  const std::string_view t = std::string_view(textos_).substr(inicio_[recno], inicio_[recno + 1] - inicio_[recno]);
  return descriptor_->describir(static_cast<int>(berror.numero(recno, 2)), berror.valor(recno, 3), t);
}

std::optional<std::string> Diagnostico::linea(uint32_t nroreg) const {
  if (archivo.empty()) return std::nullopt;
  const auto it = std::lower_bound(recnos_.begin(), recnos_.end(), nroreg);
  if (it == recnos_.end() || *it != nroreg) return std::nullopt;
  const size_t k = static_cast<size_t>(it - recnos_.begin());
  std::error_code ec;
  if (fs::file_size(archivo, ec) != tamanio_ || ec || fs::last_write_time(archivo, ec) != fecha_ || ec)
    return std::nullopt;
  std::ifstream in(archivo, std::ios::binary);
  std::string l(largos_[k], '\0');
  if (!in.seekg(static_cast<std::streamoff>(posiciones_[k])) ||
      !in.read(l.data(), static_cast<std::streamsize>(l.size())))
    return std::nullopt;
  return l;
}

std::unique_ptr<Diagnostico> Diagnostico::de_lote(Formula f, const tabla::Tabla& berror, const tabla::Tabla& trabajo,
                                                  const fs::path& archivo, std::string_view c_redhas) {
  std::unique_ptr<Diagnostico> d(new Diagnostico(f, c_redhas, true));
  d->archivo = archivo;
  d->tomar_textos(berror, trabajo);
  d->resumen = resumir(berror, trabajo.cantidad());

  std::vector<uint32_t> buscados;
  buscados.reserve(berror.cantidad());
  for (uint32_t n = 1; n <= berror.total(); ++n)
    if (const long long r = berror.numero(n, 1); r > 0) buscados.push_back(static_cast<uint32_t>(r));
  std::sort(buscados.begin(), buscados.end());
  buscados.erase(std::unique(buscados.begin(), buscados.end()), buscados.end());

  std::error_code ec;
  d->tamanio_ = fs::file_size(archivo, ec);
  d->fecha_ = fs::last_write_time(archivo, ec);
  Examen ex = examinar_lote(f, archivo, buscados);
  d->advertencias = std::move(ex.advertencias);
  d->recnos_ = std::move(ex.recnos);
  d->posiciones_ = std::move(ex.posiciones);
  d->largos_ = std::move(ex.largos);
  return d;
}

std::unique_ptr<Diagnostico> Diagnostico::de_tabla(Formula f, const tabla::Tabla& berror, const tabla::Tabla& almacen,
                                                   std::string_view c_redhas) {
  std::unique_ptr<Diagnostico> d(new Diagnostico(f, c_redhas, false));
  d->tomar_textos(berror, almacen);
  d->resumen = resumir(berror, almacen.cantidad());
  return d;
}

// ---------------------------------------------------------------------------

namespace {

// One CSV field (ISO 8859-1 in, UTF-8 out), quoted when it holds a
// separator, a quote or a line end.
void campo_csv(std::string& linea, std::string_view v, bool texto_libre) {
  std::string t;
  if (texto_libre && !v.empty() && std::string_view("=+-@").find(v[0]) != std::string_view::npos) t = "'";
  t += v;
  const std::string u = texto::utf8(t);
  if (u.find_first_of(";\"\r\n") == std::string::npos) {
    linea += u;
    return;
  }
  linea += '"';
  for (char c : u) {
    if (c == '"') linea += '"';
    linea += c;
  }
  linea += '"';
}

}  // namespace

void exportar_csv(const tabla::Tabla& berror, const Diagnostico* d, const fs::path& destino) {
  if (d && !d->describe(berror)) d = nullptr;
  plataforma::escribir_atomico(destino, [&](plataforma::Escritura& w) {
    std::string salida = "\xEF\xBB\xBF";
    for (const char* titulo : {"Fórmula", "Registro", "Campo", "Mensaje de error", "Nombre del campo", "Desde columna",
                               "Hasta columna", "Texto encontrado", "Forma esperada"}) {
      if (salida.size() > 3) salida += ';';
      salida += titulo;
    }
    salida += "\r\n";
    Detalle x;
    for (uint32_t n : berror.recorrido()) {
      campo_csv(salida, texto::recortar(berror.valor(n, 0)), false);
      salida += ';' + std::to_string(berror.numero(n, 1)) + ';' + std::to_string(berror.numero(n, 2)) + ';';
      campo_csv(salida, texto::recortar_der(berror.valor(n, 3)), true);
      if (d) x = d->detalle(berror, n);
      salida += ';';
      campo_csv(salida, x.nombre, false);
      salida += ';';
      if (x.desde > 0) salida += std::to_string(x.desde);
      salida += ';';
      if (x.hasta > 0) salida += std::to_string(x.hasta);
      salida += ';';
      campo_csv(salida, x.hallado, true);
      salida += ';';
      campo_csv(salida, x.esperado, false);
      salida += "\r\n";
      if (salida.size() >= (1u << 20)) {
        w.escribir(salida);
        salida.clear();
      }
    }
    w.escribir(salida);
  });
}

}  // namespace quelvara::carga
