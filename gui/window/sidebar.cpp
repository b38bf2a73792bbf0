/*
 * Builds the navigation column and restyles it when it collapses or the active page changes. The
 * constructor creates one button per entry of _nav_items, records each in _nav_buttons with its
 * icon and label key, and wires its click to page_requested with its page key. Captions come from
 * nav_text and styles from style_nav_button, and both read _sidebar_collapsed. Buttons are created
 * without captions, so relabel or toggle must run before they show any text.
 */
#include "sidebar.hpp"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "palette.hpp"
#include "style.hpp"

namespace talvori {
namespace {

// The same margin sits on both sides, so inner widgets are the sidebar width minus twice this
// value: 170 - 10 = 160 expanded and 42 - 10 = 32 collapsed.
constexpr int SIDE_MARGIN = 5;
const QString COLLAPSE_TEXT = QStringLiteral("◀  Menu");
const QString EXPAND_TEXT = QStringLiteral("▶");
const QString CREDIT_TEXT = QStringLiteral("by QN5RVA");

// A one-pixel-high horizontal rule.
QFrame* make_separator(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setObjectName("sidebar_separator");
    line->setFixedHeight(1);
    set_style(line, "background: @SLATE_800; border: none;");
    return line;
}

}  // namespace

Sidebar::Sidebar(const Language& language, QWidget* parent) : QFrame(parent), language_(language) {
    setObjectName("sidebar");
    set_style(this, "background: @SLATE_900; border: none; border-radius: 0;");
    // The sidebar starts expanded, matching _sidebar_collapsed's initial false.
    setFixedWidth(_sidebar_width_exp);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(SIDE_MARGIN, 8, SIDE_MARGIN, 6);
    column->setSpacing(0);

    btn_collapse = new QPushButton(COLLAPSE_TEXT, this);
    btn_collapse->setObjectName("btn_collapse");
    btn_collapse->setFixedSize(_sidebar_width_exp - 2 * SIDE_MARGIN, 30);
    btn_collapse->setFont(ui_font(11, true));
    btn_collapse->setCursor(Qt::PointingHandCursor);
    btn_collapse->setStyleSheet(
        themed("#btn_collapse { background: @SLATE_800; color: @SLATE_400; border: none; "
               "border-radius: 6px;"
               " text-align: left; padding-left: 8px; }"
               "#btn_collapse:hover { background: @SLATE_700; }"));
    column->addWidget(btn_collapse);
    column->addSpacing(6);
    column->addWidget(make_separator(this));
    column->addSpacing(6);

    for (const NavItem& item : _nav_items) {
        auto* button = new QPushButton(this);
        button->setObjectName(QStringLiteral("btn_nav_%1").arg(item.page_key));
        button->setFixedSize(_sidebar_width_exp - 2 * SIDE_MARGIN, 34);
        button->setCursor(Qt::PointingHandCursor);
        const QString key = QString::fromUtf8(item.page_key);
        // key is captured by value, so each button's lambda emits its own page key.
        connect(button, &QPushButton::clicked, this, [this, key] { emit page_requested(key); });
        column->addWidget(button);
        column->addSpacing(4);
        _nav_buttons.push_back({key, button, item.icon, item.label_key});
        // Every button starts inactive; highlight marks the active one later.
        style_nav_button(button, false);
    }

    column->addStretch(1);
    lbl_sidebar_ver = new QLabel(CREDIT_TEXT, this);
    lbl_sidebar_ver->setObjectName("lbl_sidebar_ver");
    lbl_sidebar_ver->setFont(ui_font(9));
    lbl_sidebar_ver->setAlignment(Qt::AlignCenter);
    set_style(lbl_sidebar_ver, "color: @SLATE_700; background: transparent;");
    column->addWidget(lbl_sidebar_ver);
    column->addSpacing(4);
    column->addWidget(make_separator(this));
}

QString Sidebar::nav_text(const NavButton& nav) const {
    const QString icon = QString::fromUtf8(nav.icon);
    // Collapsed, the caption is the icon alone; expanded, it is two spaces, the icon, two spaces
    // and the translated label.
    return _sidebar_collapsed ? icon
                              : QStringLiteral("  %1  %2").arg(icon, language_.t(nav.label_key));
}

// The active button is bold, with a navy background and sky text. Collapsed buttons are centred
// with no padding; expanded ones are left-aligned with 4px padding. toggle does not call this, so
// TalvoriApp::_toggle_sidebar follows toggle with _show_page, whose highlight restyles the buttons
// for the new state.
void Sidebar::style_nav_button(QPushButton* button, bool active) const {
    button->setFont(ui_font(12, active));
    const QString rules =
        QStringLiteral(
            "QPushButton { background: %1; color: %2; border: none;"
            " border-radius: 6px; text-align: %3; padding: 0 %4px; }"
            "QPushButton:hover { background: @NAVY_HOVER; }")
            .arg(active ? colour::NAVY : "transparent",
                 active ? colour::SKY_400 : colour::SLATE_300,
                 _sidebar_collapsed ? "center" : "left", _sidebar_collapsed ? "0" : "4");
    button->setStyleSheet(rules);
}

void Sidebar::toggle() {
    _sidebar_collapsed = !_sidebar_collapsed;
    // For example, collapsing gives inner = 42 - 10 = 32, and the frame becomes 32 + 10 = 42 wide.
    const int inner =
        (_sidebar_collapsed ? _sidebar_width_col : _sidebar_width_exp) - 2 * SIDE_MARGIN;
    setFixedWidth(inner + 2 * SIDE_MARGIN);
    btn_collapse->setText(_sidebar_collapsed ? EXPAND_TEXT : COLLAPSE_TEXT);
    btn_collapse->setFixedWidth(inner);
    for (const NavButton& nav : _nav_buttons) {
        nav.button->setFixedWidth(inner);
        set_caption(nav.button, nav_text(nav));
    }
    // While collapsed, the credit line is hidden by emptying its text rather than by hiding the
    // widget.
    lbl_sidebar_ver->setText(_sidebar_collapsed ? QString() : CREDIT_TEXT);
}

void Sidebar::relabel() {
    for (const NavButton& nav : _nav_buttons) set_caption(nav.button, nav_text(nav));
}

// Every button is restyled; a key that matches none leaves all buttons inactive.
void Sidebar::highlight(const QString& page_key) {
    for (const NavButton& nav : _nav_buttons)
        style_nav_button(nav.button, nav.page_key == page_key);
}

}  // namespace talvori
