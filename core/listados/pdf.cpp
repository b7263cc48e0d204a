#include "core/listados/pdf.h"

#include <zlib.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include "core/comun/texto.h"
#include "platform/paralelo.h"
#include "platform/plataforma.h"

namespace quelvara::listados {

namespace {

constexpr double kPuntosPorMm = 72.0 / 25.4;
// Courier's ascender and descender, in ems.
constexpr double kAscenso = 0.629, kDescenso = 0.157;

// A number with at most two decimals, as PDF writes it.
void numero(std::string& s, double v) {
  long long c = std::llround(v * 100);
  if (c < 0) {
    s += '-';
    c = -c;
  }
  char b[24];
  auto [fin, ec] = std::to_chars(b, b + sizeof b, c / 100);
  s.append(b, fin);
  if (c % 100) {
    s += '.';
    s += static_cast<char>('0' + c % 100 / 10);
    if (c % 10) s += static_cast<char>('0' + c % 10);
  }
}

// A PDF literal string of ISO 8859-1 text (the WinAnsi code of every
// printable Latin-1 character is the same byte).
void literal(std::string& s, std::string_view t) {
  s += '(';
  for (unsigned char c : t) {
    if (c == '(' || c == ')' || c == '\\') {
      s += '\\';
      s += static_cast<char>(c);
    } else if (c < 32 || c >= 127) {
      s += '\\';
      s += static_cast<char>('0' + (c >> 6));
      s += static_cast<char>('0' + ((c >> 3) & 7));
      s += static_cast<char>('0' + (c & 7));
    } else {
      s += static_cast<char>(c);
    }
  }
  s += ')';
}

bool resaltada(TipoLinea t) {
  return t == TipoLinea::Titulo || t == TipoLinea::Encabezados || t == TipoLinea::EncabezadoGrupo ||
         t == TipoLinea::PieGrupo || t == TipoLinea::Total;
}

// The content stream of page n, compressed.
std::string contenido(const Plan& plan, size_t n) {
  const Geometria& g = plan.geometria;
  const double alto = g.alto_mm * kPuntosPorMm, margen = plan.margen * kPuntosPorMm;
  const double base = (g.paso_y_pt - (kAscenso + kDescenso) * plan.letra) / 2 + kAscenso * plan.letra;
  const Pagina p = plan.pagina(n);
  std::string s = "BT\n";
  std::string reglas;
  int fuente = 0;
  for (size_t i = 0; i < p.lineas.size(); ++i) {
    const Linea& l = p.lineas[i];
    const size_t fila = l.tipo == TipoLinea::Pie ? static_cast<size_t>(g.lineas - 1) : i;
    const double arriba = alto - margen - static_cast<double>(fila) * g.paso_y_pt;
    if (l.tipo == TipoLinea::Regla) {
      const double y = arriba - g.paso_y_pt / 2;
      for (const Celda& c : l.celdas) {
        numero(reglas, margen + c.x * g.paso_x_pt);
        reglas += ' ';
        numero(reglas, y);
        reglas += " m ";
        numero(reglas, margen + (c.x + c.ancho) * g.paso_x_pt);
        reglas += ' ';
        numero(reglas, y);
        reglas += " l S\n";
      }
      continue;
    }
    const std::string t = l.como_texto();
    const size_t desde = t.find_first_not_of(' ');
    if (desde == std::string::npos) continue;
    const int f = resaltada(l.tipo) ? 2 : 1;
    if (f != fuente) {
      s += f == 2 ? "/F2 " : "/F1 ";
      numero(s, plan.letra);
      s += " Tf\n";
      fuente = f;
    }
    s += "1 0 0 1 ";
    numero(s, margen + static_cast<double>(desde) * g.paso_x_pt);
    s += ' ';
    numero(s, arriba - base);
    s += " Tm ";
    literal(s, std::string_view(t).substr(desde));
    s += " Tj\n";
  }
  s += "ET\n";
  if (!reglas.empty()) s += "0.5 w\n" + reglas;
  uLongf largo = compressBound(static_cast<uLong>(s.size()));
  std::string z(largo, '\0');
  if (compress2(reinterpret_cast<Bytef*>(z.data()), &largo, reinterpret_cast<const Bytef*>(s.data()),
                static_cast<uLong>(s.size()), 1) != Z_OK)
    throw std::runtime_error("No se pudo comprimir una página del PDF.");  // what() is UTF-8
  z.resize(largo);
  return z;
}

// The file being written, through a buffer, with the offset of every object.
class Escritor {
 public:
  explicit Escritor(plataforma::Escritura& f) : f_(f) { bufer_.reserve(kBufer); }
  void escribir(std::string_view s) {
    bufer_ += s;
    pos_ += s.size();
    if (bufer_.size() >= kBufer) vaciar();
  }
  void objeto(size_t numero, std::string_view cuerpo) {
    if (desplazamientos_.size() <= numero) desplazamientos_.resize(numero + 1, 0);
    desplazamientos_[numero] = pos_;
    escribir(std::to_string(numero) + " 0 obj\n");
    escribir(cuerpo);
    escribir("\nendobj\n");
  }
  void flujo(size_t numero, const std::string& datos) {
    if (desplazamientos_.size() <= numero) desplazamientos_.resize(numero + 1, 0);
    desplazamientos_[numero] = pos_;
    escribir(std::to_string(numero) + " 0 obj\n<< /Length " + std::to_string(datos.size()) +
             " /Filter /FlateDecode >>\nstream\n");
    escribir(datos);
    escribir("\nendstream\nendobj\n");
  }
  void cerrar(size_t raiz, size_t info) {
    const uint64_t xref = pos_;
    std::string s = "xref\n0 " + std::to_string(desplazamientos_.size()) + "\n0000000000 65535 f \n";
    char b[24];
    for (size_t i = 1; i < desplazamientos_.size(); ++i) {
      std::snprintf(b, sizeof b, "%010llu 00000 n \n", static_cast<unsigned long long>(desplazamientos_[i]));
      s += b;
    }
    s += "trailer\n<< /Size " + std::to_string(desplazamientos_.size()) + " /Root " + std::to_string(raiz) +
         " 0 R /Info " + std::to_string(info) + " 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
    escribir(s);
    vaciar();
  }

