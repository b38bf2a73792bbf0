#pragma once
// A telemetry plot in a plain host window whose canvas can be given any size, for the tests,
// the benchmark and the picture tool. The host has no layout, so the canvas may become smaller
// than the plot's top bar would allow in a window of its own.
#include <QSize>
#include <QTest>
#include <QWidget>
#include <cmath>
#include <cstdio>
#include <memory>

#include "plot_canvas.hpp"
#include "telemetry_plot_view.hpp"

namespace talvori::plot_harness {

struct PlotHarness {
    explicit PlotHarness(QSize canvas_size)
        : view(new TelemetryMultiPlotView(&host, 230)),
          canvas(view->findChild<PlotCanvas*>(QStringLiteral("canvas"))) {
        view->resize(view->sizeHint());
        host.show();
        resize_canvas(canvas_size);
    }

    // Resizes the plot so that its canvas gets size, and waits for the deferred drawing.
    bool resize_canvas(QSize size) {
        // The plot's top bar wraps when the plot narrows: a second step makes up for its height.
        for (int step = 0; step < 2 && canvas->size() != size; ++step) {
            view->resize(view->size() + size - canvas->size());
            host.resize(view->size());
        }
        return settle();
    }

    // Waits until no drawing after a size change is pending.
    bool settle() const {
        return QTest::qWaitFor([this] { return !view->resize_pending(); }, 5000);
    }

    QWidget host;
    TelemetryMultiPlotView* view;
    PlotCanvas* canvas;
};

// count points of a pass with plausible, varying values: battery around 3.85 V, RSSI between
// 60 and 100 dBm with some frames lacking it, uptime growing by a minute per frame.
inline void add_pass(TelemetryMultiPlotView& view, int count) {
    for (int i = 0; i < count; ++i) {
        const int seconds = 12 * 3600 + 10 * 60 + 17 * i;
        char time[16];  // "hh:mm:ss" and room the compiler cannot rule out
        std::snprintf(time, sizeof time, "%02d:%02d:%02d", seconds / 3600 % 24, seconds / 60 % 60,
                      seconds % 60);
        const double battery = 3.85 + 0.12 * std::sin(i / 5.0) + 0.02 * std::sin(i * 2.3);
        const int rssi = i % 11 == 7 ? 0 : 80 + static_cast<int>(18 * std::cos(i / 4.0));
        const std::int64_t uptime = 40000 + 60 * i;
        view.add_point(time, battery, rssi, uptime, uptime / 3600.0, i % 256);
    }
}

}  // namespace talvori::plot_harness
