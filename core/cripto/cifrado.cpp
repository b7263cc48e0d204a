// The password cipher.
//
// Alphabet: the printable ISO 8859-1 characters, 0x20-0x7E and 0xA0-0xFF, 191
// in all, numbered in code order (the blank is numeral 0). Key: 32 bytes of
// PBKDF2-HMAC-SHA256 of the pass phrase with a fixed application salt, for
// AES-256. Passwords of 3 to 6 characters are enciphered with FF1 (empty
// tweak); those of 1 and 2 characters, too short for FF1, with a keyed
// permutation of all the strings of their length: the strings ordered by
// AES_K of a block naming the length and the string. Both are walked in cycles
// until the result has no blank at either end, which keeps the mapping
// one-to-one over the passwords without outer blanks, the only ones accepted.
//
// Changing any of these choices makes every stored password unreadable.
#include "core/cripto/cifrado.h"


#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

#include "core/cripto/aes.h"
#include "core/cripto/ff1.h"
#include "core/cripto/proveedor.h"

namespace quelvara::cripto {

namespace {

constexpr uint32_t radix = 191;
constexpr size_t longitud_maxima = 6;
constexpr size_t longitud_ff1 = 3;  // 191^3 >= 1,000,000; shorter ones are permuted
constexpr unsigned iteraciones = 50000;
constexpr char sal[] = "Quelvara/estado.clave/v1";
constexpr size_t vueltas_maximas = 1000000;  // never reached: a cycle returns to its start

int numeral(unsigned char c) {
  if (c >= 0x20 && c <= 0x7E) return c - 0x20;
  if (c >= 0xA0) return c - 0xA0 + 95;
  return -1;
}

char caracter(uint32_t n) { return static_cast<char>(n < 95 ? n + 0x20 : n - 95 + 0xA0); }

// The numerals of a password or cipher text: 1 to 6 characters of the
// alphabet, no blank at either end.
std::optional<std::vector<uint32_t>> a_numerales(std::string_view s) {
  if (s.empty() || s.size() > longitud_maxima || s.front() == ' ' || s.back() == ' ') return std::nullopt;
  std::vector<uint32_t> x;
  x.reserve(s.size());
  for (char c : s) {
    int n = numeral(static_cast<unsigned char>(c));
    if (n < 0) return std::nullopt;
    x.push_back(static_cast<uint32_t>(n));
  }
  return x;
}

std::string a_texto(const std::vector<uint32_t>& x) {
  std::string s;
  for (uint32_t n : x) s.push_back(caracter(n));
  return s;
}

bool blanco_exterior(const std::vector<uint32_t>& x) { return x.front() == 0 || x.back() == 0; }

using Clave = std::array<uint8_t, 32>;

std::optional<Clave> derivar(std::string_view frase) {
  Clave clave{};
  if (!proveedor::pbkdf2_sha256(frase, std::string_view(sal, sizeof sal - 1), iteraciones, clave)) return std::nullopt;
  return clave;
}

// A keyed permutation of the strings of one short length, as two tables:
// `orden` the strings in their keyed order, `rango` each string's place.
struct Permutacion {
  std::vector<uint16_t> orden, rango;
};

class Cifrador {
 public:
  explicit Cifrador(const Clave& clave) : aes_(clave), ff1_(clave, radix) {}
  bool valido() const { return aes_.valida() && ff1_.valida(); }

  std::optional<std::vector<uint32_t>> aplicar(std::vector<uint32_t> x, bool cifra) {
    for (size_t vuelta = 0; vuelta < vueltas_maximas; ++vuelta) {
      std::optional<std::vector<uint32_t>> y;
      if (x.size() >= longitud_ff1) {
        y = cifra ? ff1_.cifrar(x) : ff1_.descifrar(x);
      } else {
        y = permutar(x, cifra);
      }
      if (!y) return std::nullopt;
      if (!blanco_exterior(*y)) return y;
      x = std::move(*y);
    }
    return std::nullopt;
  }

