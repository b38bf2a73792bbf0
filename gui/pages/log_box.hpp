#pragma once
// How the log box holds its text: each appended text is one block whose lines are joined by line
// separators, so a burst of reports is a few thousand blocks rather than hundreds of thousands,
// and a block's lines are laid out only when it comes into view. The box reads every separator
// back as a line feed, so its text is the same as with one block a line.
#include <QElapsedTimer>
#include <QPlainTextDocumentLayout>
#include <QPlainTextEdit>
#include <QPoint>
#include <QString>
#include <span>

namespace talvori {

// The texts joined in the box's form: inside each text, a line end (LF, CR LF or a lone CR)
// followed by more of that text becomes a line separator; every other line end one line feed.
QString log_box_form(std::span<const QString> texts);

// The box's layout: a block that is not laid out yet counts one line per line separator and one
// more, so the scroll bar spans every line from the start.
class LogBoxLayout final : public QPlainTextDocumentLayout {
  public:
    using QPlainTextDocumentLayout::QPlainTextDocumentLayout;

  protected:
    void documentChanged(int from, int removed, int added) override;
};

// The log box's text box: a triple click selects the line under the pointer and its line end,
// not the whole block around it.
class LogBoxEdit final : public QPlainTextEdit {
  public:
    using QPlainTextEdit::QPlainTextEdit;

  protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

  private:
    QElapsedTimer since_double_click_;
    QPoint double_click_at_;
};

}  // namespace talvori
