/*
 * Builds the window's fonts: two helpers name a preferred family with an installed fallback, and
 * the third keeps the theme's default family and sets only size and weight.
 */
#include "gui/fonts.hpp"

#include <QStringList>

namespace talvori {

QFont consolas_font(int point_size, bool bold) {
    QFont font;
    // Families are tried in list order; the monospace style hint lets the font system choose a
    // fixed-width face when neither listed family is installed.
    font.setFamilies({QStringLiteral("Consolas"), QStringLiteral("DejaVu Sans Mono")});
    font.setStyleHint(QFont::Monospace);
    font.setPointSize(point_size);
    font.setBold(bold);
    return font;
}

QFont segoe_font(int point_size, bool italic) {
    QFont font;
    font.setFamilies({QStringLiteral("Segoe UI"), QStringLiteral("DejaVu Sans")});
    font.setPointSize(point_size);
    font.setItalic(italic);
    return font;
}

QFont theme_font(int point_size, bool bold) {
    QFont font;
    font.setPointSize(point_size);
    font.setBold(bold);
    return font;
}

}  // namespace talvori
