/*
 * Builds a named push button from a ButtonLook: its size, a pointing-hand cursor and a style sheet
 * from its colours; the font is set only when font_px is positive, otherwise the button keeps the
 * font it inherits.
 */
#include "buttons.hpp"

#include <QPushButton>

namespace talvori {

QPushButton* make_button(const char* name, const ButtonLook& look, QWidget* parent) {
    auto* button = new QPushButton(parent);
    button->setObjectName(name);
    size_button(button, look.min_width, look.height);
    if (look.font_px > 0) button->setFont(ui_font(look.font_px, look.bold));
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(button_style(look.colour, look.hover));
    return button;
}

}  // namespace talvori
