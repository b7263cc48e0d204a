// The power-cut simulation behind plataforma::simular_corte_de_luz(): the
// platform's file operations report here, and while it is on, every change
// not yet flushed is kept in a log, to be lost (in part) at the cut. Not for
// use outside platform/.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string_view>

namespace quelvara::plataforma::simulacion {

#if defined(QUELVARA_COSTURAS)
bool activa();
// Called first by every operation that changes a file: counts it, and at the
// chosen one cuts the power (throws EIO then, and for every later one).
void operar();
// Reports, right before it is done: a write of `datos` at `posicion`; a cut
// to `tamanio`; a file about to be created or emptied; a rename; a removal.
void escritura(int fd, const std::filesystem::path& archivo, uint64_t posicion, std::string_view datos);
void truncado(int fd, const std::filesystem::path& archivo, uint64_t tamanio);
void creacion(const std::filesystem::path& archivo);
void renombre(const std::filesystem::path& de, const std::filesystem::path& a);
void borrado(const std::filesystem::path& archivo);
// Reports a flush: of a file's data, of a folder's entries.
void volcado(int fd);
void volcado_carpeta(const std::filesystem::path& carpeta);
#else
constexpr bool activa() { return false; }
inline void operar() {}
inline void escritura(int, const std::filesystem::path&, uint64_t, std::string_view) {}
inline void truncado(int, const std::filesystem::path&, uint64_t) {}
inline void creacion(const std::filesystem::path&) {}
inline void renombre(const std::filesystem::path&, const std::filesystem::path&) {}
inline void borrado(const std::filesystem::path&) {}
inline void volcado(int) {}
inline void volcado_carpeta(const std::filesystem::path&) {}
#endif

}  // namespace quelvara::plataforma::simulacion
