#!/usr/bin/env bash
# Installs the build staged (DESTDIR) with an empty home, checks that nothing
# is written outside the stage, and checks the desktop entry, the icons and
# the AppStream file as the desktop's own tools read them; then registers the
# installation for the user (scripts/registrar-escritorio) and checks that.
set -euo pipefail
build="$1"
fuentes="$(cd "$(dirname "$0")/../.." && pwd)"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
prefijo="$tmp/Quelvara nordo"
etapa="$tmp/etapa"
mkdir "$tmp/casa"
env -u XDG_DATA_HOME HOME="$tmp/casa" DESTDIR="$etapa" cmake --install "$build" --prefix "$prefijo" >/dev/null
[ -z "$(ls -A "$tmp/casa")" ] || { echo "la instalación escribió en la carpeta del usuario:"; find "$tmp/casa"; exit 1; }
[ ! -e "$prefijo" ] || { echo "la instalación escribió fuera de DESTDIR: $prefijo"; exit 1; }
instalado="$etapa$prefijo"
entrada="$instalado/share/applications/ar.quelvara.Quelvara.desktop"
desktop-file-validate "$entrada"
# The entry names the final folder, not the stage.
grep -qx "Exec=\"$prefijo/quelvara\"" "$entrada" || { echo "Exec no apunta al programa instalado"; exit 1; }
grep -qx "Path=$prefijo" "$entrada" || { echo "Path no apunta a la instalación"; exit 1; }
grep -qx "Name=Quelvara" "$entrada"
[ -x "$instalado/quelvara" ]
[ -s "$instalado/guia_tolmira.pdf" ] || { echo "falta la Guía Operativa"; exit 1; }
for n in 16 22 24 32 48 64 128 256; do
  png="$instalado/share/icons/hicolor/${n}x${n}/apps/quelvara.png"
  [ -s "$png" ] || { echo "falta el icono de $n"; exit 1; }
  file "$png" | grep -q "PNG image data, $n x $n" || { echo "el icono de $n no mide $n"; exit 1; }
done
appstreamcli validate --no-net --pedantic "$instalado/share/metainfo/ar.quelvara.Quelvara.metainfo.xml"
# The user's registration of an installation, as scripts/run does it.
env -u XDG_DATA_HOME HOME="$tmp/casa" "$fuentes/scripts/registrar-escritorio" "$instalado"
cmp "$entrada" "$tmp/casa/.local/share/applications/ar.quelvara.Quelvara.desktop"
[ -s "$tmp/casa/.local/share/icons/hicolor/256x256/apps/quelvara.png" ]
[ -s "$tmp/casa/.local/share/metainfo/ar.quelvara.Quelvara.metainfo.xml" ]
echo "escritorio: bien"
