// Renders the telemetry plot with a pass of varied points to a PNG, to look at it:
//   render_plot_png OUT.png [POINTS] [LANG] [HOVER_INDEX]
// HOVER_INDEX puts the pointer on that dot of the first metric to show its tooltip.
#include <QApplication>
#include <QMouseEvent>
#include <QPixmap>
#include <cstdio>
#include <string>

#include "plot_harness.hpp"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s OUT.png [POINTS] [LANG] [HOVER_INDEX]\n", argv[0]);
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int points = argc > 2 ? std::stoi(argv[2]) : 40;
    const std::string lang = argc > 3 ? argv[3] : "en";

    talvori::plot_harness::PlotHarness harness(QSize(880, 230));
    harness.view->update_language(lang);
    talvori::plot_harness::add_pass(*harness.view, points);
    if (argc > 4) {
        const auto& dot = harness.view->drawn_points().at(std::stoul(argv[4]));
        QMouseEvent move(QEvent::MouseMove, QPointF(dot.x + 3, dot.y + 2), QPointF(), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(harness.canvas, &move);
    }
    // Lets the layouts follow the new texts, from the labels up to the plot.
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    if (!harness.view->grab().save(QString::fromLocal8Bit(argv[1]))) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
