#pragma once
// The window's flat rounded push buttons.
#include "style.hpp"

namespace talvori {

struct ButtonLook {
    const char* colour;
    const char* hover;
    int min_width = 0;  // the button still grows to show its whole caption
    int height = BUTTON_HEIGHT;
    int font_px = 0;  // 0 keeps the font the button inherits
    bool bold = false;
};

// A button named name with a pointing-hand cursor.
QPushButton* make_button(const char* name, const ButtonLook& look, QWidget* parent);

}  // namespace talvori
