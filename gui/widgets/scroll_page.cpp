/*
 * Builds scrolling pages: a frameless, transparent QScrollArea whose widget resizes with it,
 * holding a transparent inner widget that receives the page's content.
 */
#include "scroll_page.hpp"

#include <QFrame>
#include <QScrollArea>
#include <QVBoxLayout>

#include "style.hpp"

namespace talvori {

QScrollArea* make_scroll_area(const QString& name, QWidget* parent) {
    auto* scroll = new QScrollArea(parent);
    scroll->setObjectName(name);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // The id selector makes only the scroll area itself transparent, not its children, and the
    // shared scroll bar rules are appended.
    scroll->setStyleSheet(QStringLiteral("#%1 { background: transparent; }").arg(name) +
                          scrollbar_style());
    scroll->viewport()->setAutoFillBackground(false);
    return scroll;
}

// Puts an outer layout with equal margins on page and names the parts from prefix, so "settings"
// gives settings_scroll and settings_inner. Both parts are returned so the caller can fill inner.
ScrollPage make_scroll_page(QWidget* page, const char* prefix, int margin) {
    auto* outer = new QVBoxLayout(page);
    outer->setContentsMargins(margin, margin, margin, margin);
    QScrollArea* scroll = make_scroll_area(QStringLiteral("%1_scroll").arg(prefix), page);
    QWidget* inner = make_transparent(QStringLiteral("%1_inner").arg(prefix), scroll);
    scroll->setWidget(inner);
    outer->addWidget(scroll);
    return {scroll, inner};
}

QWidget* make_transparent(const QString& name, QWidget* parent) {
    auto* widget = new QWidget(parent);
    widget->setObjectName(name);
    set_style(widget, "background: transparent;");
    return widget;
}

}  // namespace talvori
