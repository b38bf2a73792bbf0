#pragma once
// The drawing surface of the telemetry plot. It shows the cached picture of the last full
// drawing and paints the hover overlay on top of it, so that hovering repaints cheaply and never
// redraws the plot. Size changes and pointer motion go out as signals.
#include <QPixmap>
#include <QWidget>
#include <optional>

#include "plot_hover.hpp"

namespace talvori {

class PlotCanvas : public QWidget {
    Q_OBJECT
  public:
    // height is the canvas's preferred height; it grows and shrinks with its container.
    PlotCanvas(int height, QWidget* parent);

    void set_picture(QPixmap picture);
    void set_overlay(std::optional<TooltipLayout> overlay);

    const QPixmap& picture() const { return picture_; }
    const std::optional<TooltipLayout>& overlay() const { return overlay_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

  signals:
    void resized(int width, int height);
    void pointer_moved(QPointF position);
    void pointer_left();

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

  private:
    int preferred_height_;
    QPixmap picture_;
    std::optional<TooltipLayout> overlay_;
};

}  // namespace talvori