 private:
  static constexpr size_t kBufer = size_t{1} << 20;
  void vaciar() {
    f_.escribir(bufer_);
    bufer_.clear();
  }
  plataforma::Escritura& f_;
  std::string bufer_;
  uint64_t pos_ = 0;
  std::vector<uint64_t> desplazamientos_;
};

}  // namespace

bool escribir_pdf(const Plan& plan, const std::filesystem::path& archivo, std::string_view titulo,
                  const SeguirPdf& seguir, unsigned cuantos) {
  const size_t m = plan.cantidad_paginas();
  // Stopped by `seguir`: the temporary file goes, the old one stays.
  struct Parado {};
  try {
    plataforma::escribir_atomico(archivo, [&](plataforma::Escritura& f) {
      Escritor w(f);
      w.escribir("%PDF-1.4\n%\xe2\xe3\xcf\xd3\n");
      // Objects: 1 catalogue, 2 page tree, 3 and 4 the fonts, 5 the document
      // information, then each page and its content.
      const auto pagina_obj = [](size_t n) { return 6 + 2 * n; };
      std::string ancho, alto;
      numero(ancho, plan.geometria.ancho_mm * kPuntosPorMm);
      numero(alto, plan.geometria.alto_mm * kPuntosPorMm);
      w.objeto(1, "<< /Type /Catalog /Pages 2 0 R >>");
      w.objeto(3, "<< /Type /Font /Subtype /Type1 /BaseFont /Courier /Encoding /WinAnsiEncoding >>");
      w.objeto(4, "<< /Type /Font /Subtype /Type1 /BaseFont /Courier-Bold /Encoding /WinAnsiEncoding >>");
      std::string info = "<< /Title ";
      literal(info, titulo);
      info += " /Creator (Quelvara) /Producer (Quelvara) >>";
      w.objeto(5, info);

      // Batches of pages formed on every thread, written in order.
      const unsigned hilos = cuantos > 0 ? cuantos : paralelo::hilos(16);
      const size_t lote = static_cast<size_t>(hilos) * 32;
      std::vector<std::string> hechos(lote);
      if (m > 0) plan.pagina(0);  // what the computed fields look up is ready before the threads share it
      for (size_t desde = 0; desde < m; desde += lote) {
        const size_t hasta = std::min(m, desde + lote);
        paralelo::en_hilos(hilos, [&](unsigned k) {
          for (size_t n = desde + k; n < hasta; n += hilos) hechos[n - desde] = contenido(plan, n);
        });
        for (size_t n = desde; n < hasta; ++n) {
          w.objeto(pagina_obj(n),
                   "<< /Type /Page /Parent 2 0 R /Contents " + std::to_string(pagina_obj(n) + 1) + " 0 R >>");
          w.flujo(pagina_obj(n) + 1, hechos[n - desde]);
          hechos[n - desde].clear();
          if (seguir && !seguir(n + 1)) throw Parado{};
        }
      }
      std::string hijos = "<< /Type /Pages /MediaBox [0 0 " + ancho + " " + alto +
                          "] /Resources << /Font << /F1 3 0 R /F2 4 0 R >> >> /Count " + std::to_string(m) +
                          " /Kids [";
      for (size_t n = 0; n < m; ++n) hijos += std::to_string(pagina_obj(n)) + " 0 R ";
      hijos += "] >>";
      w.objeto(2, hijos);
      w.cerrar(1, 5);
    });
  } catch (const Parado&) {
    return false;
  } catch (const std::system_error&) {
    return false;
  }
  return true;
}

}  // namespace quelvara::listados
