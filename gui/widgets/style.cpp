/*
 * Builds the application's dark look and the fonts and style-sheet strings the widgets share.
 * apply_dark_theme installs the Fusion style wrapped in EmojiStyle, a palette built from the
 * colour constants, and the default font. Each font helper starts from a default QFont and sets a
 * list of families; the later families are used where the earlier ones are missing. The
 * style-sheet builders return rule text, and the texts that name @ placeholders pass through
 * themed(). set_style limits its rules to one widget by using that widget's object name.
 */
#include "style.hpp"

#include <QAbstractButton>
#include <QApplication>
#include <QPalette>
#include <QPushButton>
#include <QStyleFactory>
#include <QWidget>

#include "emoji_style.hpp"
#include "palette.hpp"

namespace talvori {

void apply_dark_theme() {
    // QApplication takes ownership of the style object handed to setStyle, so it is made with new
    // and never deleted here.
    QApplication::setStyle(new EmojiStyle(QStyleFactory::create("Fusion")));
    QPalette p;
    const QColor window(colour::WINDOW), base(colour::BASE), text(colour::TEXT), blue(colour::BLUE);
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, base);
    // Alternating rows use the window colour, so they stand apart from plain rows, which use the
    // base colour.
    p.setColor(QPalette::AlternateBase, window);
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::Button, QColor(colour::MENU));
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::ToolTipBase, QColor(colour::SLATE_800));
    p.setColor(QPalette::ToolTipText, text);
    p.setColor(QPalette::Highlight, blue);
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::Link, QColor(colour::SKY_400));
    p.setColor(QPalette::PlaceholderText, QColor(colour::SLATE_500));
    // setColor without a group sets a role for every colour group; these two lines then override
    // only the disabled group, so disabled text and button captions turn grey while the other
    // roles stay the same in every state.
    p.setColor(QPalette::Disabled, QPalette::Text, QColor(colour::SLATE_500));
    p.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(colour::SLATE_500));
    QApplication::setPalette(p);
    // The whole application gets the regular (not bold) default font of DEFAULT_FONT_PX, 13
    // pixels.
    QApplication::setFont(ui_font(DEFAULT_FONT_PX));
}

QFont ui_font(int px, bool bold) {
    QFont f;
    // Qt picks the first listed family that is installed.
    f.setFamilies({"DejaVu Sans Condensed", "DejaVu Sans"});
    f.setPixelSize(px);
    f.setBold(bold);
    return f;
}

QFont mono_font(int px, bool bold) {
    // This reuses the monospaced family list and style hint; setPixelSize then replaces the
    // 10-point size, so only px decides the result's size.
    QFont f = mono_font_pt(10);
    f.setPixelSize(px);
    f.setBold(bold);
    return f;
}

QFont mono_font_pt(int points) {
    QFont f;
    f.setFamilies({"Consolas", "DejaVu Sans Mono"});
    // With neither listed family installed, the hint still leads font matching to some monospaced
    // family.
    f.setStyleHint(QFont::Monospace);
    f.setPointSize(points);
    return f;
}

QFont segoe_font_pt(int points, bool italic) {
    QFont f;
    f.setFamilies({"Segoe UI", "DejaVu Sans"});
    f.setPointSize(points);
    f.setItalic(italic);
    return f;
}

void set_style(QWidget* w, const QString& rules) {
    // For an object named "panel" and the rules "color: red;", the widget gets "#panel { color:
    // red; }", after themed() has worked on the rules.
    w->setStyleSheet(QStringLiteral("#%1 { %2 }").arg(w->objectName(), themed(rules)));
}

QString button_style(const char* colour, const char* hover, const char* text) {
    // The arguments fill %1, %2 and %3 in order, so the caption colour (%3) is the last argument
    // even though it appears before the hover colour (%2) in the text.
    return QStringLiteral(
               "QPushButton { background: %1; color: %3; border: none; border-radius: 6px;"
               " padding: 0 8px; }"
               "QPushButton:hover { background: %2; }")
        .arg(colour, hover, text);
}

QString entry_style() {
    // The text colour goes in first; themed() then works on the whole rule, @ names included.
    return themed(
        QStringLiteral("QLineEdit { background: @ENTRY; color: %1; border: 2px solid @ENTRY_BORDER;"
                       " border-radius: 6px; padding: 0 6px; selection-background-color: @BLUE; }")
            .arg(colour::TEXT));
}

QString scrollbar_style() {
    return themed(QStringLiteral(
        "QScrollBar:vertical { background: transparent; width: 12px; margin: 0; }"
        "QScrollBar:horizontal { background: transparent; height: 12px; margin: 0; }"
        "QScrollBar::handle { background: @GREY_700; border-radius: 4px; margin: 2px; }"
        "QScrollBar::handle:hover { background: @GREY_500; }"
        "QScrollBar::handle:vertical { min-height: 24px; }"
        "QScrollBar::handle:horizontal { min-width: 24px; }"
        "QScrollBar::add-line, QScrollBar::sub-line { width: 0; height: 0; }"
        "QScrollBar::add-page, QScrollBar::sub-page { background: transparent; }"));
}

void set_caption(QAbstractButton* button, const QString& text) {
    // This edits a copy, so the caller's string is unchanged: "R&D" becomes "R&&D", which Qt shows
    // as "R&D" with no shortcut.
    button->setText(QString(text).replace(u'&', QStringLiteral("&&")));
}

void size_button(QPushButton* button, int min_width, int height) {
    button->setMinimumWidth(min_width);
    button->setFixedHeight(height);
    // With a fixed policy the layout gives the button its size hint, which fits the caption and is
    // never below min_width, and never stretches it.
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

}  // namespace talvori
