#pragma once
// Fonts of the telemetry plot. The widgets' sizes are pixels; the canvas texts are sized in
// points, which is what fits five tooltip lines into the 75-pixel box. "Consolas" falls back
// to a monospaced family, "Segoe UI" to DejaVu Sans.
#include <QFont>

namespace talvori {

QFont theme_font_px(int pixels, bool bold = false);
QFont consolas_font_px(int pixels, bool bold = false);

QFont consolas_font_pt(int points);
QFont segoe_font_pt(int points, bool italic = false);

}  // namespace talvori
