#include "core/listados/plan.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <stdexcept>

#include "core/comun/memoria.h"
#include "core/comun/texto.h"
#include "core/comun/valores.h"
#include "platform/paralelo.h"

namespace quelvara::listados {

using texto::latin1;

std::string Linea::como_texto() const {
  std::string r;
  for (const Celda& c : celdas) {
    std::string t = c.texto.substr(0, static_cast<size_t>(c.ancho));
    int libre = c.ancho - static_cast<int>(t.size());
    int izq = c.alineacion == Alineacion::Derecha ? libre : c.alineacion == Alineacion::Centro ? libre / 2 : 0;
    size_t desde = static_cast<size_t>(c.x + izq);
    if (r.size() < desde) r.resize(desde, ' ');
    r.replace(desde, std::min(t.size(), r.size() - desde), t);
  }
  return std::string(texto::recortar_der(r));
}

namespace {

using texto::minusculas;

// Breaks a text into pieces of at most `ancho` characters, at blanks where
// possible.
std::vector<std::string> partir(std::string_view s, int ancho) {
  std::vector<std::string> r;
  size_t w = static_cast<size_t>(ancho);
  s = texto::recortar_der(s);
  while (!s.empty()) {
    if (s.size() <= w) {
      r.emplace_back(s);
      break;
    }
    size_t corte = w;
    if (s[w] != ' ') {
      size_t b = s.substr(0, w).rfind(' ');
      if (b != std::string_view::npos && b > 0) corte = b;
    }
    r.emplace_back(texto::recortar_der(s.substr(0, corte)));
    s = texto::recortar_izq(s.substr(corte));
  }
  if (r.empty()) r.emplace_back();
  return r;
}

struct Fuente {
  int campo = -1;
  const Calculado* calculado = nullptr;
};

// One line of the body of a page: a detail line of a record (`parte` is the
// line within the record's block), a group heading of a record (`parte` is
// the group level), or a line formed while paginating (a footer, the total,
// the "no rows" line), kept whole.
enum class Clase : uint8_t { Detalle, EncabezadoGrupo, Fija };
struct Elemento {
  uint32_t indice;  // recno, or the position in `fijas`
  uint16_t parte;
  Clase clase;
};

struct PaginaPlan {
  size_t primero = 0;            // first element of its body
  std::optional<uint32_t> fila;  // the record its titles are taken from
};

}  // namespace

struct Plan::Impl {
  Diseno d;
  const tabla::Tabla* t = nullptr;
  Opciones o;
  Geometria g;
  std::vector<Fuente> col;
  std::vector<int> x;
  std::map<std::string, int> columna_de;
  // The body's elements: first one detail line for each of `de_a_una`
  // (records of a layout where each takes one line, noted without an element
  // apiece), then `elementos`.
  std::vector<uint32_t> de_a_una;
  std::vector<Elemento> elementos;
  std::vector<PaginaPlan> paginas;
  std::vector<Linea> fijas;
  // The footers and the total as data: the first fixed line of each, its
  // text and the sums of the totalled columns (in the order of `fijas`).
  struct Resumen {
    size_t fija;
    TipoLinea tipo;
    std::string texto;
    std::vector<std::optional<long long>> sumas;
  };
  std::vector<Resumen> resumenes;
  // The fields that footers sum with {$total.campo}, lower case.
  std::vector<std::string> sumados;
  std::vector<Fuente> fuentes_sumadas;

  static constexpr std::string_view kTotal = "$total.";

  size_t cantidad_elementos() const { return de_a_una.size() + elementos.size(); }
  Elemento elemento(size_t i) const {
    return i < de_a_una.size() ? Elemento{de_a_una[i], 0, Clase::Detalle} : elementos[i - de_a_una.size()];
  }

  Fuente resolver(const std::string& nombre) const {
    std::string n = minusculas(texto::recortar(nombre));
    if (auto it = o.calculados.find(n); it != o.calculados.end()) return {-1, &it->second};
    int p = t->estructura().posicion(n);
    if (p < 0)
      throw ErrorDiseno(latin1("Diseño de informe «") + d.nombre + latin1("»: nombra el campo «") + nombre +
                        latin1("», que la tabla no tiene."));
    return {p, nullptr};
  }

