#pragma once
// Pasted hex text, one frame a line: where its lines end and which of them hold a frame.
#include <QString>
#include <vector>

namespace talvori {

// text without the white space at both ends (any Unicode white space, the information
// separators 0x1C to 0x1F included).
QString trim_white_space(const QString& text);

// One line worth decoding, trimmed, and where it stands in the text (from 1): its line, the
// comment and empty lines counted, and the column of its first character.
struct FrameLine {
    QString text;
    qsizetype line = 0;
    qsizetype first_column = 0;
};

// The lines worth decoding, in order: text split at every line end (LF, CR, CR LF, VT, FF,
// 0x1C to 0x1E, NEL, U+2028, U+2029), each trimmed, without empty lines and comments (lines
// that begin with "#").
std::vector<FrameLine> frame_lines(const QString& text);

}  // namespace talvori
