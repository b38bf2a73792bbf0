/*
 * Gives each emoji run in every text block the colour emoji font, finding the runs with
 * emoji_run_at just as EmojiStyle does.
 */
#include "emoji_highlighter.hpp"

#include "emoji_text.hpp"

namespace talvori {

EmojiHighlighter::EmojiHighlighter(QTextDocument* document) : QSyntaxHighlighter(document) {}

void EmojiHighlighter::highlightBlock(const QString& text) {
    QTextCharFormat emoji;
    emoji.setFontFamilies(QStringList{EMOJI_FAMILY});
    for (qsizetype i = 0; i < text.size(); ++i) {
        const qsizetype n = emoji_run_at(text, i);
        if (n == 0) continue;
        setFormat(static_cast<int>(i), static_cast<int>(n), emoji);
        // Steps past a selector so it is not tested again.
        i += n - 1;
    }
}

}  // namespace talvori
