// Telemetry plot: a full drawing with a full window of points, and a hover move, which must
// repaint the overlay alone. Run on the offscreen platform unless QT_QPA_PLATFORM says otherwise.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QMouseEvent>

#include "plot_area.hpp"
#include "plot_harness.hpp"
#include "plot_painter.hpp"

namespace talvori {
namespace {

using plot_harness::PlotHarness;

void render_plot(benchmark::State& state) {
    PlotHarness harness(QSize(880, 230));
    plot_harness::add_pass(*harness.view, 400);
    for (auto _ : state) harness.view->render_plot();
}
BENCHMARK(render_plot)->Unit(benchmark::kMillisecond);

// Its parts: the geometry, and the supersampled plot area image.
void plot_geometry(benchmark::State& state) {
    PlotHarness harness(QSize(880, 230));
    plot_harness::add_pass(*harness.view, 400);
    for (auto _ : state) {
        benchmark::DoNotOptimize(layout_plot(harness.view->points(), {true, true, true}, "en", 880,
                                             230, axis_label_width));
    }
}
BENCHMARK(plot_geometry)->Unit(benchmark::kMillisecond);

void plot_area(benchmark::State& state) {
    PlotHarness harness(QSize(880, 230));
    plot_harness::add_pass(*harness.view, 400);
    for (auto _ : state) benchmark::DoNotOptimize(render_plot_area(harness.view->plot_layout(), 1));
}
BENCHMARK(plot_area)->Unit(benchmark::kMillisecond);

// The pointer moves between a dot and empty space, so the overlay changes at every step; each
// step is handled and painted. The plot picture must stay the one drawn before.
void hover_move(benchmark::State& state) {
    PlotHarness harness(QSize(880, 230));
    plot_harness::add_pass(*harness.view, 400);
    const qint64 picture = harness.canvas->picture().cacheKey();
    const HoverTarget& dot = harness.view->drawn_points()[200];
    const QPointF positions[] = {{dot.x, dot.y}, {dot.x, 2.0}};
    int step = 0;
    for (auto _ : state) {
        const QPointF at = positions[step++ % 2];
        QMouseEvent move(QEvent::MouseMove, at, harness.canvas->mapToGlobal(at), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(harness.canvas, &move);
        harness.canvas->repaint();
    }
    if (harness.canvas->picture().cacheKey() != picture) state.SkipWithError("hover redrew");
}
BENCHMARK(hover_move)->Unit(benchmark::kMicrosecond);

// 1,000 points in one burst, drawn once at its end.
void burst_of_1000(benchmark::State& state) {
    PlotHarness harness(QSize(880, 230));
    for (auto _ : state) {
        TelemetryMultiPlotView::BurstScope burst(*harness.view);
        plot_harness::add_pass(*harness.view, 1000);
    }
}
BENCHMARK(burst_of_1000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace talvori