  // Checks the fields a template names; with `sumas`, a {$total.campo}
  // is allowed and its field summed.
  void validar(const Plantilla& p, bool sumas = false) {
    for (auto& parte : p.partes) {
      if (!parte.campo || parte.texto == "$cantidad") continue;
      if (sumas && parte.texto.starts_with(kTotal)) {
        std::string n = minusculas(texto::recortar(std::string_view(parte.texto).substr(kTotal.size())));
        if (std::find(sumados.begin(), sumados.end(), n) == sumados.end()) {
          fuentes_sumadas.push_back(resolver(n));
          sumados.push_back(n);
        }
        continue;
      }
      resolver(parte.texto);
    }
  }

  std::string valor(const Fuente& f, uint32_t r) const {
    if (f.calculado) return (*f.calculado)(*t, r);
    return std::string(t->valor(r, f.campo));
  }

  std::string evaluar(const Plantilla& p, std::optional<uint32_t> r, long long cantidad,
                      const std::vector<long long>* sumas = nullptr) const {
    std::string s;
    for (auto& parte : p.partes) {
      if (!parte.campo) {
        s += parte.texto;
      } else if (parte.texto == "$cantidad") {
        s += texto::con_miles(cantidad);  // with its thousands points, as every figure
      } else if (parte.texto.starts_with(kTotal)) {
        std::string n = minusculas(texto::recortar(std::string_view(parte.texto).substr(kTotal.size())));
        auto it = std::find(sumados.begin(), sumados.end(), n);
        if (sumas && it != sumados.end())
          s += valores::Importe((*sumas)[static_cast<size_t>(it - sumados.begin())]).texto();
      } else if (r) {
        std::string v = valor(resolver(parte.texto), *r);
        if (parte.con_formato) {
          s += formatear(v, parte.formato);
        } else if (auto it = columna_de.find(minusculas(parte.texto)); it != columna_de.end()) {
          s += formatear(v, d.columnas[it->second].formato);
        } else {
          s += texto::recortar(v);
        }
      }
    }
    return s;
  }

  Linea linea_entera(TipoLinea tipo, std::string texto, Alineacion a = Alineacion::Izquierda) const {
    if (static_cast<int>(texto.size()) > g.columnas) texto.resize(static_cast<size_t>(g.columnas));
    return {tipo, {{0, g.columnas, a, std::move(texto)}}};
  }

  // The texts of a record's columns, each broken into its lines.
  std::vector<std::vector<std::string>> partes(uint32_t r) const {
    std::vector<std::vector<std::string>> p;
    for (size_t c = 0; c < d.columnas.size(); ++c) {
      const Columna& col_c = d.columnas[c];
      std::string v = formatear(valor(col[c], r), col_c.formato);
      if (col_c.ajustar) {
        p.push_back(partir(v, col_c.ancho));
      } else {
        if (static_cast<int>(v.size()) > col_c.ancho) v.resize(static_cast<size_t>(col_c.ancho));
        p.push_back({std::move(v)});
      }
    }
    return p;
  }

  // How many lines a record's block of detail takes.
  size_t alto(uint32_t r) const {
    size_t a = 1;
    for (size_t c = 0; c < d.columnas.size(); ++c)
      if (d.columnas[c].ajustar)
        a = std::max(a, partir(formatear(valor(col[c], r), d.columnas[c].formato), d.columnas[c].ancho).size());
    return a;
  }

  // Line `k` of a record's block of detail, from its column texts.
  Linea detalle(size_t k, const std::vector<std::vector<std::string>>& p) const {
    Linea l{TipoLinea::Detalle, {}};
    for (size_t c = 0; c < d.columnas.size(); ++c)
      if (k < p[c].size()) l.celdas.push_back({x[c], d.columnas[c].ancho, d.columnas[c].alineacion, p[c][k]});
    return l;
  }

