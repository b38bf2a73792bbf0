#pragma once
// The window's colours, each named once. Code passes them by name (colour::SLATE_800); a style
// sheet writes them as tokens (@SLATE_800), which set_style() and themed() replace.
#include <QString>

namespace talvori {
namespace colour {

inline constexpr const char* NIGHT =
    "#080C14";  // the darkest ground: main area, log and pass table
inline constexpr const char* HEADER = "#0B0F1A";        // the header bar
inline constexpr const char* SLATE_900 = "#0F172A";     // the content area, the sidebar
inline constexpr const char* GRAY_900 = "#111827";      // the plot's legend bar
inline constexpr const char* SLATE_850 = "#162032";     // sensor cards, alternate table rows
inline constexpr const char* SLATE_800 = "#1E293B";     // cards, toolbars, tables, dark buttons
inline constexpr const char* SLATE_700 = "#334155";     // card borders, hover of dark buttons
inline constexpr const char* SLATE_600 = "#475569";     // neutral buttons
inline constexpr const char* SLATE_500 = "#64748B";     // dim text, placeholders
inline constexpr const char* SLATE_400 = "#94A3B8";     // muted text: descriptions, table heads
inline constexpr const char* SLATE_300 = "#CBD5E1";     // sidebar entries
inline constexpr const char* SLATE_200 = "#E2E8F0";     // bright text
inline constexpr const char* SLATE_50 = "#F8FAFC";      // the plot's title
inline constexpr const char* TEXT = "#DCE4EE";          // default text
inline constexpr const char* WHITE = "#FFFFFF";         // marks on switches and check boxes
inline constexpr const char* NAVY = "#0F3460";          // the chosen sidebar entry
inline constexpr const char* NAVY_HOVER = "#1E3A5F";    // a sidebar entry under the pointer
inline constexpr const char* SKY_400 = "#38BDF8";       // the accent: headings, values, links
inline constexpr const char* SKY_600 = "#0284C7";       // blue buttons, menus
inline constexpr const char* SKY_700 = "#0369A1";       // blue buttons' hover, progress
inline constexpr const char* BLUE = "#1F6AA5";          // selections, switches on, the show button
inline constexpr const char* BLUE_HOVER = "#144870";    // the show button's hover
inline constexpr const char* EMERALD_400 = "#34D399";   // connected
inline constexpr const char* EMERALD_500 = "#10B981";   // illumination values
inline constexpr const char* EMERALD_600 = "#059669";   // green buttons
inline constexpr const char* EMERALD_700 = "#047857";   // green buttons' hover
inline constexpr const char* EMERALD_900 = "#064E3B";   // the connected badge's ground
inline constexpr const char* AMBER_400 = "#FBBF24";     // warnings, the mode card
inline constexpr const char* AMBER_950 = "#3B2506";     // the connecting badge's ground
inline constexpr const char* AMBER_900 = "#3A2A0A";     // indicator grounds
inline constexpr const char* RED_400 = "#F87171";       // disconnected
inline constexpr const char* RED_600 = "#DC2626";       // red buttons
inline constexpr const char* RED_700 = "#B91C1C";       // red buttons' hover, cancel
inline constexpr const char* RED_800 = "#991B1B";       // cancel's hover
inline constexpr const char* RED_950 = "#331010";       // the disconnected badge's ground
inline constexpr const char* VIOLET_600 = "#7C3AED";    // the forward button
inline constexpr const char* VIOLET_700 = "#6D28D9";    // the forward button's hover
inline constexpr const char* WINDOW = "#242424";        // the toolkit's window ground
inline constexpr const char* BASE = "#1D1E1E";          // the toolkit's entry ground
inline constexpr const char* MENU = "#2B2B2B";          // menus and the toolkit's buttons
inline constexpr const char* ENTRY = "#343638";         // entries
inline constexpr const char* ENTRY_BORDER = "#565B5E";  // entry borders
inline constexpr const char* GREY_700 = "#4A4D50";      // scroll handles, switches off
inline constexpr const char* GREY_500 = "#696969";      // scroll handles' hover
inline constexpr const char* GREY_400 = "#949A9F";      // check box borders
inline constexpr const char* GREY_300 = "#B0B5BA";      // check box borders under the pointer
inline constexpr const char* GREY_200 = "#D5D9DE";      // the switch's knob

}  // namespace colour

// rules with each @NAME token replaced by the colour of that name.
QString themed(const QString& rules);

}  // namespace talvori
