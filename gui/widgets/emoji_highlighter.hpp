#pragma once
// Colour emoji in a text box: the style's emoji handling covers item texts only, so a document
// gets its emoji runs set in the colour emoji font here.
#include <QSyntaxHighlighter>

namespace talvori {

class EmojiHighlighter final : public QSyntaxHighlighter {
    Q_OBJECT
  public:
    explicit EmojiHighlighter(QTextDocument* document);

  protected:
    void highlightBlock(const QString& text) override;
};

}  // namespace talvori