  void cabecera(std::optional<uint32_t> fila, std::vector<Linea>& ls) const {
    if (!d.titulo.vacia())
      ls.push_back(linea_entera(TipoLinea::Titulo, evaluar(d.titulo, fila, 0), Alineacion::Centro));
    if (!d.subtitulo.vacia())
      ls.push_back(linea_entera(TipoLinea::Subtitulo, evaluar(d.subtitulo, fila, 0), Alineacion::Centro));
    if (d.entidad)
      ls.push_back(linea_entera(TipoLinea::Entidad, encabezado_entidad(o.codent, o.noment, o.desde, o.hasta)));
    ls.push_back({TipoLinea::Blanco, {}});
    Linea enc{TipoLinea::Encabezados, {}}, regla{TipoLinea::Regla, {}};
    for (size_t c = 0; c < d.columnas.size(); ++c) {
      const Columna& cl = d.columnas[c];
      enc.celdas.push_back({x[c], cl.ancho, cl.alineacion, cl.titulo.substr(0, static_cast<size_t>(cl.ancho))});
      regla.celdas.push_back({x[c], cl.ancho, Alineacion::Izquierda, std::string(static_cast<size_t>(cl.ancho), '-')});
    }
    ls.push_back(std::move(enc));
    ls.push_back(std::move(regla));
  }
};

namespace {

// Paginates: walks the records once, keeping the sums and group keys, and
// notes which element goes on which page.
class Armador {
 public:
  explicit Armador(Plan::Impl& p) : p_(p), d_(p.d) {
    int x = 0;
    for (size_t i = 0; i < d_.columnas.size(); ++i) {
      const Columna& c = d_.columnas[i];
      p_.col.push_back(p_.resolver(c.campo));
      p_.x.push_back(x);
      x += c.ancho + 1;
      p_.columna_de.emplace(minusculas(c.campo), static_cast<int>(i));
    }
    for (const Grupo& gr : d_.grupos) {
      std::vector<Fuente> f;
      for (auto& n : gr.campos) f.push_back(p_.resolver(n));
      grupos_.push_back(f);
      p_.validar(gr.encabezado);
      p_.validar(gr.pie, true);
    }
    p_.validar(d_.titulo);
    p_.validar(d_.subtitulo);
    p_.validar(d_.texto_total, true);
    capacidad_ = p_.g.lineas - lineas_cabecera(d_) - lineas_pie(d_);
    ajusta_ = std::any_of(d_.columnas.begin(), d_.columnas.end(), [](const Columna& c) { return c.ajustar; });
  }

