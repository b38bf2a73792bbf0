/*
 * Keeps long log text cheap. log_box_form turns the line ends inside each appended text into line
 * separators, so each text becomes one block. LogBoxLayout gives blocks not yet laid out a line
 * count from those separators. LogBoxEdit makes a triple click select one line.
 */
#include "log_box.hpp"

#include <QApplication>
#include <QMouseEvent>
#include <QStyleHints>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <algorithm>

namespace talvori {
namespace {

bool is_line_end(QChar c) {
    return c == u'\n' || c == u'\r';
}

}  // namespace

QString log_box_form(std::span<const QString> texts) {
    qsizetype size = 0;
    for (const QString& text : texts) size += text.size();
    // The output never outgrows the input: each character writes one and CR LF writes one for two,
    // so this buffer is always large enough and truncate cuts the spare end.
    QString form(size, Qt::Uninitialized);
    QChar* out = form.data();
    for (const QString& text : texts) {
        const QChar* in = text.cbegin();
        const QChar* const end = text.cend();
        while (in != end) {
            const QChar c = *in++;
            if (!is_line_end(c)) {
                *out++ = c;
                continue;
            }
            if (c == u'\r' && in != end && *in == u'\n') ++in;
            *out++ = in != end && !is_line_end(*in) ? QChar(QChar::LineSeparator) : QChar(u'\n');
        }
    }
    form.truncate(out - form.cbegin());
    return form;
}

void LogBoxLayout::documentChanged(int from, int removed, int added) {
    QPlainTextDocumentLayout::documentChanged(from, removed, added);
    // Only blocks from the change up to the last one added are visited; a line count of zero marks
    // a block not yet laid out.
    const QTextBlock last = document()->findBlock(std::max(0, from + added - 1));
    bool counted = false;
    for (QTextBlock block = document()->findBlock(from); block.isValid(); block = block.next()) {
        if (block.layout()->lineCount() == 0) {
            const int lines = int(block.text().count(QChar::LineSeparator)) + 1;
            counted |= lines != block.lineCount();
            block.setLineCount(lines);
        }
        if (block == last) break;
    }
    // Emitted only when a count changed, so the scroll bar range follows.
    if (counted) emit documentSizeChanged(documentSize());
}

void LogBoxEdit::mouseDoubleClickEvent(QMouseEvent* event) {
    QPlainTextEdit::mouseDoubleClickEvent(event);
    since_double_click_.start();
    double_click_at_ = event->position().toPoint();
}

void LogBoxEdit::mousePressEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    // A press counts as a third click only within the double-click interval and drag distance of
    // the last double click.
    const bool triple =
        event->button() == Qt::LeftButton && since_double_click_.isValid() &&
        since_double_click_.elapsed() < qApp->styleHints()->mouseDoubleClickInterval() &&
        (at - double_click_at_).manhattanLength() < QApplication::startDragDistance();
    since_double_click_.invalidate();
    QPlainTextEdit::mousePressEvent(event);
    if (!triple) return;
    QTextCursor line = cursorForPosition(at);
    line.movePosition(QTextCursor::StartOfLine);
    line.movePosition(QTextCursor::EndOfLine, QTextCursor::KeepAnchor);
    // Takes in the line end too; at the end of the text there is nothing to take.
    line.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor);
    setTextCursor(line);
}

}  // namespace talvori
