// What a person sees beyond the texts: colour emoji and the window icon.
#include <gtest/gtest.h>

#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

#include "gui/emoji_highlighter.hpp"
#include "gui/style.hpp"

namespace talvori {
namespace {

// Whether the widget shows any clearly coloured (not grey) pixel.
bool shows_colour(QWidget& widget) {
    widget.setStyleSheet("background: #000000; color: #FFFFFF;");
    widget.resize(widget.sizeHint());
    const QImage image = widget.grab().toImage();
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.hsvSaturation() > 120 && c.value() > 120) return true;
        }
    return false;
}

TEST(Look, EmojiThatTheTextFontAlsoHasAreDrawnInColour) {
    apply_dark_theme();
    // Sun, gear and high voltage: the text font has black-and-white glyphs for all three.
    for (const char* text : {"☀️ SUN SENSOR (GSS)", "⚙️", "⚡ Decode Now"}) {
        QLabel label(QString::fromUtf8(text));
        EXPECT_TRUE(shows_colour(label)) << "label " << text;
        QPushButton button(QString::fromUtf8(text));
        EXPECT_TRUE(shows_colour(button)) << "button " << text;
    }
    QLabel plain(QStringLiteral("● Talvori-1 & • ━ ◀"));
    EXPECT_FALSE(shows_colour(plain));
}

TEST(Look, EmojiInTextBoxesAreDrawnInColour) {
    apply_dark_theme();
    for (const char* text : {"⚡ [DECODED BATCH]", "📂 [LOADED .KSS FILE]"}) {
        QPlainTextEdit box;
        box.setFont(mono_font(11));
        new EmojiHighlighter(box.document());
        box.setPlainText(QString::fromUtf8(text));
        EXPECT_TRUE(shows_colour(box)) << text;
    }
}

TEST(Look, IconFileHoldsEverySize) {
    const QIcon icon(QStringLiteral(TALVORI_SOURCE_DIR "/resources/talvori1_icon.ico"));
    const QList<QSize> sizes = icon.availableSizes();
    for (int side : {16, 24, 32, 48, 64, 128, 256})
        EXPECT_TRUE(sizes.contains(QSize(side, side))) << side;
    EXPECT_FALSE(
        QImage(QStringLiteral(TALVORI_SOURCE_DIR "/resources/talvori1_icon.png")).isNull());
}

}  // namespace
}  // namespace talvori
