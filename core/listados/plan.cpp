#include "core/listados/plan.h"

#include <algorithm>
#include <optional>

#include "core/comun/texto.h"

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

std::vector<const Linea*> Plan::lineas(TipoLinea tipo) const {
  std::vector<const Linea*> r;
  for (const Pagina& p : paginas)
    for (const Linea& l : p.lineas)
      if (l.tipo == tipo) r.push_back(&l);
  return r;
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

class Armador {
 public:
  Armador(const Diseno& d, const tabla::Tabla& t, const Opciones& o) : d_(d), t_(t), o_(o), g_(geometria(d)) {
    int x = 0;
    for (size_t i = 0; i < d.columnas.size(); ++i) {
      const Columna& c = d.columnas[i];
      col_.push_back(resolver(c.campo));
      x_.push_back(x);
      x += c.ancho + 1;
      columna_de_.emplace(minusculas(c.campo), static_cast<int>(i));
    }
    for (const Grupo& gr : d.grupos) {
      std::vector<Fuente> f;
      for (auto& n : gr.campos) f.push_back(resolver(n));
      grupos_.push_back(f);
      validar(gr.encabezado);
      validar(gr.pie);
    }
    validar(d.titulo);
    validar(d.subtitulo);
    validar(d.texto_total);
    capacidad_ = g_.lineas - lineas_cabecera(d) - lineas_pie(d);
    plan_.nombre = d.nombre;
    plan_.papel = d.papel;
    plan_.orientacion = d.orientacion;
    plan_.geometria = g_;
    plan_.letra = d.letra;
    plan_.margen = d.margen;
  }

  Plan armar() {
    plan_.registros = t_.recorrido(o_.filtro);
    const auto& regs = plan_.registros;
    size_t niveles = d_.grupos.size();
    std::vector<std::vector<std::string>> claves(niveles);
    std::vector<uint32_t> ultima(niveles, 0);
    sumas_.assign(niveles + 1, std::vector<long long>(d_.columnas.size(), 0));
    cuentas_.assign(niveles + 1, 0);

    for (size_t i = 0; i < regs.size(); ++i) {
      uint32_t r = regs[i];
      // The outermost group level whose key changes with this record.
      size_t cambia = niveles;
      std::vector<std::vector<std::string>> nuevas(niveles);
      for (size_t n = 0; n < niveles; ++n) {
        for (const Fuente& f : grupos_[n]) nuevas[n].push_back(valor(f, r));
        if (cambia == niveles && (i == 0 || nuevas[n] != claves[n])) cambia = n;
      }
      if (i > 0) {
        for (size_t n = niveles; n-- > cambia;) cerrar_grupo(n, ultima[n]);
        bool salto = false;
        for (size_t n = cambia; n < niveles; ++n) salto = salto || d_.grupos[n].salto_pagina;
        if (salto) pagina_abierta_ = false;
      }
      fila_ = r;
      std::vector<Linea> bloque;
      for (size_t n = cambia; n < niveles; ++n) {
        claves[n] = nuevas[n];
        if (!d_.grupos[n].encabezado.vacia())
          bloque.push_back(linea_entera(TipoLinea::EncabezadoGrupo, evaluar(d_.grupos[n].encabezado, r, 0)));
      }
      detalle(r, bloque);
      poner(std::move(bloque));
      for (size_t n = 0; n <= niveles; ++n) {
        ++cuentas_[n];
        for (size_t c = 0; c < d_.columnas.size(); ++c)
          if (d_.columnas[c].total) sumas_[n][c] += texto::valor_numerico(valor(col_[c], r));
      }
      for (size_t n = 0; n < niveles; ++n) ultima[n] = r;
    }
    if (!regs.empty())
      for (size_t n = niveles; n-- > 0;) cerrar_grupo(n, ultima[n]);
    if (regs.empty() && !d_.vacio.empty()) poner({linea_entera(TipoLinea::Vacio, d_.vacio)});
    if (d_.total) {
      std::vector<Linea> b;
      pie(TipoLinea::Total, evaluar(d_.texto_total, regs.empty() ? std::nullopt : std::optional(regs.back()),
                                    cuentas_[niveles]),
          sumas_[niveles], b);
      poner(std::move(b));
    }
    if (plan_.paginas.empty()) abrir_pagina();
    if (d_.paginas) {
      size_t m = plan_.paginas.size();
      for (size_t p = 0; p < m; ++p) {
        auto& ls = plan_.paginas[p].lineas;
        ls.push_back({TipoLinea::Blanco, {}});
        Linea l{TipoLinea::Pie, {{0, g_.columnas, Alineacion::Derecha,
                                  latin1("Página ") + std::to_string(p + 1) + " de " + std::to_string(m)}}};
        ls.push_back(l);
      }
    }
    return std::move(plan_);
  }

 private:
  const Diseno& d_;
  const tabla::Tabla& t_;
  const Opciones& o_;
  Geometria g_;
  Plan plan_;
  std::vector<Fuente> col_;
  std::vector<int> x_;
  std::map<std::string, int> columna_de_;
  std::vector<std::vector<Fuente>> grupos_;
  std::vector<std::vector<long long>> sumas_;  // per group level, then the report
  std::vector<long long> cuentas_;
  std::optional<uint32_t> fila_;  // the record being listed, for page titles
  int capacidad_ = 0;
  int usadas_ = 0;
  bool pagina_abierta_ = false;

  Fuente resolver(const std::string& nombre) const {
    std::string n = minusculas(texto::recortar(nombre));
    if (auto it = o_.calculados.find(n); it != o_.calculados.end()) return {-1, &it->second};
    int p = t_.estructura().posicion(n);
    if (p < 0)
      throw ErrorDiseno(latin1("Diseño de informe «") + d_.nombre + latin1("»: nombra el campo «") + nombre +
                        latin1("», que la tabla no tiene."));
    return {p, nullptr};
  }

  void validar(const Plantilla& p) const {
    for (auto& parte : p.partes)
      if (parte.campo && parte.texto != "$cantidad") resolver(parte.texto);
  }

  std::string valor(const Fuente& f, uint32_t r) const {
    if (f.calculado) return (*f.calculado)(t_, r);
    return std::string(t_.valor(r, f.campo));
  }

  std::string evaluar(const Plantilla& p, std::optional<uint32_t> r, long long cantidad) const {
    std::string s;
    for (auto& parte : p.partes) {
      if (!parte.campo) {
        s += parte.texto;
      } else if (parte.texto == "$cantidad") {
        s += std::to_string(cantidad);
      } else if (r) {
        std::string v = valor(resolver(parte.texto), *r);
        if (parte.con_formato) {
          s += formatear(v, parte.formato);
        } else if (auto it = columna_de_.find(minusculas(parte.texto)); it != columna_de_.end()) {
          s += formatear(v, d_.columnas[it->second].formato);
        } else {
          s += texto::recortar(v);
        }
      }
    }
    return s;
  }

  Linea linea_entera(TipoLinea tipo, std::string texto, Alineacion a = Alineacion::Izquierda) const {
    if (static_cast<int>(texto.size()) > g_.columnas) texto.resize(static_cast<size_t>(g_.columnas));
    return {tipo, {{0, g_.columnas, a, std::move(texto)}}};
  }

  void detalle(uint32_t r, std::vector<Linea>& bloque) const {
    std::vector<std::vector<std::string>> partes;
    size_t alto = 1;
    for (size_t c = 0; c < d_.columnas.size(); ++c) {
      const Columna& col = d_.columnas[c];
      std::string v = formatear(valor(col_[c], r), col.formato);
      if (col.ajustar) {
        partes.push_back(partir(v, col.ancho));
      } else {
        if (static_cast<int>(v.size()) > col.ancho) v.resize(static_cast<size_t>(col.ancho));
        partes.push_back({v});
      }
      alto = std::max(alto, partes.back().size());
    }
    for (size_t k = 0; k < alto; ++k) {
      Linea l{TipoLinea::Detalle, {}};
      for (size_t c = 0; c < d_.columnas.size(); ++c)
        if (k < partes[c].size())
          l.celdas.push_back({x_[c], d_.columnas[c].ancho, d_.columnas[c].alineacion, partes[c][k]});
      bloque.push_back(std::move(l));
    }
  }

  // A footer: its text before the first summed column when it fits there,
  // otherwise on a line of its own, and the sums under their columns.
  void pie(TipoLinea tipo, std::string texto, const std::vector<long long>& sumas, std::vector<Linea>& b) const {
    std::vector<Celda> totales;
    for (size_t c = 0; c < d_.columnas.size(); ++c) {
      const Columna& col = d_.columnas[c];
      if (!col.total) continue;
      std::string v = col.formato == Formato::Importe ? importe(sumas[c]) : std::to_string(sumas[c]);
      if (static_cast<int>(v.size()) > col.ancho) v = std::string(static_cast<size_t>(col.ancho), '*');
      totales.push_back({x_[c], col.ancho, col.alineacion, v});
    }
    if (totales.empty()) {
      if (!texto.empty()) b.push_back(linea_entera(tipo, texto));
      return;
    }
    int hueco = totales.front().x - 1;
    Linea l{tipo, {}};
    if (!texto.empty()) {
      if (static_cast<int>(texto.size()) <= hueco) {
        l.celdas.push_back({0, hueco, Alineacion::Izquierda, texto});
      } else {
        b.push_back(linea_entera(tipo, texto));
      }
    }
    for (auto& c : totales) l.celdas.push_back(c);
    b.push_back(std::move(l));
  }

  void cerrar_grupo(size_t n, uint32_t ultima) {
    std::vector<Linea> b;
    pie(TipoLinea::PieGrupo, evaluar(d_.grupos[n].pie, ultima, cuentas_[n]), sumas_[n], b);
    poner(std::move(b));
    sumas_[n].assign(d_.columnas.size(), 0);
    cuentas_[n] = 0;
  }

  void abrir_pagina() {
    Pagina p;
    auto& ls = p.lineas;
    if (!d_.titulo.vacia()) ls.push_back(linea_entera(TipoLinea::Titulo, evaluar(d_.titulo, fila_, 0), Alineacion::Centro));
    if (!d_.subtitulo.vacia())
      ls.push_back(linea_entera(TipoLinea::Subtitulo, evaluar(d_.subtitulo, fila_, 0), Alineacion::Centro));
    if (d_.entidad)
      ls.push_back(linea_entera(TipoLinea::Entidad, encabezado_entidad(o_.codent, o_.noment, o_.desde, o_.hasta)));
    ls.push_back({TipoLinea::Blanco, {}});
    Linea enc{TipoLinea::Encabezados, {}}, regla{TipoLinea::Regla, {}};
    for (size_t c = 0; c < d_.columnas.size(); ++c) {
      const Columna& col = d_.columnas[c];
      enc.celdas.push_back({x_[c], col.ancho, col.alineacion, col.titulo.substr(0, static_cast<size_t>(col.ancho))});
      regla.celdas.push_back({x_[c], col.ancho, Alineacion::Izquierda, std::string(static_cast<size_t>(col.ancho), '-')});
    }
    ls.push_back(std::move(enc));
    ls.push_back(std::move(regla));
    plan_.paginas.push_back(std::move(p));
    usadas_ = 0;
    pagina_abierta_ = true;
  }

  // Puts lines that belong together on one page: on the current page when
  // they fit, else on a new one; a block longer than a page is split.
  void poner(std::vector<Linea>&& bloque) {
    if (bloque.empty()) return;
    int n = static_cast<int>(bloque.size());
    if (!pagina_abierta_ || (usadas_ + n > capacidad_ && usadas_ > 0)) abrir_pagina();
    for (Linea& l : bloque) {
      if (usadas_ >= capacidad_) abrir_pagina();
      plan_.paginas.back().lineas.push_back(std::move(l));
      ++usadas_;
    }
  }
};

}  // namespace

Plan armar_plan(const Diseno& d, const tabla::Tabla& t, const Opciones& o) { return Armador(d, t, o).armar(); }

}  // namespace quelvara::listados
