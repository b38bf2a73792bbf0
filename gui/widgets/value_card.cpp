/*
 * Builds value cards. Each card is a styled QFrame holding a vertical stack of three word-wrapped
 * labels. It is wrapped in a margin layout and placed in row 0 of the row's grid, at the given
 * column with stretch 1, so the columns share the width equally. CardLook supplies the background,
 * the margins, the value's size and the gaps. set_card_border rewrites the frame's whole rule, so
 * a later change of border colour keeps the background and the radius.
 */
#include "value_card.hpp"

#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "palette.hpp"
#include "scroll_page.hpp"
#include "style.hpp"
#include "tight_layout.hpp"

namespace talvori {
namespace {

constexpr int CARD_TEXT_PX = 10;

QLabel* make_card_label(const QString& name, const QString& text, int px, bool bold,
                        const char* colour, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setFont(ui_font(px, bold));
    // Long values wrap rather than widen their column: the columns stay equal.
    label->setWordWrap(true);
    // set_style picks the label by its object name, so the name has to be set first, as it is just
    // above.
    set_style(label,
              QStringLiteral("color: %1; background: transparent; border: none;").arg(colour));
    return label;
}

}  // namespace

CardRow make_card_row(const char* name, QWidget* parent) {
    QWidget* row = make_transparent(name, parent);
    // The grid has no margins or spacing, so the room around the cards comes from each card's
    // cell_margins alone.
    return {row, tight_layout<QGridLayout>(row)};
}

void set_card_border(QFrame* card, const CardLook& look, const char* border_colour) {
    set_style(card, QStringLiteral("background: %1; border: 1px solid %2; border-radius: 8px;")
                        .arg(look.background, border_colour));
}

CardLabels make_value_card(QGridLayout* grid, int column, const CardLook& look, const char* name,
                           const QString& title, const QString& value, const QString& sub,
                           const char* value_colour) {
    auto* card = new QFrame(grid->parentWidget());
    // The name has to be in place before set_card_border, because set_style builds its selector
    // from the object name.
    card->setObjectName(QString::fromLatin1(name));
    set_card_border(card, look, colour::SLATE_700);
    auto* stack = new QVBoxLayout(card);
    stack->setContentsMargins(look.text_margins);
    stack->setSpacing(0);

    const QString base = QString::fromLatin1(name);
    // For name "temp" the labels are "lbl_temp_title", "temp_val" and "temp_sub". The aggregate's
    // order is title, value, sub, then the frame.
    const CardLabels labels{
        make_card_label("lbl_" + base + "_title", title, CARD_TEXT_PX, true, colour::SLATE_400,
                        card),
        make_card_label(base + "_val", value, look.value_px, true, value_colour, card),
        make_card_label(base + "_sub", sub, CARD_TEXT_PX, false, colour::SLATE_300, card), card};
    stack->addWidget(labels.title);
    stack->addSpacing(look.title_gap);
    stack->addWidget(labels.value);
    stack->addSpacing(look.sub_gap);
    stack->addWidget(labels.sub);
    // A card taller than its texts, beside one whose value wraps, keeps them at the top.
    stack->addStretch(1);

    // The cell layout is made without a parent; addLayout hands it to the grid.
    auto* cell = new QVBoxLayout;
    cell->setContentsMargins(look.cell_margins);
    cell->addWidget(card);
    grid->addLayout(cell, 0, column);
    // Every card column gets the same stretch, so n cards split the row's width into n equal
    // parts.
    grid->setColumnStretch(column, 1);
    return labels;
}

}  // namespace talvori
