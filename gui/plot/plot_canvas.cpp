/*
 * Implements the plot canvas. paintEvent fills the damaged rectangle, copies the cached picture to
 * the origin and adds the tooltip overlay, so a hover change only calls set_overlay and never
 * redraws the plot. Resize, motion and leave events are passed on unchanged as signals.
 */
#include "plot_canvas.hpp"

#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>

#include "plot_painter.hpp"

namespace talvori {

PlotCanvas::PlotCanvas(int height, QWidget* parent) : QWidget(parent), preferred_height_(height) {
    // paintEvent fills every damaged pixel, so Qt does not need to clear the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void PlotCanvas::set_picture(QPixmap picture) {
    picture_ = std::move(picture);
    update();
}

void PlotCanvas::set_overlay(std::optional<TooltipLayout> overlay) {
    overlay_ = std::move(overlay);
    update();
}

QSize PlotCanvas::sizeHint() const {
    return {400, preferred_height_};
}

QSize PlotCanvas::minimumSizeHint() const {
    return {0, 0};
}

void PlotCanvas::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    painter.fillRect(event->rect(), QColor(CANVAS_BACKGROUND));
    painter.drawPixmap(0, 0, picture_);
    if (overlay_) paint_tooltip(painter, *overlay_);
}

void PlotCanvas::resizeEvent(QResizeEvent* event) {
    emit resized(event->size().width(), event->size().height());
}

void PlotCanvas::mouseMoveEvent(QMouseEvent* event) {
    emit pointer_moved(event->position());
}

void PlotCanvas::leaveEvent(QEvent*) {
    emit pointer_left();
}

}  // namespace talvori
