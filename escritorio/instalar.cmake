# Installs the desktop entry, the icons and the AppStream file under the user's
# share folder ($XDG_DATA_HOME, or ~/.local/share), pointing at the program in
# the installation folder. Run by `cmake --install` with QV_ESCRITORIO_FUENTES
# (this folder) and QV_ESCRITORIO_ICONOS (the generated icons) set.
if(DEFINED ENV{XDG_DATA_HOME} AND NOT "$ENV{XDG_DATA_HOME}" STREQUAL "")
  set(_share "$ENV{XDG_DATA_HOME}")
elseif(DEFINED ENV{HOME})
  set(_share "$ENV{HOME}/.local/share")
else()
  message(STATUS "Sin carpeta del usuario: no se instala la entrada del escritorio")
  return()
endif()
set(_carpeta "${CMAKE_INSTALL_PREFIX}")
set(_programa "${_carpeta}/quelvara")
file(READ "${QV_ESCRITORIO_FUENTES}/ar.quelvara.Quelvara.desktop.in" _entrada)
string(REPLACE "@PROGRAMA@" "${_programa}" _entrada "${_entrada}")
string(REPLACE "@CARPETA@" "${_carpeta}" _entrada "${_entrada}")
file(WRITE "${_share}/applications/ar.quelvara.Quelvara.desktop" "${_entrada}")
file(INSTALL "${QV_ESCRITORIO_FUENTES}/ar.quelvara.Quelvara.metainfo.xml" DESTINATION "${_share}/metainfo")
file(INSTALL "${QV_ESCRITORIO_ICONOS}/" DESTINATION "${_share}/icons/hicolor")
message(STATUS "Entrada del escritorio: ${_share}/applications/ar.quelvara.Quelvara.desktop")
