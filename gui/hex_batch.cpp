/*
 * Splits pasted text into trimmed frame lines and drops blank lines and lines that start with '#'.
 * White space and line ends here also include the ASCII separator controls 0x1C to 0x1F, besides
 * the usual Unicode ones.
 */
#include "gui/hex_batch.hpp"

namespace talvori {
namespace {

bool is_white_space(QChar c) {
    return c.isSpace() || (c.unicode() >= 0x1C && c.unicode() <= 0x1F);
}

bool is_line_end(QChar c) {
    switch (c.unicode()) {
        case u'\n':
        case u'\r':
        case 0x0B:
        case 0x0C:
        case 0x1C:
        case 0x1D:
        case 0x1E:
        case 0x85:
        case 0x2028:
        case 0x2029:
            return true;
        default:
            return false;
    }
}

}  // namespace

QString trim_white_space(const QString& text) {
    qsizetype begin = 0, end = text.size();
    while (begin < end && is_white_space(text[begin])) ++begin;
    while (end > begin && is_white_space(text[end - 1])) --end;
    return text.mid(begin, end - begin);
}

QStringList frame_lines(const QString& text) {
    QStringList lines;
    qsizetype start = 0;
    // The loop runs one step past the end so that the last piece, which has no line end after it,
    // is still kept; for example "a\nb" gives "a" and "b".
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i < text.size() && !is_line_end(text[i])) continue;
        const QString line = trim_white_space(text.mid(start, i - start));
        if (!line.isEmpty() && !line.startsWith(u'#')) lines.append(line);
        // CR LF is one line end; the empty piece between them would be dropped anyway.
        start = i + 1;
    }
    return lines;
}

}  // namespace talvori