  void armar(const std::vector<uint32_t>& regs) {
    size_t niveles = d_.grupos.size();
    std::vector<std::vector<std::string>> claves(niveles);
    std::vector<uint32_t> ultima(niveles, 0);
    sumas_.assign(niveles + 1, std::vector<long long>(d_.columnas.size(), 0));
    sumas_campos_.assign(niveles + 1, std::vector<long long>(p_.sumados.size(), 0));
    cuentas_.assign(niveles + 1, 0);
    std::vector<std::vector<std::string>> nuevas(niveles);
    std::vector<Elemento> bloque;

    const bool de_a_una = niveles == 0 && !ajusta_;
    if (de_a_una) {
      // Each record one line and nothing between them: its page follows from
      // its position, as the walk below would place it, and only the sums
      // need the records read.
      p_.de_a_una = regs;
      const size_t capacidad = static_cast<size_t>(capacidad_);
      for (size_t i = 0; i < regs.size(); i += capacidad) p_.paginas.push_back({i, regs[i]});
      if (!regs.empty()) {
        fila_ = regs.back();
        usadas_ = static_cast<int>(regs.size() - (p_.paginas.size() - 1) * capacidad);
        pagina_abierta_ = true;
      }
      sumar(regs);
      cuentas_[0] = static_cast<long long>(regs.size());
    }
    for (size_t i = 0; !de_a_una && i < regs.size(); ++i) {
      uint32_t r = regs[i];
      // The outermost group level whose key changes with this record.
      size_t cambia = niveles;
      for (size_t n = 0; n < niveles; ++n) {
        nuevas[n].clear();
        for (const Fuente& f : grupos_[n]) nuevas[n].push_back(p_.valor(f, r));
        if (cambia == niveles && (i == 0 || nuevas[n] != claves[n])) cambia = n;
      }
      if (i > 0) {
        for (size_t n = niveles; n-- > cambia;) cerrar_grupo(n, ultima[n]);
        bool salto = false;
        for (size_t n = cambia; n < niveles; ++n) salto = salto || d_.grupos[n].salto_pagina;
        if (salto) pagina_abierta_ = false;
      }
      fila_ = r;
      bloque.clear();
      for (size_t n = cambia; n < niveles; ++n) {
        claves[n] = nuevas[n];
        if (!d_.grupos[n].encabezado.vacia()) bloque.push_back({r, static_cast<uint16_t>(n), Clase::EncabezadoGrupo});
      }
      size_t alto = ajusta_ ? p_.alto(r) : 1;
      for (size_t k = 0; k < alto; ++k) bloque.push_back({r, static_cast<uint16_t>(k), Clase::Detalle});
      poner(bloque);
      for (size_t c = 0; c < d_.columnas.size(); ++c)
        if (d_.columnas[c].total) {
          long long v = texto::valor_numerico(p_.valor(p_.col[c], r));
          for (size_t n = 0; n <= niveles; ++n) sumas_[n][c] += v;
        }
      for (size_t k = 0; k < p_.sumados.size(); ++k) {
        long long v = texto::valor_numerico(p_.valor(p_.fuentes_sumadas[k], r));
        for (size_t n = 0; n <= niveles; ++n) sumas_campos_[n][k] += v;
      }
      for (size_t n = 0; n <= niveles; ++n) ++cuentas_[n];
      for (size_t n = 0; n < niveles; ++n) ultima[n] = r;
    }
    if (!regs.empty())
      for (size_t n = niveles; n-- > 0;) cerrar_grupo(n, ultima[n]);
    if (regs.empty() && !d_.vacio.empty()) fijas({p_.linea_entera(TipoLinea::Vacio, d_.vacio)});
    if (d_.total) {
      std::vector<Linea> b;
      std::string t = p_.evaluar(d_.texto_total, regs.empty() ? std::nullopt : std::optional(regs.back()),
                                 cuentas_[niveles], &sumas_campos_[niveles]);
      pie(TipoLinea::Total, t, sumas_[niveles], b);
      anotar(TipoLinea::Total, std::move(t), sumas_[niveles], b);
      fijas(std::move(b));
    }
    if (p_.paginas.empty()) abrir_pagina();
  }

 private:
  Plan::Impl& p_;
  const Diseno& d_;
  std::vector<std::vector<Fuente>> grupos_;
  std::vector<std::vector<long long>> sumas_;         // per group level, then the report
  std::vector<std::vector<long long>> sumas_campos_;  // of the {$total.campo} fields, likewise
  std::vector<long long> cuentas_;
  std::optional<uint32_t> fila_;  // the record being listed, for page titles
  int capacidad_ = 0;
  int usadas_ = 0;
  bool pagina_abierta_ = false;
  bool ajusta_ = false;

  // A footer: its text before the first summed column when it fits there,
  // otherwise on a line of its own, and the sums on one line under their
  // columns. A sum wider than its column reaches left over the blanks before
  // it, and moves the sums on its left further left to keep a blank between
  // them: a total is never cut nor sent down a line. Only sums that the
  // whole line cannot hold go on a line of their own.
  void pie(TipoLinea tipo, std::string texto, const std::vector<long long>& sumas, std::vector<Linea>& b) const {
    std::vector<Celda> totales;
    for (size_t c = 0; c < d_.columnas.size(); ++c) {
      const Columna& col = d_.columnas[c];
      if (!col.total) continue;
      std::string v = col.formato == Formato::Importe ? valores::Importe(sumas[c]).texto() : std::to_string(sumas[c]);
      totales.push_back(Celda{p_.x[c], col.ancho, col.alineacion, v});
    }
    if (totales.empty()) {
      if (!texto.empty()) b.push_back(p_.linea_entera(tipo, texto));
      return;
    }
    // From the right: each sum ends at its column's end, or a blank before
    // the sum on its right when that comes first.
    std::vector<Linea> propias;  // sums the line cannot hold, each alone
    int limite = std::numeric_limits<int>::max();
    for (size_t i = totales.size(); i-- > 0;) {
      Celda& c = totales[i];
      const int ancho = static_cast<int>(c.texto.size());
      if (ancho <= c.ancho && c.x + c.ancho <= limite) {
        limite = c.x - 1;
        continue;
      }
      const int fin = std::min(c.x + c.ancho, limite);
      if (fin - ancho < 0) {
        const int fin_propio = c.x + c.ancho;
        Celda sola{std::max(0, fin_propio - ancho), std::min(ancho, fin_propio), Alineacion::Derecha, c.texto};
        if (ancho > fin_propio) sola.texto = std::string(static_cast<size_t>(fin_propio), '*');
        propias.insert(propias.begin(), Linea{tipo, {sola}});
        totales.erase(totales.begin() + static_cast<std::ptrdiff_t>(i));
        continue;
      }
      c = Celda{fin - ancho, ancho, Alineacion::Derecha, c.texto};
      limite = c.x - 1;
    }
    Linea l{tipo, {}};
    if (!texto.empty()) {
      if (!totales.empty() && static_cast<int>(texto.size()) < totales.front().x)
        l.celdas.push_back({0, totales.front().x - 1, Alineacion::Izquierda, texto});
      else b.push_back(p_.linea_entera(tipo, texto));
    }
    for (auto& c : totales) l.celdas.push_back(std::move(c));
    if (!l.celdas.empty()) b.push_back(std::move(l));
    for (auto& p : propias) b.push_back(std::move(p));
  }

