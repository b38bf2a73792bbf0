#pragma once
// The two named font families of the window, with the installed stand-ins where they lack.
#include <QFont>

namespace talvori {

// "Consolas", else a monospaced family.
QFont consolas_font(int point_size, bool bold = false);

// "Segoe UI", else DejaVu Sans.
QFont segoe_font(int point_size, bool italic = false);

// The theme's default family at a given size.
QFont theme_font(int point_size, bool bold = false);

}  // namespace talvori