 private:
  std::optional<std::vector<uint32_t>> permutar(const std::vector<uint32_t>& x, bool cifra) {
    const Permutacion* p = permutacion(x.size());
    if (!p) return std::nullopt;
    uint32_t v = 0;
    for (uint32_t d : x) v = v * radix + d;
    v = cifra ? p->rango[v] : p->orden[v];
    std::vector<uint32_t> y(x.size());
    for (size_t i = y.size(); i-- > 0;) {
      y[i] = v % radix;
      v /= radix;
    }
    return y;
  }

  // Built on first use: 191 or 36,481 AES blocks and a sort.
  const Permutacion* permutacion(size_t n) {
    Permutacion& p = cortas_[n - 1];
    if (!p.orden.empty()) return &p;
    const uint32_t total = n == 1 ? radix : radix * radix;
    std::vector<std::pair<uint64_t, uint16_t>> marcas(total);
    // The block is kept apart from every block FF1 enciphers with the same
    // key by its first byte (FF1's own blocks begin with 1).
    uint8_t bloque[16] = {0x02, 'p', 'e', 'r', 'm', static_cast<uint8_t>(n), radix >> 8, radix & 0xFF};
    for (uint32_t v = 0; v < total; ++v) {
      bloque[14] = static_cast<uint8_t>(v >> 8);
      bloque[15] = static_cast<uint8_t>(v);
      uint8_t salida[16];
      if (!aes_.cifrar(bloque, salida)) return nullptr;
      uint64_t marca = 0;
      for (int i = 0; i < 8; ++i) marca = marca << 8 | salida[i];
      marcas[v] = {marca, static_cast<uint16_t>(v)};
    }
    std::sort(marcas.begin(), marcas.end());
    p.orden.resize(total);
    p.rango.resize(total);
    for (uint32_t i = 0; i < total; ++i) {
      p.orden[i] = marcas[i].second;
      p.rango[marcas[i].second] = static_cast<uint16_t>(i);
    }
    return &p;
  }

  BloqueAes aes_;
  Ff1 ff1_;
  std::array<Permutacion, longitud_ff1 - 1> cortas_;
};

// The cipher of the last pass phrase used: the derivation is deliberately
// slow and the access screen uses one phrase for the whole run.
std::mutex cerrojo;
std::string frase_en_uso;
std::unique_ptr<Cifrador> cifrador_en_uso;

Cifrador* cifrador(std::string_view frase) {
  if (frase.empty()) return nullptr;
  if (cifrador_en_uso && frase == frase_en_uso) return cifrador_en_uso.get();
  auto clave = derivar(frase);
  if (!clave) return nullptr;
  auto c = std::make_unique<Cifrador>(*clave);
  proveedor::borrar(clave->data(), clave->size());
  if (!c->valido()) return nullptr;
  if (!frase_en_uso.empty()) proveedor::borrar(frase_en_uso.data(), frase_en_uso.size());
  frase_en_uso.assign(frase);
  cifrador_en_uso = std::move(c);
  return cifrador_en_uso.get();
}

std::optional<std::string> aplicar(std::string_view texto, std::string_view frase, bool cifra) {
  auto x = a_numerales(texto);
  if (!x) return std::nullopt;
  std::lock_guard<std::mutex> guarda(cerrojo);
  Cifrador* c = cifrador(frase);
  if (!c) return std::nullopt;
  auto y = c->aplicar(std::move(*x), cifra);
  if (!y) return std::nullopt;
  return a_texto(*y);
}

}  // namespace

bool disponible() { return proveedor::disponible(); }

std::optional<std::string> cifrar(std::string_view clave, std::string_view frase) {
  return aplicar(clave, frase, true);
}

std::optional<std::string> descifrar(std::string_view cifrada, std::string_view frase) {
  return aplicar(cifrada, frase, false);
}

}  // namespace quelvara::cripto