  // Notes a footer or the total as data, when it has lines.
  void anotar(TipoLinea tipo, std::string texto, const std::vector<long long>& sumas, const std::vector<Linea>& b) {
    if (b.empty()) return;
    Plan::Impl::Resumen r{p_.fijas.size(), tipo, std::move(texto), {}};
    for (size_t c = 0; c < d_.columnas.size(); ++c)
      r.sumas.push_back(d_.columnas[c].total ? std::optional(sumas[c]) : std::nullopt);
    p_.resumenes.push_back(std::move(r));
  }

  void cerrar_grupo(size_t n, uint32_t ultima) {
    std::vector<Linea> b;
    std::string t = p_.evaluar(d_.grupos[n].pie, ultima, cuentas_[n], &sumas_campos_[n]);
    pie(TipoLinea::PieGrupo, t, sumas_[n], b);
    anotar(TipoLinea::PieGrupo, std::move(t), sumas_[n], b);
    fijas(std::move(b));
    sumas_[n].assign(d_.columnas.size(), 0);
    sumas_campos_[n].assign(p_.sumados.size(), 0);
    cuentas_[n] = 0;
  }

  void fijas(std::vector<Linea>&& lineas) {
    std::vector<Elemento> b;
    for (Linea& l : lineas) {
      b.push_back({static_cast<uint32_t>(p_.fijas.size()), 0, Clase::Fija});
      p_.fijas.push_back(std::move(l));
    }
    poner(b);
  }

