// The path by which a program of the machine running the tests (poppler's
// tools, say) opens a file the tests wrote. Under wine the tests see the
// host's files on Z: and keep their temporary folders inside the wine
// prefix, so the host's program needs the host's path; elsewhere it is the
// path itself.
#pragma once

#include <filesystem>
#include <string>

namespace quelvara::prueba {

// UTF-8.
std::string ruta_para_el_anfitrion(const std::filesystem::path& ruta);

// True under wine: a program of the host started from here gets no process
// handle to wait on and none of our pipes, so its output must come back
// through a file.
bool bajo_wine();

}  // namespace quelvara::prueba
