#pragma once
// Fonts, colours and style-sheet helpers shared by the window's parts. Sizes are in pixels.
#include <QFont>
#include <QString>

#include "palette.hpp"

class QAbstractButton;
class QPushButton;
class QWidget;

namespace talvori {

inline constexpr int DEFAULT_FONT_PX = 13;
inline constexpr int BUTTON_HEIGHT = 28;
inline constexpr int ENTRY_HEIGHT = 28;

// Dark appearance with a blue accent, the default font and colour emoji for the whole
// application.
void apply_dark_theme();

// The theme's default family: DejaVu Sans Condensed, or DejaVu Sans where it is missing.
QFont ui_font(int px, bool bold = false);
// "Consolas", or the monospaced family that stands in for it.
QFont mono_font(int px, bool bold = false);
// Point-sized fonts for texts painted on a canvas: "Consolas" and "Segoe UI" (or DejaVu Sans).
QFont mono_font_pt(int points);
QFont segoe_font_pt(int points, bool italic = false);

// Sets rules on w alone (selected by its object name, so nothing cascades to its children).
void set_style(QWidget* w, const QString& rules);

// A flat rounded push button with a hover colour.
QString button_style(const char* colour, const char* hover, const char* text = colour::TEXT);
// A single-line entry.
QString entry_style();
// Slim dark scroll bars for a scrolling widget's style sheet.
QString scrollbar_style();

// Shows text on a button as it is: an "&" is a character, not a keyboard shortcut marker.
void set_caption(QAbstractButton* button, const QString& text);
// A button at least min_width wide that still grows to show its whole caption.
void size_button(QPushButton* button, int min_width, int height);

}  // namespace talvori
