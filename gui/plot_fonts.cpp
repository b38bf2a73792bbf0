/*
 * Builds the plot's fonts, sized either in pixels or in points. Each family list gives the order
 * in which families are tried, and the monospace style hint covers systems that have neither named
 * family.
 */
#include "gui/plot_fonts.hpp"

#include <QStringList>

namespace talvori {
namespace {

QFont consolas() {
    QFont font;
    font.setFamilies({QStringLiteral("Consolas"), QStringLiteral("DejaVu Sans Mono")});
    font.setStyleHint(QFont::Monospace);
    return font;
}

}  // namespace

QFont theme_font_px(int pixels, bool bold) {
    QFont font;
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

QFont consolas_font_px(int pixels, bool bold) {
    QFont font = consolas();
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

QFont consolas_font_pt(int points) {
    QFont font = consolas();
    font.setPointSize(points);
    return font;
}

QFont segoe_font_pt(int points, bool italic) {
    QFont font;
    font.setFamilies({QStringLiteral("Segoe UI"), QStringLiteral("DejaVu Sans")});
    font.setPointSize(points);
    font.setItalic(italic);
    return font;
}

}  // namespace talvori
