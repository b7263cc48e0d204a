// The application's icon: the temple of the splash artwork on a dark blue
// tile, drawn at any size so that every size is sharp.
#pragma once

#include <QIcon>
#include <QImage>

namespace quelvara {

// The icon drawn on a square of `lado` pixels, transparent outside the tile.
QImage dibujar_icono(int lado);

// The icon at the sizes task bars and menus use.
QIcon icono_aplicacion();

}  // namespace quelvara