  // The sums of the report over all its records, on several threads when
  // there are many and every summed value is a field of the table (integer
  // sums: the same in any order).
  void sumar(const std::vector<uint32_t>& regs) {
    std::vector<const Fuente*> fuentes;
    for (size_t c = 0; c < d_.columnas.size(); ++c)
      if (d_.columnas[c].total) fuentes.push_back(&p_.col[c]);
    for (const Fuente& f : p_.fuentes_sumadas) fuentes.push_back(&f);
    if (fuentes.empty() || regs.empty()) return;
    const bool campos = std::all_of(fuentes.begin(), fuentes.end(), [](const Fuente* f) { return !f->calculado; });
    const unsigned h = campos && regs.size() >= 50000 ? paralelo::hilos(16) : 1;
    std::vector<std::vector<long long>> parciales(h, std::vector<long long>(fuentes.size(), 0));
    auto sumar_registro = [&](std::vector<long long>& suma, uint32_t r, long long veces) {
      for (size_t j = 0; j < fuentes.size(); ++j) {
        const Fuente& f = *fuentes[j];
        suma[j] += veces * (f.calculado ? texto::valor_numerico(p_.valor(f, r))
                                        : texto::valor_numerico(p_.t->valor(r, f.campo)));
      }
    };
    // Records listed in another order than the file's lie scattered through
    // it: when they are a good part of the table, how many times each is
    // listed is noted and the table read in its own order instead.
    const uint32_t total = p_.t->total();
    std::vector<uint32_t> veces;
    if (h > 1 && regs.size() >= total / 4) {
      veces.assign(static_cast<size_t>(total) + 1, 0);
      for (uint32_t r : regs) {
        if (r == 0 || r > total) {
          veces.clear();
          break;
        }
        ++veces[r];
      }
    }
    if (!veces.empty()) {
      paralelo::en_hilos(h, [&](unsigned k) {
        const uint32_t fin = static_cast<uint32_t>(paralelo::corte(total, k + 1, h));
        for (uint32_t r = static_cast<uint32_t>(paralelo::corte(total, k, h)) + 1; r <= fin; ++r)
          if (veces[r]) sumar_registro(parciales[k], r, veces[r]);
      });
    } else {
      paralelo::en_hilos(h, [&](unsigned k) {
        const size_t fin = paralelo::corte(regs.size(), k + 1, h);
        for (size_t i = paralelo::corte(regs.size(), k, h); i < fin; ++i) {
          // The fields of the record a few ahead are asked for now.
          constexpr size_t kAdelanto = 8;
          if (campos && i + kAdelanto < fin)
            for (const Fuente* f : fuentes) memoria::anticipar(p_.t->valor(regs[i + kAdelanto], f->campo).data());
          sumar_registro(parciales[k], regs[i], 1);
        }
      });
    }
    // The columns' sums first, then the {$total.campo} fields', as gathered above.
    size_t j = 0;
    for (size_t c = 0; c < d_.columnas.size(); ++c) {
      if (!d_.columnas[c].total) continue;
      long long v = 0;
      for (const auto& parcial : parciales) v += parcial[j];
      sumas_[0][c] = v;
      ++j;
    }
    for (size_t k = 0; k < p_.sumados.size(); ++k, ++j)
      for (const auto& parcial : parciales) sumas_campos_[0][k] += parcial[j];
  }

  void abrir_pagina() {
    p_.paginas.push_back({p_.cantidad_elementos(), fila_});
    usadas_ = 0;
    pagina_abierta_ = true;
  }

