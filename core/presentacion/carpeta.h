// Where the presentation files go: the base folder found in the program's
// path, the folder of the day under base/present, and the cleaning of that
// folder before a second generation on the same day.
#pragma once

#include <ctime>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace quelvara::presentacion {

// The installation folder name looked for in the program's path.
inline constexpr std::string_view nombre_instalacion = "Quelvara_nordo";

// The path text up to and including its first folder named Quelvara_nordo
// (in any letter case, kept as the path writes it); both '\' and '/' separate
// folders. Nothing when the path holds no such folder.
std::optional<std::string> carpeta_base(std::string_view ruta_programa);

// The volume the message about free space names: the drive ("D:") of a path
// that begins with one, otherwise the base folder itself.
std::string unidad(std::string_view base);

// YYYYMMDD of a calendar date, and of the computer's date today.
std::string fecha_carpeta(const std::tm& fecha);
std::string fecha_de_hoy();

// Empties the folder of the day of what an earlier generation left, never
// reaching outside it: an entry whose name begins with "DISK" (any case) goes,
// a link as a link and a folder with everything in it (links inside it are
// removed, never followed); other folders, and links to folders, stay; then
// every other entry directly in the folder that is not a folder (files, links
// to files, broken links) is deleted, but for the files named in `conservar`
// (the new presentation files, written before the cleaning so that a failure
// leaves the folder as it was). Throws std::filesystem::filesystem_error.
void limpiar_carpeta_del_dia(const std::filesystem::path& carpeta, const std::set<std::string>& conservar = {});

// base/present/fecha, created (with base/present) when missing.
std::filesystem::path carpeta_del_dia(const std::filesystem::path& base, std::string_view fecha);

// True for the name of a folder of the day: eight digits (YYYYMMDD).
bool es_carpeta_del_dia(std::string_view nombre);

// The latest presentation written under base/present: of the folders named
// by a date (YYYYMMDD), the latest that holds the three presentation files;
// none when no folder does (or base/present is missing). Links are not
// followed.
std::optional<std::filesystem::path> ultima_presentacion(const std::filesystem::path& base);

}  // namespace quelvara::presentacion
