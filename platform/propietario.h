// Who owns a file: the check that a settings file belongs to the user running
// the program.
#pragma once

#include <filesystem>

namespace quelvara::plataforma {

// True when the file belongs to the user running the program. False when it
// belongs to another user or cannot be examined.
bool del_usuario_actual(const std::filesystem::path& archivo);

}  // namespace quelvara::plataforma
