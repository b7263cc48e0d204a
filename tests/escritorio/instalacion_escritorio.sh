#!/usr/bin/env bash
# Installs the build into a temporary folder, with a temporary share folder of
# the user, and checks the desktop entry, the icons and the AppStream file as
# the desktop's own tools read them.
set -euo pipefail
build="$1"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
prefijo="$tmp/Quelvara nordo"
XDG_DATA_HOME="$tmp/share" cmake --install "$build" --prefix "$prefijo" >/dev/null
entrada="$tmp/share/applications/ar.quelvara.Quelvara.desktop"
desktop-file-validate "$entrada"
grep -qx "Exec=\"$prefijo/quelvara\"" "$entrada" || { echo "Exec no apunta al programa instalado"; exit 1; }
grep -qx "Name=Quelvara" "$entrada"
[ -x "$prefijo/quelvara" ]
[ -s "$prefijo/guia_tolmira.pdf" ] || { echo "falta la Guía Operativa"; exit 1; }
for n in 16 22 24 32 48 64 128 256; do
  png="$tmp/share/icons/hicolor/${n}x${n}/apps/quelvara.png"
  [ -s "$png" ] || { echo "falta el icono de $n"; exit 1; }
  file "$png" | grep -q "PNG image data, $n x $n" || { echo "el icono de $n no mide $n"; exit 1; }
done
appstreamcli validate --no-net --pedantic "$tmp/share/metainfo/ar.quelvara.Quelvara.metainfo.xml"
echo "escritorio: bien"
