#include "core/comun/texto.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace quelvara::texto {

std::string latin1(std::string_view u) {
  std::string r;
  r.reserve(u.size());
  for (size_t i = 0; i < u.size();) {
    unsigned char c = static_cast<unsigned char>(u[i]);
    if (c < 0x80) {
      r.push_back(static_cast<char>(c));
      ++i;
      continue;
    }
    int n = (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 0;
    bool valido = n > 0 && i + n <= u.size();
    unsigned cp = 0;
    if (valido) {
      cp = c & (0x7F >> n);
      for (int k = 1; k < n; ++k) {
        unsigned char d = static_cast<unsigned char>(u[i + k]);
        if ((d & 0xC0) != 0x80) {
          valido = false;
          break;
        }
        cp = (cp << 6) | (d & 0x3F);
      }
    }
    if (!valido) {
      r.push_back(static_cast<char>(c));
      ++i;
      continue;
    }
    r.push_back(cp <= 0xFF ? static_cast<char>(cp) : '?');
    i += n;
  }
  return r;
}

std::string utf8(std::string_view l) {
  std::string r;
  r.reserve(l.size() + l.size() / 8);
  anexar_utf8(r, l);
  return r;
}

void anexar_utf8(std::string& r, std::string_view l) {
  for (char ch : l) {
    unsigned char c = static_cast<unsigned char>(ch);
    if (c < 0x80) {
      r.push_back(ch);
    } else {
      r.push_back(static_cast<char>(0xC0 | (c >> 6)));
      r.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }
}

std::string_view recortar_izq(std::string_view s) {
  size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  return s.substr(i);
}

std::string_view recortar_der(std::string_view s) {
  size_t n = s.size();
  while (n > 0 && s[n - 1] == ' ') --n;
  return s.substr(0, n);
}

std::string_view recortar(std::string_view s) { return recortar_der(recortar_izq(s)); }

namespace {

// Whether a byte has an upper case 0x20 below it: a-z and the accented lower
// case (0xE0..0xFE but 0xF7). Without branches, so that loops over it turn
// many bytes at once.
inline bool sube(unsigned char c) {
  return (static_cast<unsigned char>(c - 'a') < 26) | ((static_cast<unsigned char>(c - 0xE0) < 31) & (c != 0xF7));
}

// The upper case of every byte, computed once.
const std::array<char, 256>& tabla_mayusculas() {
  static const std::array<char, 256> t = [] {
    std::array<char, 256> m{};
    for (int i = 0; i < 256; ++i) {
      const unsigned char c = static_cast<unsigned char>(i);
      m[static_cast<size_t>(i)] = static_cast<char>(sube(c) ? c - 0x20 : c);
    }
    return m;
  }();
  return t;
}

// The lower case of every byte: the inverse of the upper case.
const std::array<char, 256>& tabla_minusculas() {
  static const std::array<char, 256> t = [] {
    std::array<char, 256> m{};
    for (int i = 0; i < 256; ++i) m[static_cast<size_t>(i)] = static_cast<char>(i);
    const std::array<char, 256>& may = tabla_mayusculas();
    for (int i = 0; i < 256; ++i) {
      const unsigned char M = static_cast<unsigned char>(may[static_cast<size_t>(i)]);
      if (M != i) m[M] = static_cast<char>(i);
    }
    return m;
  }();
  return t;
}

}  // namespace

char mayuscula(char ch) { return tabla_mayusculas()[static_cast<unsigned char>(ch)]; }

namespace {

#if defined(__SSE2__)
// Sixteen bytes at once, as sube(): the bytes that rise (a-z, and
// 0xE0..0xFE but 0xF7) where the mark is not 0 lose 0x20. A byte lies in
// [desde, desde + n) when, moved down by desde and by 128, it is below
// n - 128 as a signed byte: one addition and one comparison a range.
inline __m128i en_rango(__m128i v, int desde, int n) {
  return _mm_cmplt_epi8(_mm_add_epi8(v, _mm_set1_epi8(static_cast<char>(-128 - desde))),
                        _mm_set1_epi8(static_cast<char>(n - 128)));
}
inline __m128i mayusculas_16(__m128i v, __m128i marcas) {
  const __m128i minuscula = en_rango(v, 'a', 26);
  const __m128i division = _mm_cmpeq_epi8(v, _mm_set1_epi8(static_cast<char>(0xF7)));
  const __m128i acentuada = _mm_andnot_si128(division, en_rango(v, 0xE0, 31));
  const __m128i marcada = _mm_andnot_si128(_mm_cmpeq_epi8(marcas, _mm_setzero_si128()), _mm_set1_epi8(0x20));
  return _mm_sub_epi8(v, _mm_and_si128(_mm_or_si128(minuscula, acentuada), marcada));
}
#endif

}  // namespace

void a_mayusculas(char* s, size_t largo) {
  for (size_t i = 0; i < largo; ++i) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    s[i] = static_cast<char>(c - (sube(c) ? 0x20 : 0));
  }
}

void a_mayusculas_marcadas(char* s, const unsigned char* marcas, size_t largo) {
  size_t i = 0;
#if defined(__SSE2__)
  if (largo >= 16) {
    const auto de = [&](size_t k) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + k));
      const __m128i m = _mm_loadu_si128(reinterpret_cast<const __m128i*>(marcas + k));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(s + k), mayusculas_16(v, m));
    };
    for (; i + 16 <= largo; i += 16) de(i);
    // The last bytes in a run of sixteen that ends with the text: the upper
    // case of an upper case is itself, so the bytes turned twice stay right.
    if (i < largo) de(largo - 16);
    return;
  }
