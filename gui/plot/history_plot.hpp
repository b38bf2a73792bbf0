#pragma once
// The history page's plot: battery, RSSI and uptime over a UTC time axis from the archive's
// min/max buckets. The wheel zooms around the pointer and a drag pans; both ask for a new view,
// which the page loads and hands back. Hovering shows the values of the column under the
// pointer.
#include <QWidget>
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "history_layout.hpp"

namespace talvori {

class HistoryPlot final : public QWidget {
    Q_OBJECT
  public:
    explicit HistoryPlot(QWidget* parent);

    // The buckets of shown, one per pixel column of the plot area.
    void set_data(std::vector<Bucket> buckets, TimeRange shown);
    // The panels' titles, in metric order.
    void set_titles(std::array<QString, PLOT_METRICS.size()> titles);
    // The centred line shown while no bucket holds a beacon.
    void set_empty_text(const QString& text);
    // How many buckets a load should ask for: the plot area's width in pixels.
    int columns() const;
    HistoryLayout layout() const;
    const std::vector<Bucket>& buckets() const { return buckets_; }
    // The hover text of the column at canvas x; empty when no beacon is near.
    QString hover_text(double x) const;

  signals:
    // The view the wheel or a drag asks for.
    void view_requested(qint64 from_ms, qint64 to_ms);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    std::vector<Bucket> buckets_;
    TimeRange shown_{0, 0};
    std::string empty_text_;
    std::array<QString, PLOT_METRICS.size()> titles_;
    std::optional<double> drag_from_;
};

}  // namespace talvori
