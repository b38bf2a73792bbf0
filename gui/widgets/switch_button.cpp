/*
 * Sizes and paints the switch: the track and knob at the left, the caption word-wrapped in the
 * area from TEXT_LEFT to the right edge. Both size hints get their height from heightForWidth.
 * Because measuring and painting share text_rect and TEXT_FLAGS, the lines break in the same
 * places when measured and when drawn.
 */
#include "switch_button.hpp"

#include <QPainter>
#include <QStyle>
#include <algorithm>

#include "palette.hpp"

namespace talvori {
namespace {

constexpr int TRACK_W = 36;
constexpr int TRACK_H = 18;
constexpr int KNOB_INSET = 3;
constexpr int TEXT_GAP = 10;
// The caption starts 36 + 10 = 46 pixels from the left edge.
constexpr int TEXT_LEFT = TRACK_W + TEXT_GAP;
constexpr int V_PAD = 3;
constexpr int TEXT_FLAGS =
    Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap | Qt::TextShowMnemonic;

}  // namespace

SwitchButton::SwitchButton(QWidget* parent) : QAbstractButton(parent) {
    // Being checkable makes each click flip isChecked, and paintEvent reads that state to place
    // the knob and colour the track.
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);  // repaint the knob on enter and leave
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // This lets a layout ask heightForWidth for the height once it knows the width, so a wrapped
    // caption gets its extra lines.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

QSize SwitchButton::sizeHint() const {
    const QFontMetrics fm(font());
    const int text_w = fm.size(Qt::TextShowMnemonic, text()).width();
    // A caption 100 pixels wide gives a width of 46 + 100 + 2 = 148, with the height that a single
    // line at that width needs.
    return {TEXT_LEFT + text_w + 2, heightForWidth(TEXT_LEFT + text_w + 2)};
}

QSize SwitchButton::minimumSizeHint() const {
    const QFontMetrics fm(font());
    int widest_word = 0;
    // The minimum width fits the widest word, so the caption can wrap at any blank but never has
    // to split a word.
    for (const QString& word : text().split(u' ', Qt::SkipEmptyParts))
        widest_word = std::max(widest_word, fm.horizontalAdvance(word));
    const int width = TEXT_LEFT + widest_word + 2;
    return {width, heightForWidth(width)};
}

int SwitchButton::heightForWidth(int width) const {
    // The 10000-pixel height leaves the bounding rectangle free to report the full wrapped height.
    const QRect text =
        fontMetrics().boundingRect(text_rect(width, 10000), TEXT_FLAGS, this->text());
    // One 15-pixel line gives max(18, 15) + 6 = 24; three such lines give 45 + 6 = 51.
    return std::max(TRACK_H, text.height()) + 2 * V_PAD;
}

QRect SwitchButton::text_rect(int width, int height) const {
    // A width narrower than TEXT_LEFT leaves an empty text area instead of a negative one.
    return {TEXT_LEFT, 0, std::max(0, width - TEXT_LEFT), height};
}

void SwitchButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF track(0.5, (height() - TRACK_H) / 2.0, TRACK_W, TRACK_H);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(isChecked() ? colour::BLUE : colour::GREY_700));
    p.drawRoundedRect(track, TRACK_H / 2.0, TRACK_H / 2.0);

    // The knob is 18 - 2·3 = 12 pixels; it sits at x 3.5 when off and at 36.5 - 3 - 12 = 21.5 when
    // on.
    const qreal knob = TRACK_H - 2 * KNOB_INSET;
    const qreal knob_x =
        isChecked() ? track.right() - KNOB_INSET - knob : track.left() + KNOB_INSET;
    // WA_Hover makes the widget repaint when the pointer enters or leaves it, so the knob
    // brightens while hovered.
    p.setBrush(QColor(underMouse() ? colour::WHITE : colour::GREY_200));
    p.drawEllipse(QRectF(knob_x, track.top() + KNOB_INSET, knob, knob));

    p.setFont(font());
    // Passing isEnabled lets the style draw the caption in the palette's disabled colour; with the
    // mnemonic flag a doubled "&&" shows as one "&".
    style()->drawItemText(&p, text_rect(width(), height()), TEXT_FLAGS, palette(), isEnabled(),
                          text(), QPalette::WindowText);
}

}  // namespace talvori
