/*
 * Splits pasted text into the lines that may hold a frame. Lines end at any of several Unicode
 * line-end characters, and each line is trimmed. Empty lines and lines starting with '#' are
 * dropped, but line numbers still count them.
 */
#include "injector_input.hpp"

namespace talvori {
namespace {

bool is_white_space(QChar c) {
    // 0x1C to 0x1F are added beside QChar::isSpace, so the information separators trim like
    // spaces.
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

std::vector<FrameLine> frame_lines(const QString& text) {
    std::vector<FrameLine> lines;
    qsizetype start = 0, number = 1;
    // Running up to i == size emits the last line even when the text has no final line end.
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i < text.size() && !is_line_end(text[i])) continue;
        const QString raw = text.mid(start, i - start);
        const QString line = trim_white_space(raw);
        // White space is never a surrogate pair: what trimming took is one column a character.
        const qsizetype leading = line.isEmpty() ? 0 : raw.indexOf(line);
        if (!line.isEmpty() && !line.startsWith(u'#')) lines.push_back({line, number, leading + 1});
        // CR LF is one line end.
        if (i + 1 < text.size() && text[i] == u'\r' && text[i + 1] == u'\n') ++i;
        start = i + 1;
        ++number;
    }
    return lines;
}

}  // namespace talvori
