#pragma once
// The base style with colour emoji in item texts (labels, buttons, menus).
//
// The text font (DejaVu Sans) has monochrome glyphs for a few symbols that are emoji too
// (U+2699 gear, U+2600 sun, U+26A1 high voltage, ...). Font fallback only happens for missing
// glyphs, and this toolkit version ignores the emoji variation selector U+FE0F, so those symbols
// would be drawn in black and white. Runs of such symbols are drawn with the colour emoji font
// instead; every other text goes through the base style unchanged.
#include <QProxyStyle>

namespace talvori {

class EmojiStyle final : public QProxyStyle {
    Q_OBJECT
  public:
    explicit EmojiStyle(QStyle* base);

    void drawItemText(QPainter* painter, const QRect& rect, int flags, const QPalette& palette,
                      bool enabled, const QString& text,
                      QPalette::ColorRole text_role = QPalette::NoRole) const override;
};

}  // namespace talvori