  // Puts lines that belong together on one page: on the current page when
  // they fit, else on a new one; a block longer than a page is split.
  void poner(const std::vector<Elemento>& bloque) {
    if (bloque.empty()) return;
    int n = static_cast<int>(bloque.size());
    if (!pagina_abierta_ || (usadas_ + n > capacidad_ && usadas_ > 0)) abrir_pagina();
    for (const Elemento& e : bloque) {
      if (usadas_ >= capacidad_) abrir_pagina();
      p_.elementos.push_back(e);
      ++usadas_;
    }
  }
};

}  // namespace

size_t Plan::cantidad_paginas() const {
  size_t n = impl ? impl->paginas.size() : 0;
  for (const auto& a : anexos) n += a->paginas.size();
  return n;
}

Pagina Plan::pagina(size_t numero) const {
  // The report that holds the page, and the page within it; page numbers
  // count the pages of every report.
  const size_t total = cantidad_paginas();
  const Impl* parte = impl.get();
  size_t n = numero;
  for (size_t i = 0; parte && n >= parte->paginas.size(); ++i) {
    n -= parte->paginas.size();
    parte = i < anexos.size() ? anexos[i].get() : nullptr;
  }
  if (!parte) throw std::out_of_range("Plan::pagina");
  const Impl& p = *parte;
  Pagina r;
  p.cabecera(p.paginas.at(n).fila, r.lineas);
  size_t fin = n + 1 < p.paginas.size() ? p.paginas[n + 1].primero : p.cantidad_elementos();
  // The texts of the record whose lines are being formed.
  std::optional<uint32_t> cual;
  std::vector<std::vector<std::string>> partes;
  for (size_t i = p.paginas[n].primero; i < fin; ++i) {
    const Elemento e = p.elemento(i);
    switch (e.clase) {
      case Clase::Fija: r.lineas.push_back(p.fijas[e.indice]); break;
      case Clase::EncabezadoGrupo:
        r.lineas.push_back(p.linea_entera(TipoLinea::EncabezadoGrupo,
                                          p.evaluar(p.d.grupos[e.parte].encabezado, e.indice, 0)));
        break;
      case Clase::Detalle:
        if (cual != e.indice) {
          partes = p.partes(e.indice);
          cual = e.indice;
        }
        r.lineas.push_back(p.detalle(e.parte, partes));
        break;
    }
  }
  if (p.d.paginas) {
    r.lineas.push_back({TipoLinea::Blanco, {}});
    r.lineas.push_back({TipoLinea::Pie, {{0, p.g.columnas, Alineacion::Derecha, texto_pagina(numero + 1, total)}}});
  }
  return r;
}

std::vector<Linea> Plan::lineas(TipoLinea tipo) const {
  std::vector<Linea> r;
  for (size_t n = 0; n < cantidad_paginas(); ++n)
    for (Linea& l : pagina(n).lineas)
      if (l.tipo == tipo) r.push_back(std::move(l));
  return r;
}

void recorrer_datos(const Plan& plan, const ParteDatos& parte, const std::function<void(const FilaDatos&)>& fila) {
  std::vector<const Plan::Impl*> partes;
  if (plan.impl) partes.push_back(plan.impl.get());
  for (const auto& a : plan.anexos) partes.push_back(a.get());
  FilaDatos f;
  for (const Plan::Impl* pp : partes) {
    const Plan::Impl& p = *pp;
    std::string titulo;
    if (!p.d.titulo.vacia() && !p.paginas.empty()) titulo = p.evaluar(p.d.titulo, p.paginas.front().fila, 0);
    parte(p.d, titulo);
    size_t resumen = 0;
    const size_t n = p.cantidad_elementos();
    for (size_t i = 0; i < n; ++i) {
      const Elemento e = p.elemento(i);
      f.valores.clear();
      f.texto.clear();
      f.sumas.clear();
      switch (e.clase) {
        case Clase::Detalle:
          if (e.parte != 0) continue;
          f.tipo = TipoLinea::Detalle;
          for (const Fuente& c : p.col) f.valores.push_back(p.valor(c, e.indice));
          break;
        case Clase::EncabezadoGrupo:
          f.tipo = TipoLinea::EncabezadoGrupo;
          f.texto = p.evaluar(p.d.grupos[e.parte].encabezado, e.indice, 0);
          break;
        case Clase::Fija:
          while (resumen < p.resumenes.size() && p.resumenes[resumen].fija < e.indice) ++resumen;
          if (resumen < p.resumenes.size() && p.resumenes[resumen].fija == e.indice) {
            const Plan::Impl::Resumen& r = p.resumenes[resumen];
            f.tipo = r.tipo;
            f.texto = r.texto;
            f.sumas = r.sumas;
          } else if (p.fijas[e.indice].tipo == TipoLinea::Vacio) {
            f.tipo = TipoLinea::Vacio;
            for (const Celda& c : p.fijas[e.indice].celdas) f.texto += c.texto;
          } else {
            continue;  // a further line of a footer
          }
          break;
      }
      fila(f);
    }
  }
}

std::string texto_pagina(size_t n, size_t m) {
  return latin1("Página ") + std::to_string(n) + " de " + std::to_string(m);
}

void anexar(Plan& a, Plan&& b) {
  if (b.impl) a.anexos.push_back(std::move(b.impl));
  for (auto& x : b.anexos) a.anexos.push_back(std::move(x));
  a.registros.insert(a.registros.end(), b.registros.begin(), b.registros.end());
}

Plan armar_plan(const Diseno& d, const tabla::Tabla& t, const Opciones& o) {
  return armar_plan(d, t, o, t.recorrido(o.filtro));
}

Plan armar_plan(const Diseno& d, const tabla::Tabla& t, const Opciones& o, std::vector<uint32_t> registros) {
  auto impl = std::make_shared<Plan::Impl>();
  impl->d = d;
  impl->t = &t;
  impl->o = o;
  impl->g = geometria(d);
  Armador a(*impl);
  Plan plan;
  plan.nombre = d.nombre;
  plan.papel = d.papel;
  plan.orientacion = d.orientacion;
  plan.geometria = impl->g;
  plan.letra = d.letra;
  plan.margen = d.margen;
  plan.registros = std::move(registros);
  a.armar(plan.registros);
  plan.impl = std::move(impl);
  return plan;
}

}  // namespace quelvara::listados