#endif
  for (; i < largo; ++i) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    s[i] = static_cast<char>(c - (static_cast<unsigned>((marcas[i] != 0) & sube(c)) << 5));
  }
}

std::string mayusculas(std::string_view s) {
  std::string r(s);
  a_mayusculas(r);
  return r;
}

char minuscula(char ch) { return tabla_minusculas()[static_cast<unsigned char>(ch)]; }

std::string minusculas(std::string_view s) {
  const std::array<char, 256>& t = tabla_minusculas();
  std::string r(s);
  for (char& c : r) c = t[static_cast<unsigned char>(c)];
  return r;
}

bool iguales_sin_caso(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  const std::array<char, 256>& t = tabla_mayusculas();
  for (size_t i = 0; i < a.size(); ++i)
    if (t[static_cast<unsigned char>(a[i])] != t[static_cast<unsigned char>(b[i])]) return false;
  return true;
}

std::string ajustar(std::string_view s, size_t ancho) {
  std::string r(s.substr(0, std::min(s.size(), ancho)));
  r.resize(ancho, ' ');
  return r;
}

std::string ceros(long long n, size_t ancho) {
  bool negativo = n < 0;
  unsigned long long m = negativo ? 0ULL - static_cast<unsigned long long>(n) : static_cast<unsigned long long>(n);
  std::string dig = std::to_string(m);
  size_t lugar = negativo ? (ancho > 0 ? ancho - 1 : 0) : ancho;
  if (dig.size() < lugar) dig.insert(0, lugar - dig.size(), '0');
  return negativo ? "-" + dig : dig;
}

long long valor_numerico(std::string_view s) {
  const char* p = s.data();
  const char* const fin = p + s.size();
  while (p < fin && *p == ' ') ++p;
  bool negativo = false;
  if (p < fin && (*p == '+' || *p == '-')) {
    negativo = *p == '-';
    ++p;
  }
  long long v = 0;
  const long long tope = std::numeric_limits<long long>::max() / 10 - 9;
  for (; p < fin && static_cast<unsigned char>(*p - '0') < 10; ++p)
    if (v < tope) v = v * 10 + (*p - '0');
  return negativo ? -v : v;
}

int comparar(std::string_view a, std::string_view b) {
  size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  std::string_view resto = a.size() > n ? a.substr(n) : b.substr(n);
  int signo = a.size() > n ? 1 : -1;
  for (char ch : resto) {
    unsigned char c = static_cast<unsigned char>(ch);
    if (c != ' ') return c > ' ' ? signo : -signo;
  }
  return 0;
}

bool iguales(std::string_view a, std::string_view b) { return comparar(a, b) == 0; }

std::string con_miles(long long n) {
  const bool negativo = n < 0;
  const unsigned long long v = negativo ? 0ULL - static_cast<unsigned long long>(n)
                                        : static_cast<unsigned long long>(n);
  const std::string digitos = std::to_string(v);
  std::string r = negativo ? "-" : "";
  for (size_t i = 0; i < digitos.size(); ++i) {
    if (i > 0 && (digitos.size() - i) % 3 == 0) r.push_back('.');
    r.push_back(digitos[i]);
  }
  return r;
}

std::string para_nombre_de_archivo(std::string_view s) {
  // The base letter of each byte from 0xC0 to 0xFF (0 where there is none).
  static constexpr char kBase[] =
      "aaaaaaaceeeeiiiidnooooo\0ouuuuyts"   // À..ß
      "aaaaaaaceeeeiiiidnooooo\0ouuuuyty";  // à..ÿ
  std::string r;
  for (char ch : s) {
    const unsigned char c = static_cast<unsigned char>(ch);
    char b = 0;
    if (c >= 'A' && c <= 'Z') b = static_cast<char>(c - 'A' + 'a');
    else if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-') b = static_cast<char>(c);
    else if (c >= 0xC0) b = kBase[c - 0xC0];
    else if (c == ' ' || c == '_') b = '_';
    if (b == 0 || (b == '_' && (r.empty() || r.back() == '_'))) continue;
    r += b;
    if (c == 0xC6 || c == 0xE6) r += 'e';  // Æ æ
    if (c == 0xDF) r += 's';               // ß
  }
  while (!r.empty() && r.back() == '_') r.pop_back();
  return r;
}

}  // namespace quelvara::texto
