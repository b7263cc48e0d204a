// Who owns a file and who may use it: the checks of a settings file that
// holds a secret.
#pragma once

#include <filesystem>

namespace quelvara::plataforma {

// True when the file belongs to the user running the program (on Windows
// also to the Administrators, as an installer run with their rights leaves
// it). False when it belongs to another user or cannot be examined.
bool del_usuario_actual(const std::filesystem::path& archivo);

// True when only the file's owner may use it: on POSIX no permission bit for
// the group or others; on Windows an access list that lets no one but the
// user, SYSTEM and the Administrators read or change it (grants of nothing
// but waiting on it or reading its attributes and its list aside). False
// when it cannot be examined.
bool solo_del_propietario(const std::filesystem::path& archivo);

// How the user is told to restrict the file, in the system's terms (UTF-8):
// "permisos 600" on POSIX.
const char* acceso_exigido();

#ifdef _WIN32
// The two checks above on an owner's SID and on an access list (ACL) already
// read; a null list grants everyone everything.
bool duenio_admitido(const void* sid);
bool lista_solo_del_usuario(const void* lista);
#endif

}  // namespace quelvara::plataforma
