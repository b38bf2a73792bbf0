/*
 * A combo box styled by a sheet: the face in colour, a drop-down segment ARROW_SEGMENT px wide in
 * button_colour with rounded right corners, and the popup list in menu colours. The sheet removes
 * the arrow image, and paintEvent draws a chevron in its place.
 */
#include "option_menu.hpp"

#include <QPainter>
#include <QPainterPath>

#include "palette.hpp"
#include "style.hpp"

namespace talvori {
namespace {

constexpr int ARROW_SEGMENT = 26;

}  // namespace

OptionMenu::OptionMenu(const char* colour, const char* button_colour, QWidget* parent)
    : QComboBox(parent) {
    setCursor(Qt::PointingHandCursor);
    // %1 to %4 are filled by arg, and themed then replaces the @MENU and @SLATE_700 tokens.
    setStyleSheet(
        themed(QStringLiteral(
                   "QComboBox { background: %1; color: %3; border: none; border-radius: 6px;"
                   " padding-left: 10px; }"
                   "QComboBox::drop-down { background: %2; width: %4px; border: none;"
                   " border-top-right-radius: 6px; border-bottom-right-radius: 6px; }"
                   "QComboBox::down-arrow { image: none; }"
                   "QComboBox QAbstractItemView { background: @MENU; color: %3;"
                   " selection-background-color: %2; border: 1px solid @SLATE_700; outline: 0; }")
                   .arg(colour, button_colour, colour::TEXT)
                   .arg(ARROW_SEGMENT)));
}

void OptionMenu::paintEvent(QPaintEvent* event) {
    // The base paint runs first so the chevron lands on top of the styled face.
    QComboBox::paintEvent(event);
    // The style sheet leaves the arrow segment empty; a chevron goes in its middle.
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(colour::TEXT), 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // The centre of the arrow segment, 1 px below the middle; the chevron spans 8 by 4 px around
    // it.
    const QPointF centre(width() - ARROW_SEGMENT / 2.0, height() / 2.0 + 1);
    QPainterPath chevron;
    chevron.moveTo(centre + QPointF(-4, -2));
    chevron.lineTo(centre + QPointF(0, 2));
    chevron.lineTo(centre + QPointF(4, -2));
    p.drawPath(chevron);
}

}  // namespace talvori
