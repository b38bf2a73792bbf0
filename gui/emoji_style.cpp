/*
 * A proxy style that draws item text containing emoji with a colour emoji font for those
 * characters, and leaves all other text to the base style. drawItemText checks the text with
 * has_monochrome_risk. If it finds a run, drawItemText lays the text out itself with QTextLayout,
 * gives each run found by emoji_run_at the emoji font family, and paints it with the requested
 * alignment and text role.
 */
#include "gui/emoji_style.hpp"

#include <QPainter>
#include <QTextLayout>
#include <algorithm>
#include <utility>

namespace talvori {
namespace {

// The variation selector that asks for emoji presentation of the character before it.
constexpr char16_t EMOJI_SELECTOR = 0xFE0F;
const QString EMOJI_FAMILY = QStringLiteral("Noto Color Emoji");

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

// A linear search over the ranges, each of them inclusive at both ends.
bool is_default_emoji(char16_t c) {
    return std::any_of(std::begin(DEFAULT_EMOJI), std::end(DEFAULT_EMOJI),
                       [c](const auto& r) { return c >= r.first && c <= r.second; });
}

// Length of the emoji run that starts at i (the symbol and its selector), 0 when none does.
qsizetype emoji_run_at(const QString& text, qsizetype i) {
    // Characters below 0x2000 and surrogate halves are never treated as emoji, so characters
    // outside the Basic Multilingual Plane stay with the base style. Any character followed by the
    // selector is a run of two; otherwise only listed characters count, as a run of one.
    const char16_t c = text[i].unicode();
    if (c < 0x2000 || QChar::isSurrogate(c)) return 0;
    const bool selected = i + 1 < text.size() && text[i + 1].unicode() == EMOJI_SELECTOR;
    if (selected) return 2;
    return is_default_emoji(c) ? 1 : 0;
}

// Mnemonic markers removed as the base style would draw them: "&&" shows "&", "&x" shows "x".
QString without_mnemonics(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A lone '&' at the very end has nothing after it and is copied as it is.
        if (text[i] == u'&' && i + 1 < text.size()) ++i;
        out.append(text[i]);
    }
    return out;
}

bool has_monochrome_risk(const QString& text) {
    for (qsizetype i = 0; i < text.size(); ++i)
        if (emoji_run_at(text, i) > 0) return true;
    return false;
}

}  // namespace

EmojiStyle::EmojiStyle(QStyle* base) : QProxyStyle(base) {}

void EmojiStyle::drawItemText(QPainter* painter, const QRect& rect, int flags,
                              const QPalette& palette, bool enabled, const QString& text,
                              QPalette::ColorRole text_role) const {
    if (!has_monochrome_risk(text)) {
        QProxyStyle::drawItemText(painter, rect, flags, palette, enabled, text, text_role);
        return;
    }
    // Markers are removed only when the flags ask for mnemonic handling; otherwise '&' is plain
    // text. Newlines become line separators, which QTextLayout breaks on.
    QString shown =
        (flags & (Qt::TextShowMnemonic | Qt::TextHideMnemonic)) ? without_mnemonics(text) : text;
    shown.replace(u'\n', QChar::LineSeparator);

    QList<QTextLayout::FormatRange> runs;
    // Runs are scanned left to right and the scan skips past each run it finds, so a selector is
    // never taken as the start of a new run.
    for (qsizetype i = 0; i < shown.size();) {
        const qsizetype n = emoji_run_at(shown, i);
        if (n == 0) {
            ++i;
            continue;
        }
        QTextLayout::FormatRange run;
        run.start = static_cast<int>(i);
        run.length = static_cast<int>(n);
        run.format.setFontFamilies(QStringList{EMOJI_FAMILY});
        runs.append(run);
        i += n;
    }

    QTextLayout layout(shown, painter->font());
    layout.setFormats(runs);
    // Only the horizontal alignment goes to the layout. The vertical alignment is applied further
    // down, from the total line height.
    QTextOption option(Qt::Alignment(flags) & Qt::AlignHorizontal_Mask);
    option.setWrapMode((flags & Qt::TextWordWrap) ? QTextOption::WordWrap
                                                  : QTextOption::ManualWrap);
    layout.setTextOption(option);
    qreal height = 0;
    layout.beginLayout();
    // Each line gets the full rect width and is stacked under the one before, starting at y 0, so
    // height ends as the height of the whole block.
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(rect.width());
        line.setPosition(QPointF(0, height));
        height += line.height();
    }
    layout.endLayout();

    qreal top = rect.top();
    // Top alignment is the default. A block taller than the rect gets a negative offset and spills
    // over the top.
    if (flags & Qt::AlignVCenter) top += (rect.height() - height) / 2;
    if (flags & Qt::AlignBottom) top += rect.height() - height;

    painter->save();
    // The pen takes the role's brush, and with NoRole the current pen is kept. save and restore
    // return the painter to the caller unchanged.
    if (text_role != QPalette::NoRole) painter->setPen(QPen(palette.brush(text_role), 1));
    layout.draw(painter, QPointF(rect.left(), top));
    painter->restore();
}

}  // namespace talvori
