/*
 * Decides whether a position in UTF-16 text starts a symbol that should use the colour emoji font.
 * That holds for any symbol from U+2000 up that is followed by the emoji selector, and for a
 * symbol from the default table that stands alone.
 */
#include "emoji_text.hpp"

#include <algorithm>
#include <iterator>
#include <utility>

namespace talvori {
namespace {

constexpr char16_t EMOJI_SELECTOR = 0xFE0F;

// Basic Multilingual Plane symbols shown as emoji by default (Emoji_Presentation=Yes).
constexpr std::pair<char16_t, char16_t> DEFAULT_EMOJI[] = {
    {0x231A, 0x231B}, {0x23E9, 0x23EC}, {0x23F0, 0x23F0}, {0x23F3, 0x23F3}, {0x25FD, 0x25FE},
    {0x2614, 0x2615}, {0x2648, 0x2653}, {0x267F, 0x267F}, {0x2693, 0x2693}, {0x26A1, 0x26A1},
    {0x26AA, 0x26AB}, {0x26BD, 0x26BE}, {0x26C4, 0x26C5}, {0x26CE, 0x26CE}, {0x26D4, 0x26D4},
    {0x26EA, 0x26EA}, {0x26F2, 0x26F3}, {0x26F5, 0x26F5}, {0x26FA, 0x26FA}, {0x26FD, 0x26FD},
    {0x2705, 0x2705}, {0x270A, 0x270B}, {0x2728, 0x2728}, {0x274C, 0x274C}, {0x274E, 0x274E},
    {0x2753, 0x2755}, {0x2757, 0x2757}, {0x2795, 0x2797}, {0x27B0, 0x27B0}, {0x27BF, 0x27BF},
    {0x2B1B, 0x2B1C}, {0x2B50, 0x2B50}, {0x2B55, 0x2B55},
};

// Linear scan of the table; both ends of each range are included.
bool is_default_emoji(char16_t c) {
    return std::any_of(std::begin(DEFAULT_EMOJI), std::end(DEFAULT_EMOJI),
                       [c](const auto& r) { return c >= r.first && c <= r.second; });
}

}  // namespace

const QString EMOJI_FAMILY = QStringLiteral("Noto Color Emoji");

qsizetype emoji_run_at(const QString& text, qsizetype i) {
    const char16_t c = text[i].unicode();
    // Code units below 0x2000, and surrogate halves, never start a run, so characters outside the
    // Basic Multilingual Plane are left to font fallback.
    if (c < 0x2000 || QChar::isSurrogate(c)) return 0;
    const bool selected = i + 1 < text.size() && text[i + 1].unicode() == EMOJI_SELECTOR;
    // With the selector the run is the symbol plus the selector (length 2), whether or not the
    // symbol is in the table.
    if (selected) return 2;
    return is_default_emoji(c) ? 1 : 0;
}

}  // namespace talvori
