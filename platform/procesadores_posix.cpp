// The processors on Linux: the thread's affinity mask, and the CPU quota of
// the process's control group. A thread is moved by narrowing its mask to
// one processor, which moves it there at once, and widening it back, which
// leaves it where it is.
#include "platform/procesadores.h"

#include <sched.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>

namespace quelvara::plataforma {

namespace {

namespace fs = std::filesystem;

std::optional<long long> numero_de(std::string_view t) {
  long long n = 0;
  size_t i = 0;
  const bool negativo = !t.empty() && t[0] == '-';
  if (negativo) i = 1;
  if (i == t.size()) return std::nullopt;
  for (; i < t.size(); ++i) {
    if (t[i] < '0' || t[i] > '9' || n > 1000000000000LL) return std::nullopt;
    n = n * 10 + (t[i] - '0');
  }
  return negativo ? -n : n;
}

std::string primera_linea(const fs::path& archivo) {
  std::ifstream f(archivo);
  std::string linea;
  std::getline(f, linea);
  return linea;
}

// Processors a quota of `cuota` microseconds every `periodo` allows, rounded
// up; 0 for no quota.
unsigned procesadores_de_cuota(long long cuota, long long periodo) {
  if (cuota <= 0 || periodo <= 0) return 0;
  return static_cast<unsigned>(std::min<long long>((cuota + periodo - 1) / periodo, 1 << 20));
}

// Version 2: "max 100000" (none) or "200000 100000".
unsigned cuota_v2(const fs::path& carpeta) {
  const std::string linea = primera_linea(carpeta / "cpu.max");
  const size_t blanco = linea.find(' ');
  if (blanco == std::string::npos) return 0;
  const auto cuota = numero_de(std::string_view(linea).substr(0, blanco));
  const auto periodo = numero_de(std::string_view(linea).substr(blanco + 1));
  return cuota && periodo ? procesadores_de_cuota(*cuota, *periodo) : 0;
}

// Version 1: cpu.cfs_quota_us (-1 for none) over cpu.cfs_period_us.
unsigned cuota_v1(const fs::path& carpeta) {
  const auto cuota = numero_de(primera_linea(carpeta / "cpu.cfs_quota_us"));
  const auto periodo = numero_de(primera_linea(carpeta / "cpu.cfs_period_us"));
  return cuota && periodo ? procesadores_de_cuota(*cuota, *periodo) : 0;
}

// The smallest quota from `carpeta` up to `raiz` (both included).
template <class Cuota>
unsigned menor_hasta(fs::path carpeta, const fs::path& raiz, Cuota cuota) {
  unsigned menor = 0;
  for (;;) {
    if (const unsigned c = cuota(carpeta); c > 0 && (menor == 0 || c < menor)) menor = c;
    if (carpeta == raiz || !carpeta.has_relative_path() || carpeta.parent_path() == carpeta) break;
    carpeta = carpeta.parent_path();
  }
  return menor;
}

bool tiene_controlador(std::string_view lista, std::string_view nombre) {
  while (!lista.empty()) {
    const size_t coma = lista.find(',');
    if (lista.substr(0, coma) == nombre) return true;
    if (coma == std::string_view::npos) break;
    lista.remove_prefix(coma + 1);
  }
  return false;
}

}  // namespace

unsigned cuota_cgroup(const fs::path& montaje, std::string_view propio) {
  unsigned menor = 0;
  const auto tomar = [&](unsigned c) {
    if (c > 0 && (menor == 0 || c < menor)) menor = c;
  };
  // Each line: "id:controllers:/path"; version 2 is "0::/path".
  while (!propio.empty()) {
    const size_t fin = propio.find('\n');
    const std::string_view linea = propio.substr(0, fin);
    propio.remove_prefix(fin == std::string_view::npos ? propio.size() : fin + 1);
    const size_t a = linea.find(':');
    const size_t b = a == std::string_view::npos ? a : linea.find(':', a + 1);
    if (b == std::string_view::npos) continue;
    const std::string_view controladores = linea.substr(a + 1, b - a - 1);
    const fs::path ruta = fs::path(std::string(linea.substr(b + 1))).relative_path();
    if (controladores.empty()) {
      tomar(menor_hasta(montaje / ruta, montaje, cuota_v2));
    } else if (tiene_controlador(controladores, "cpu")) {
      // Mounted under the list's own name ("cpu,cpuacct") or as "cpu"; in a
      // container the group's own folder is often the mount itself.
      for (const fs::path& raiz : {montaje / std::string(controladores), montaje / "cpu"}) {
        std::error_code e;
        if (!fs::is_directory(raiz, e)) continue;
        const fs::path carpeta = fs::is_directory(raiz / ruta, e) ? raiz / ruta : raiz;
        tomar(menor_hasta(carpeta, raiz, cuota_v1));
        break;
      }
    }
  }
  return menor;
}

unsigned procesadores_disponibles() {
  // The quota is read once: it is a setting of the deployment, not of the moment.
  static const unsigned cuota = [] {
    std::ifstream f("/proc/self/cgroup");
    const std::string propio((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    return cuota_cgroup("/sys/fs/cgroup", propio);
  }();
  cpu_set_t permitidos;
  CPU_ZERO(&permitidos);
  unsigned n = sched_getaffinity(0, sizeof permitidos, &permitidos) == 0
                   ? static_cast<unsigned>(CPU_COUNT(&permitidos))
                   : std::thread::hardware_concurrency();
  if (cuota > 0 && (n == 0 || cuota < n)) n = cuota;
  return n > 0 ? n : 1;
}

std::vector<int> procesadores() {
  cpu_set_t permitidos;
  CPU_ZERO(&permitidos);
  if (sched_getaffinity(0, sizeof permitidos, &permitidos) != 0) return {};
  std::vector<int> r;
  const int aqui = sched_getcpu();
  if (aqui >= 0 && aqui < CPU_SETSIZE && CPU_ISSET(aqui, &permitidos)) r.push_back(aqui);
  for (int c = 0; c < CPU_SETSIZE; ++c)
    if (c != aqui && CPU_ISSET(c, &permitidos)) r.push_back(c);
  return r;
}

int procesador_actual() noexcept { return sched_getcpu(); }

void situar_hilo(int p) noexcept {
  if (p < 0 || p >= CPU_SETSIZE) return;
  cpu_set_t permitidos, solo;
  CPU_ZERO(&permitidos);
  if (sched_getaffinity(0, sizeof permitidos, &permitidos) != 0 || !CPU_ISSET(p, &permitidos)) return;
  CPU_ZERO(&solo);
  CPU_SET(p, &solo);
  if (sched_setaffinity(0, sizeof solo, &solo) == 0) sched_setaffinity(0, sizeof permitidos, &permitidos);
}

}  // namespace quelvara::plataforma
