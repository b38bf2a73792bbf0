/*
 * Builds the widgets that the settings cards share, each with the page's fonts and styles, named,
 * and added to the layout it is given. A card comes first, rows go into its body, and fields go
 * into rows. Title and field labels are handed back through reference parameters so the page can
 * relabel them later.
 */
#include "settings_parts.hpp"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "labels.hpp"
#include "palette.hpp"
#include "style.hpp"

namespace talvori {

QString setting_number_text(const Setting<double>& setting) {
    const std::optional<double> value = config_number(setting);
    // Shows up to ten significant digits with no trailing zeros, so 437.8 reads as 437.8; a
    // setting with no number gives an empty entry.
    return value ? QString::number(*value, 'g', 10) : QString();
}

QLabel* make_settings_label(const char* name, int px, QWidget* parent) {
    return make_label(name, px, false, colour::TEXT, parent);
}

QLineEdit* make_settings_entry(const char* name, const QString& text, QWidget* parent) {
    auto* entry = new QLineEdit(text, parent);
    entry->setObjectName(name);
    entry->setFixedHeight(ENTRY_HEIGHT);
    entry->setStyleSheet(entry_style());
    return entry;
}

QVBoxLayout* make_settings_card(const char* name, QLabel*& title, QVBoxLayout* page,
                                QWidget* parent) {
    auto* card = new QFrame(parent);
    card->setObjectName(name);
    set_style(card, "background: @SLATE_800; border: 1px solid @SLATE_700; border-radius: 10px;");
    auto* body = new QVBoxLayout(card);
    body->setContentsMargins(15, 10, 15, 14);
    body->setSpacing(8);
    title = new QLabel(card);
    title->setFont(ui_font(14, true));
    set_style(title, "color: @SKY_400; background: transparent; border: none;");
    body->addWidget(title);
    page->addWidget(card);
    return body;
}

QLineEdit* add_settings_field(QHBoxLayout* row, QLabel*& label, const char* label_name,
                              const char* entry_name, const QString& text, int width,
                              QWidget* parent) {
    label = make_settings_label(label_name, 12, parent);
    QLineEdit* entry = make_settings_entry(entry_name, text, parent);
    if (width > 0) entry->setFixedWidth(width);
    row->addWidget(label);
    // A fixed-width entry takes no stretch; with a width of 0 the entry takes the row's spare
    // room.
    row->addWidget(entry, width > 0 ? 0 : 1);
    return entry;
}

QHBoxLayout* make_settings_row(QVBoxLayout* body) {
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(SETTINGS_ROW_SPACING);
    body->addLayout(row);
    return row;
}

}  // namespace talvori
