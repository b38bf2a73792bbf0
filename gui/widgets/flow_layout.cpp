/*
 * Lays items out in lines. item_size decides each item's size for a given line width, and arrange
 * fills each line greedily with that size. arrange serves both heightForWidth, where it only
 * measures, and setGeometry, where it places the items, so the reported height always matches the
 * placement. sizeHint puts every item on a single line, while minimumSize is only as wide as the
 * widest item. The layout owns its items.
 */
#include "flow_layout.hpp"

#include <QWidget>
#include <algorithm>

namespace talvori {
namespace {

// The size an item takes on a line `line_width` wide: its preferred width when that fits,
// else the whole line (its height then follows that width).
QSize item_size(const QLayoutItem* item, int line_width) {
    QSize size = item->sizeHint().expandedTo(item->minimumSize());
    // An item never gets less than its minimum width, so it can overhang a narrow line. Examples:
    // hint 200 and minimum 80 on a 150 line give 150; on a 60 line they give 80.
    if (size.width() > line_width) size.setWidth(std::max(line_width, item->minimumSize().width()));
    // The height is recomputed for the width actually given.
    if (item->hasHeightForWidth()) size.setHeight(item->heightForWidth(size.width()));
    return size;
}

}  // namespace

FlowLayout::FlowLayout(QWidget* parent, int spacing) : QLayout(parent) {
    setSpacing(spacing);
}

// Deletes the layout items; a QWidgetItem does not delete its widget.
FlowLayout::~FlowLayout() {
    while (QLayoutItem* item = takeAt(0)) delete item;
}

void FlowLayout::addItem(QLayoutItem* item) {
    items_.append(item);
}

void FlowLayout::addWidget(QWidget* widget, Qt::Alignment alignment) {
    // Reparents the widget to the layout's parent widget so it shows.
    addChildWidget(widget);
    auto* item = new QWidgetItem(widget);
    item->setAlignment(alignment);
    addItem(item);
}

QLayoutItem* FlowLayout::takeAt(int index) {
    return index >= 0 && index < items_.size() ? items_.takeAt(index) : nullptr;
}

int FlowLayout::heightForWidth(int width) const {
    return arrange(QRect(0, 0, width, 0), false);
}

QSize FlowLayout::minimumSize() const {
    QSize size;
    for (const QLayoutItem* item : items_) size = size.expandedTo(item->minimumSize());
    const QMargins m = contentsMargins();
    return size + QSize(m.left() + m.right(), m.top() + m.bottom());
}

QSize FlowLayout::sizeHint() const {
    int width = 0, height = 0;
    for (const QLayoutItem* item : items_) {
        const QSize s = item->sizeHint();
        width += s.width() + (width > 0 ? spacing() : 0);
        height = std::max(height, s.height());
    }
    const QMargins m = contentsMargins();
    return {width + m.left() + m.right(), height + m.top() + m.bottom()};
}

void FlowLayout::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

int FlowLayout::arrange(const QRect& rect, bool apply) const {
    const QRect area = rect.marginsRemoved(contentsMargins());
    const QMargins m = contentsMargins();
    int y = area.top();
    for (qsizetype first = 0; first < items_.size();) {
        // Fill one line.
        qsizetype end = first;
        int used = 0, line_height = 0;
        QList<QSize> sizes;
        while (end < items_.size()) {
            const int gap = end > first ? spacing() : 0;
            const QSize s = item_size(items_[end], area.width());
            // A line always takes its first item even when it is too wide, so every pass of the
            // outer loop moves forward.
            if (end > first && used + gap + s.width() > area.width()) break;
            used += gap + s.width();
            line_height = std::max(line_height, s.height());
            sizes.append(s);
            ++end;
        }
        if (apply) {
            // Right-aligned items at the end of the line take the room that is left.
            qsizetype right_from = end;
            // Only the unbroken run of right-aligned items at the end of a line moves right; a
            // right-aligned item followed by another item stays on the left.
            while (right_from > first && (items_[right_from - 1]->alignment() & Qt::AlignRight))
                --right_from;
            int x = area.left();
            for (qsizetype i = first; i < end; ++i) {
                // Example: area width 300 and used 220 shift the right-aligned group by 80.
                if (i == right_from) x += area.width() - used;
                const QSize s = sizes[i - first];
                // Each item is centred vertically within its line's height.
                items_[i]->setGeometry(QRect(QPoint(x, y + (line_height - s.height()) / 2), s));
                x += s.width() + spacing();
            }
        }
        y += line_height + spacing();
        first = end;
    }
    // Takes off the spacing added after the last line.
    if (!items_.isEmpty()) y -= spacing();
    // Content height plus top and bottom margins; with no items, only the margins.
    return y - area.top() + m.top() + m.bottom();
}

}  // namespace talvori
