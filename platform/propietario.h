// Who owns a file and who may use it: the checks of a settings file that
// holds a secret.
#pragma once

#include <filesystem>

namespace quelvara::plataforma {

// True when the file belongs to the user running the program. False when it
// belongs to another user or cannot be examined.
bool del_usuario_actual(const std::filesystem::path& archivo);

// True when only the file's owner may use it: on POSIX no permission bit for
// the group or others; on Windows an access list that grants access to no one
// but the owner, the administrators and the system. False when it cannot be
// examined.
bool solo_del_propietario(const std::filesystem::path& archivo);

}  // namespace quelvara::plataforma
