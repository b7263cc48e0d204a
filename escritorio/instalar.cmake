# Writes the desktop entry into the installation's share folder, pointing at
# the program where it is installed. Run by `cmake --install` with
# QV_ESCRITORIO_FUENTES (this folder) and QV_ESCRITORIO_SALIDA (a folder of the
# build folder) set; file(INSTALL) adds DESTDIR, so that a staged install
# writes inside the stage and the entry still names the final folder.
set(_carpeta "${CMAKE_INSTALL_PREFIX}")
file(READ "${QV_ESCRITORIO_FUENTES}/ar.quelvara.Quelvara.desktop.in" _entrada)
string(REPLACE "@PROGRAMA@" "${_carpeta}/quelvara" _entrada "${_entrada}")
string(REPLACE "@CARPETA@" "${_carpeta}" _entrada "${_entrada}")
# One file per prefix, so that two installs of one build never share it.
string(MD5 _clave "${_carpeta}")
set(_archivo "${QV_ESCRITORIO_SALIDA}/${_clave}/ar.quelvara.Quelvara.desktop")
file(WRITE "${_archivo}" "${_entrada}")
file(INSTALL "${_archivo}" DESTINATION "${CMAKE_INSTALL_PREFIX}/share/applications")
