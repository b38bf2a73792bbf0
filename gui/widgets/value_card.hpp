#pragma once
// A value card: a rounded, bordered frame holding a title, a large value and a sub-line,
// left-aligned and stacked, placed in row 0 of a grid of equal columns.
#include <QMargins>
#include <QString>

class QFrame;
class QGridLayout;
class QLabel;
class QWidget;

namespace talvori {

struct CardLabels {
    QLabel* title;
    QLabel* value;
    QLabel* sub;
    QFrame* card;

    // Hands the labels to the members a page keeps them in.
    void assign_to(QLabel*& title_label, QLabel*& value_label, QLabel*& sub_label) const {
        title_label = title;
        value_label = value;
        sub_label = sub;
    }
};

// How one page draws its cards.
struct CardLook {
    const char* background;
    QMargins cell_margins;  // around the card in its grid cell
    QMargins text_margins;  // around the three labels inside the card
    int value_px;           // value font size; title and sub-line are 10
    int title_gap;          // between title and value
    int sub_gap;            // between value and sub-line
};

// name gives the object names: the frame is name, the labels "lbl_" name "_title",
// name "_val" and name "_sub".
// A transparent row named name whose grid takes the cards side by side.
struct CardRow {
    QWidget* row;
    QGridLayout* grid;
};
CardRow make_card_row(const char* name, QWidget* parent);

// The card's border: colour::SLATE_700 as made, a limit's colour while its value is beyond it.
void set_card_border(QFrame* card, const CardLook& look, const char* border_colour);

CardLabels make_value_card(QGridLayout* grid, int column, const CardLook& look, const char* name,
                           const QString& title, const QString& value, const QString& sub,
                           const char* value_colour);

}  // namespace talvori
