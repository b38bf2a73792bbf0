// What a person sees beyond the texts: colour emoji, the window icon, and pages that fit the
// window from its minimum size to a large screen.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>

#include "emoji_highlighter.hpp"
#include "frames.hpp"
#include "plot_canvas.hpp"
#include "sidebar.hpp"
#include "style.hpp"
#include "window_fixture.hpp"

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

struct PageFit {
    QString page;
    int needed = 0;     // width the page's contents ask for
    int available = 0;  // width the page or its scroll area gives them
    bool scroll_bar = false;

    bool operator==(const PageFit&) const = default;
};

class WindowSizes : public WindowTest {
  protected:
    // Layouts and scroll bars follow a resize through posted events.
    static void settle() {
        for (int i = 0; i < 3; ++i) QApplication::processEvents();
    }

    // Every page whose contents are wider than the room it has, or that shows a sideways scroll
    // bar. The sensor table scrolls sideways inside its page on purpose.
    std::vector<PageFit> pages_too_wide() {
        std::vector<PageFit> misfits;
        for (const NavItem& item : Sidebar::_nav_items) {
            window->_show_page(QString::fromUtf8(item.page_key));
            settle();
            QWidget* page = find<QStackedWidget>("content_area")->currentWidget();
            const auto check = [&](int needed, int available, bool scroll_bar) {
                if (needed > available || scroll_bar)
                    misfits.push_back({page->objectName(), needed, available, scroll_bar});
            };
            check(page->layout()->minimumSize().width(), page->width(), false);
            for (QScrollArea* area : page->findChildren<QScrollArea*>()) {
                if (area->objectName() == "sensors_table_scroll") continue;
                check(area->widget()->width(), area->viewport()->width(),
                      area->horizontalScrollBar()->isVisible());
            }
        }
        return misfits;
    }
};

void PrintTo(const PageFit& fit, std::ostream* os) {
    *os << fit.page.toStdString() << " needs " << fit.needed << " of " << fit.available
        << (fit.scroll_bar ? " and scrolls sideways" : "");
}

TEST_F(WindowSizes, PagesFitFromTheMinimumSizeToALargeScreenAndThePlotTakesTheRoom) {
    for (const char* lang : {"en", "pt"}) {
        write_config(QStringLiteral(R"({"language": "%1"})").arg(lang).toUtf8());
        open_window();
        window->show();
        for (const bool filled : {false, true}) {
            if (filled) {
                window->_handle_new_frame(hex_frame(FULL_TEST_FRAME));
                // The RSSI's statistics make the plot's longest line.
                find<QCheckBox>("chk_bat")->setChecked(false);
            }
            for (const QSize size : {QSize(680, 460), QSize(1920, 1080)}) {
                SCOPED_TRACE(testing::Message() << lang << (filled ? " filled " : " empty ")
                                                << size.width() << " x " << size.height());
                window->resize(size);
                ASSERT_EQ(window->size(), size);
                EXPECT_EQ(pages_too_wide(), std::vector<PageFit>{});

                window->_show_page(QStringLiteral("tab_dashboard"));
                settle();
                const int canvas = find<PlotCanvas>("canvas")->height();
                EXPECT_GE(canvas, 230);
                if (size.height() == 1080) {
                    // The dashboard's own height goes to the plot: nothing scrolls, nothing
                    // is left empty under the framing line.
                    EXPECT_GT(canvas, 600);
                    const auto* scroll = find<QScrollArea>("dash_scroll");
                    EXPECT_EQ(scroll->verticalScrollBar()->maximum(), 0);
                    const QWidget* framing = find<QWidget>("framing_box");
                    EXPECT_GE(framing->mapTo(scroll->viewport(), QPoint(0, framing->height())).y(),
                              scroll->viewport()->height() - 10);
                }
            }
        }
        window.reset();
    }
}

}  // namespace
}  // namespace talvori
