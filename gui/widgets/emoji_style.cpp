/*
 * A proxy style whose drawItemText lays text out itself whenever the text holds an emoji run. It
 * removes mnemonic markers, gives every run the colour emoji font in a QTextLayout, breaks and
 * stacks the lines across rect's width, and then shifts the block to match the vertical alignment
 * flags. Text with no run goes straight to the base style.
 */
#include "emoji_style.hpp"

#include <QPainter>
#include <QTextLayout>
#include <algorithm>
#include <utility>

#include "emoji_text.hpp"

namespace talvori {
namespace {

// Mnemonic markers removed as the base style would draw them: "&&" shows "&", "&x" shows "x".
QString without_mnemonics(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A lone '&' at the very end is kept. Trace for "a&&b": at the first '&' the index moves
        // to the second one, which is appended, giving "a&b".
        if (text[i] == u'&' && i + 1 < text.size()) ++i;
        out.append(text[i]);
    }
    return out;
}

// Returns true at the first position that starts a run.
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
    // Markers are removed only when the flags ask for mnemonic handling, and no mnemonic underline
    // is drawn on this path.
    QString shown =
        (flags & (Qt::TextShowMnemonic | Qt::TextHideMnemonic)) ? without_mnemonics(text) : text;
    // QTextLayout breaks a line at QChar::LineSeparator, so each '\n' becomes one to keep the
    // text's line breaks.
    shown.replace(u'\n', QChar::LineSeparator);

    QList<QTextLayout::FormatRange> runs;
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
    // Only horizontal alignment goes to the layout; the vertical offset is worked out by hand
    // below.
    QTextOption option(Qt::Alignment(flags) & Qt::AlignHorizontal_Mask);
    option.setWrapMode((flags & Qt::TextWordWrap) ? QTextOption::WordWrap
                                                  : QTextOption::ManualWrap);
    layout.setTextOption(option);
    qreal height = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // Every line gets the full rect width so the horizontal alignment applies within rect;
        // lines are stacked from y 0.
        line.setLineWidth(rect.width());
        line.setPosition(QPointF(0, height));
        height += line.height();
    }
    layout.endLayout();

    qreal top = rect.top();
    // Example: rect height 40 and text height 20 move the top down by 10.
    if (flags & Qt::AlignVCenter) top += (rect.height() - height) / 2;
    if (flags & Qt::AlignBottom) top += rect.height() - height;

    painter->save();
    // With NoRole the painter keeps the pen it already has.
    if (text_role != QPalette::NoRole) painter->setPen(QPen(palette.brush(text_role), 1));
    layout.draw(painter, QPointF(rect.left(), top));
    painter->restore();
}

}  // namespace talvori
