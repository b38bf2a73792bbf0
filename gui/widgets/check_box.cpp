/*
 * Draws a checkable button by hand instead of through the style's check box: a rounded square on
 * the left that is outlined in grey when off, or filled with the tick colour and given a white
 * tick when on, with the caption beside it. sizeHint and paintEvent both work from BOX, TEXT_GAP
 * and V_PAD, so changing one of these moves the drawing and the requested size together.
 */
#include "check_box.hpp"

#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <algorithm>

#include "palette.hpp"

namespace talvori {
namespace {

constexpr int BOX = 18;
constexpr int TEXT_GAP = 8;
constexpr int V_PAD = 2;
constexpr int TEXT_FLAGS = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextShowMnemonic;

}  // namespace

CheckBox::CheckBox(const QColor& tick_colour, const QColor& text_colour, QWidget* parent)
    : QAbstractButton(parent), tick_colour_(tick_colour), text_colour_(text_colour) {
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize CheckBox::sizeHint() const {
    const QFontMetrics fm(font());
    const int text_w = fm.size(Qt::TextShowMnemonic, text()).width();
    // Width is box, gap, caption and 2 px to spare; height is the taller of box and font line plus
    // V_PAD above and below, e.g. BOX 18 with a 15 px line gives 18 + 4 = 22.
    return {BOX + TEXT_GAP + text_w + 2, std::max(BOX, fm.height()) + 2 * V_PAD};
}

void CheckBox::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Inset by 1 px on each side (16 by 16 from BOX 18) so the 2 px outline is not clipped, and
    // centred on the widget's height.
    const QRectF box(1, (height() - BOX) / 2.0 + 1, BOX - 2, BOX - 2);
    if (isChecked()) {
        p.setPen(Qt::NoPen);
        p.setBrush(underMouse() ? tick_colour_.darker(115) : tick_colour_);
        p.drawRoundedRect(box, 4, 4);
        QPainterPath tick;
        // The tick's three points are fractions of the box, so the tick scales if BOX changes.
        tick.moveTo(box.left() + 0.24 * box.width(), box.top() + 0.52 * box.height());
        tick.lineTo(box.left() + 0.42 * box.width(), box.top() + 0.70 * box.height());
        tick.lineTo(box.left() + 0.76 * box.width(), box.top() + 0.30 * box.height());
        p.setPen(QPen(QColor(colour::WHITE), 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        p.drawPath(tick);
    } else {
        p.setPen(QPen(QColor(underMouse() ? colour::GREY_300 : colour::GREY_400), 2));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(box, 4, 4);
    }

    // A copy of the palette carries text_colour_ as WindowText, so the caption takes that colour
    // without changing the widget's own palette, and it is drawn through whatever style is
    // installed.
    QPalette palette = this->palette();
    palette.setColor(QPalette::WindowText, text_colour_);
    p.setFont(font());
    style()->drawItemText(&p, QRect(BOX + TEXT_GAP, 0, width() - BOX - TEXT_GAP, height()),
                          TEXT_FLAGS, palette, isEnabled(), text(), QPalette::WindowText);
}

}  // namespace talvori
