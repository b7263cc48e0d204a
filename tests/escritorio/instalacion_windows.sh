#!/usr/bin/env bash
# The Windows installer under wine, silently, as a desktop team deploys it:
# installs per user with the pass phrase, checks the files, the settings file
# and the Start-menu shortcut, starts the installed program on a virtual
# display until it shows "Acceso al sistema", uninstalls, and checks that the
# program is gone and its data stayed.
# Usage: instalacion_windows.sh MSI   (in a wine prefix of its own, made here)
set -euo pipefail
msi="$1"
wine=/usr/lib/wine/wine64
fallo() { echo "instalador: $*"; exit 1; }
ruta_unix() { "$wine" winepath -u "$1" 2>/dev/null | tr -d '\r'; }
tmp=$(mktemp -d)
xvfb=""
trap '/usr/lib/wine/wineserver -k 2>/dev/null; [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null; rm -rf "$tmp"' EXIT
# A clean machine: a new prefix, with its own wine server for the run.
export WINEPREFIX="$tmp/prefijo" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY
mkdir -p "$WINEPREFIX"
/usr/lib/wine/wineserver -p
"$wine" wineboot -i >/dev/null 2>&1

"$wine" msiexec /i "Z:$(realpath "$msi")" CLAVECIFRADO=qwertyui /qn /l*v "Z:$tmp/instalar.log" ||
  { iconv -f utf-16 -t utf-8 "$tmp/instalar.log" | tail -30; fallo "msiexec /i falló"; }
local_app=$(ruta_unix "$("$wine" cmd /c echo %LOCALAPPDATA% 2>/dev/null | tr -d '\r')")
programas=$(ruta_unix "$("$wine" cmd /c echo %APPDATA% 2>/dev/null | tr -d '\r')")"/Microsoft/Windows/Start Menu/Programs"
carpeta="$local_app/Quelvara_nordo"
for f in quelvara.exe quelvara-cli.exe Qt6Core.dll platforms/qwindows.dll styles/qwindowsvistastyle.dll \
         translations/qtbase_es.qm guia_tolmira.pdf graphics reports; do
  [ -e "$carpeta/$f" ] || fallo "falta $f en $carpeta"
done
[ "$(tr -d '\r' <"$carpeta/quelvara.conf")" = "clavecifrado=qwertyui" ] || fallo "quelvara.conf no tiene la clave"
[ -e "$programas/Quelvara.lnk" ] || fallo "falta el acceso del menú Inicio"
[ -d "$carpeta/datos" ] || fallo "falta la carpeta datos"

# The installed program, on a display of its own, up to its first window.
# wine's icacls sets no access list, so under wine the settings file is not
# owner-only and the program would rightly refuse it: the pass phrase goes in
# through the environment instead, which the program prefers to the file.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$tmp/pantalla" 2>/dev/null &
xvfb=$!
for _ in $(seq 50); do [ -s "$tmp/pantalla" ] && break; sleep 0.2; done
export DISPLAY=":$(cat "$tmp/pantalla")"
# wine's desktop process started with the prefix, without a display: a new
# wine server starts a new one on this display.
/usr/lib/wine/wineserver -k 2>/dev/null || true
/usr/lib/wine/wineserver -w
(cd "$carpeta" && QUELVARA_CLAVECIFRADO=qwertyui exec "$wine" quelvara.exe) >/dev/null 2>&1 &
programa=$!
ventana=""
for _ in $(seq 120); do
  ventana=$(xdotool search --name "^Acceso al sistema$" 2>/dev/null | head -1) && [ -n "$ventana" ] && break
  kill -0 "$programa" 2>/dev/null || break
  sleep 0.5
done
"$wine" taskkill /f /im quelvara.exe >/dev/null 2>&1 || true
wait "$programa" 2>/dev/null || true
[ -n "$ventana" ] || fallo "el programa instalado no mostró «Acceso al sistema»"
touch "$carpeta/datos/marca"

"$wine" msiexec /x "Z:$(realpath "$msi")" /qn || fallo "msiexec /x falló"
[ -e "$carpeta/quelvara.exe" ] && fallo "la desinstalación dejó quelvara.exe"
[ -e "$programas/Quelvara.lnk" ] && fallo "la desinstalación dejó el acceso del menú Inicio"
[ -e "$carpeta/datos/marca" ] || fallo "la desinstalación borró datos"
echo "instalador: bien"
