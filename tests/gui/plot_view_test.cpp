// The telemetry plot widget on an 880 x 230 canvas: the plot area is 794 x 192 with its corner
// at (58, 14), so the levels lie at y = 206, 142, 78 and 14.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QFontMetricsF>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <algorithm>
#include <cmath>

#include "plot_harness.hpp"
#include "plot_painter.hpp"
#include "style.hpp"

namespace talvori {
namespace {

using plot_harness::PlotHarness;

// Plot area width and height for the default left margin of 58.
constexpr double PW = 794;
constexpr double PH = 192;
// Axis levels from bottom to top, starting at 14 + 192 = 206 and rising by PH / 3 = 64 each.
constexpr double LEVEL_Y[] = {206, 142, 78, 14};

// Each test gets its own harness and view. SetUp checks the canvas size and lets settle() run the
// pending deferred drawing before any point is added.
class PlotViewTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(harness.canvas->size(), QSize(880, 230));
        ASSERT_TRUE(harness.settle());
    }

    // The lookup is by object name among the view's descendants. The helpers below dereference the
    // result, so every name they are given must exist.
    template <class W>
    W* child(const char* name) {
        return view.findChild<W*>(QString::fromLatin1(name));
    }
    QString text(const char* label) { return child<QLabel>(label)->text(); }
    void tick(const char* box, bool on) { child<QCheckBox>(box)->setChecked(on); }

    // The time label is "t" plus the number of points held before adding, so the first point is
    // "t0". The uptime is 3600 s (1.0 h) and the beacon is 1.
    void add(double battery, int rssi = 0) {
        view.add_point(fmt::format("t{}", view.points().size()), battery, rssi, 3600, 1.0, 1);
    }

    std::vector<std::string> axis_texts() const {
        std::vector<std::string> texts;
        for (const PlotText& label : view.plot_layout().axis_labels) texts.push_back(label.text);
        return texts;
    }

    // sendEvent delivers the move synchronously, so the hover state and overlay can be checked
    // right after the call.
    void move_pointer(QPointF position) {
        QMouseEvent move(QEvent::MouseMove, position, harness.canvas->mapToGlobal(position),
                         Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(harness.canvas, &move);
    }

    // The harness must be declared first, because members initialise in declaration order and the
    // view reference binds to the harness's view.
    PlotHarness harness{QSize(880, 230)};
    TelemetryMultiPlotView& view = *harness.view;
};

struct AxisCase {
    const char* name;
    std::vector<double> battery;
    std::vector<int> rssi;  // with the battery unticked when given
    std::vector<std::string> labels;
};

// The bottom and top labels are the padded range, and the inner two split it in thirds. For
// example 3.67 + 0.26 / 3 ≈ 3.757 shows as "3.76". RSSI 60..80 is padded by 3 to 57..83, and a
// flat RSSI of 0 becomes -5..5.
TEST_F(PlotViewTest, AxisOfTheFirstActiveMetricFromBottomToTop) {
    const AxisCase cases[] = {
        {"one battery point, flat", {3.7}, {}, {"3.55 V", "3.65 V", "3.75 V", "3.85 V"}},
        {"battery 3.70 and 3.90", {3.70, 3.90}, {}, {"3.67 V", "3.76 V", "3.84 V", "3.93 V"}},
        {"span under 0.15: three decimals",
         {3.70, 3.75},
         {},
         {"3.685 V", "3.712 V", "3.738 V", "3.765 V"}},
        {"RSSI 0 everywhere", {3.7, 3.8}, {0, 0}, {"-5.0 dBm", "-1.7 dBm", "1.7 dBm", "5.0 dBm"}},
        {"RSSI 60 and 80", {3.7, 3.8}, {60, 80}, {"57.0 dBm", "65.7 dBm", "74.3 dBm", "83.0 dBm"}},
    };
    for (const AxisCase& c : cases) {
        view.clear_data();
        // The fixture is shared across cases, so each case sets the battery box itself. Unticking
        // it makes RSSI the first active metric, whose axis and colour are then expected.
        tick("chk_bat", c.rssi.empty());
        for (std::size_t i = 0; i < c.battery.size(); ++i) {
            add(c.battery[i], c.rssi.empty() ? 0 : c.rssi[i]);
        }
        EXPECT_EQ(axis_texts(), c.labels) << c.name;
        const auto& labels = view.plot_layout().axis_labels;
        // Index 0 holds the battery metric and index 1 the RSSI metric, matching the box ticked
        // above.
        const std::uint32_t colour = PLOT_METRICS[c.rssi.empty() ? 0 : 1].colour;
        for (std::size_t k = 0; k < labels.size(); ++k) {
            // Labels are right-aligned 6 px left of the plot area, and label k sits on level k
            // counted from the bottom.
            EXPECT_EQ(labels[k].x, view.plot_layout().left - 6) << c.name;
            EXPECT_DOUBLE_EQ(labels[k].y, LEVEL_Y[k]) << c.name;
            EXPECT_EQ(labels[k].align, TextAlign::right) << c.name;
            EXPECT_EQ(labels[k].colour, colour) << c.name;
        }
    }
}

struct MarginCase {
    const char* name;
    std::vector<int> rssi;  // with the battery unticked when given
    std::string top_label;
    int left;  // 0: wider than 58, as the widest label needs
};

// The battery labels fit within 58 px. RSSI 0..110 is padded to a top of 126.5, whose label is too
// wide, so the margin becomes the widest label rounded up plus the 6 px gap.
TEST_F(PlotViewTest, LeftMarginWidensOnlyForAxisLabelsThatDoNotFit) {
    const QFontMetricsF metrics(mono_font_pt(8));  // the font the labels are painted in
    const auto label_width = [&](const PlotText& label) {
        return metrics.horizontalAdvance(QString::fromStdString(label.text));
    };
    const MarginCase cases[] = {
        {"battery labels fit", {}, "3.765 V", 58},
        // Frames without RSSI beside strong ones.
        {"RSSI from 0 to 110", {0, 110}, "126.5 dBm", 0},
    };
    for (const MarginCase& c : cases) {
        view.clear_data();
        tick("chk_bat", c.rssi.empty());
        add(3.70, c.rssi.empty() ? 0 : c.rssi[0]);
        add(3.75, c.rssi.empty() ? 0 : c.rssi[1]);
        const PlotLayout& layout = view.plot_layout();
        EXPECT_EQ(axis_texts().back(), c.top_label) << c.name;
        double widest = 0;
        for (const PlotText& label : layout.axis_labels) {
            EXPECT_EQ(label.x, layout.left - 6) << c.name;
            // A label ends at its x, so x minus its width is where the text starts and must not
            // fall left of the canvas.
            EXPECT_GE(label.x - label_width(label), 0) << c.name << ": " << label.text << " is cut";
            widest = std::max(widest, label_width(label));
        }
        if (c.left > 0) {
            EXPECT_EQ(layout.left, c.left) << c.name;
        } else {
            EXPECT_EQ(layout.left, std::ceil(widest) + 6) << c.name << ": no wider than needed";
        }
        // The oldest dot on the plot area's left edge, the newest on its right edge, which
        // keeps its margin; the time labels follow.
        EXPECT_DOUBLE_EQ(view.drawn_points().front().x, layout.left) << c.name;
        // The right edge stays at 880 - 28 whatever the left margin, so pw shrinks as left grows.
        // With left = 58 it gives 794 = PW.
        EXPECT_DOUBLE_EQ(view.drawn_points().back().x, 880 - 28) << c.name;
        EXPECT_EQ(layout.pw, 880 - 28 - layout.left) << c.name;
        EXPECT_DOUBLE_EQ(layout.time_labels.front().x, layout.left) << c.name;
    }
}

// A single point is centred at x = 58 + 397 = 455. Flat data lies at y = 14 + 96 = 110.
TEST_F(PlotViewTest, FlatDataSitsAtMidHeightAndOneDotInTheMiddle) {
    add(3.7);
    // All three metric boxes start ticked, which is why one point yields three dots.
    ASSERT_EQ(view.drawn_points().size(), 3u);  // one dot per metric
    for (const HoverTarget& dot : view.drawn_points()) {
        EXPECT_DOUBLE_EQ(dot.x, 58 + PW / 2);
        EXPECT_NEAR(dot.y, 14 + PH / 2, 1e-9);
    }
    // Five equal values still give a flat range, so every dot stays at mid-height.
    for (int i = 0; i < 4; ++i) add(3.7);
    for (const HoverTarget& dot : view.drawn_points()) EXPECT_NEAR(dot.y, 14 + PH / 2, 1e-9);
}

// Dots are grouped by metric, then by point: dot i belongs to metric i / 3 and to point i % 3,
// with three points at the left edge, middle and right edge.
TEST_F(PlotViewTest, DotsSpanThePlotAreaInMetricAndPointOrder) {
    add(3.70, 60);
    add(3.80, 70);
    add(3.90, 80);
    const auto& dots = view.drawn_points();
    ASSERT_EQ(dots.size(), 9u);
    const double xs[] = {58, 58 + PW / 2, 58 + PW};
    for (std::size_t i = 0; i < dots.size(); ++i) {
        EXPECT_DOUBLE_EQ(dots[i].x, xs[i % 3]);
        EXPECT_EQ(dots[i].metric_key, PLOT_METRICS[i / 3].key);
        EXPECT_EQ(dots[i].point, view.points()[i % 3]);
    }
    // Battery 3.70 .. 3.90 on the range 3.67 .. 3.93.
    EXPECT_NEAR(dots[0].y, 14 + PH - 0.03 / 0.26 * PH, 1e-9);
    EXPECT_NEAR(dots[2].y, 14 + PH - 0.23 / 0.26 * PH, 1e-9);
}

struct TimeLabelCase {
    int points;
    std::vector<PlotText> labels;
};

// Labels sit 10 px under the plot area at y = 216. At most three are shown: first, middle and
// last. With five points the middle one is index 2, and a single point gets one centred label.
TEST_F(PlotViewTest, TimeLabelsOfOneTwoThreeAndFivePoints) {
    constexpr double Y = 14 + PH + 10;
    constexpr std::uint32_t C = TIME_LABEL_COLOUR;
    const TimeLabelCase cases[] = {
        {1, {{"t0", 58 + PW / 2, Y, TextAlign::centre, C}}},
        {2, {{"t0", 58, Y, TextAlign::left, C}, {"t1", 58 + PW, Y, TextAlign::right, C}}},
        {3,
         {{"t0", 58, Y, TextAlign::left, C},
          {"t1", 58 + PW / 2, Y, TextAlign::centre, C},
          {"t2", 58 + PW, Y, TextAlign::right, C}}},
        {5,
         {{"t0", 58, Y, TextAlign::left, C},
          {"t2", 58 + PW / 2, Y, TextAlign::centre, C},
          {"t4", 58 + PW, Y, TextAlign::right, C}}},
    };
    for (const TimeLabelCase& c : cases) {
        view.clear_data();
        for (int i = 0; i < c.points; ++i) add(3.7 + 0.01 * i);
        EXPECT_EQ(view.plot_layout().time_labels, c.labels) << c.points << " points";
    }
}

// Inside the burst scope no drawing happens until the scope ends. The 400 points give a mean of
// (9.0 + 399 × 3.7) / 400 ≈ 3.713, shown as 3.71.
TEST_F(PlotViewTest, TheFourHundredAndFirstPointPushesTheOldestOut) {
    {
        TelemetryMultiPlotView::BurstScope fill(view);
        add(9.0);  // an outlier that leaves with the oldest point
        for (int i = 0; i < 399; ++i) add(3.7);
    }
    EXPECT_EQ(text("lbl_stats"), "Min: 3.70V   Mean: 3.71V   Max: 9.00V   Last: 3.70V");
    // The 401st point evicts the 9.0 outlier, giving a mean of (399 × 3.7 + 3.8) / 400 ≈ 3.700. It
    // is named "t400", so the oldest kept point is "t1".
    add(3.8);
    EXPECT_EQ(view.points().size(), 400u);
    EXPECT_EQ(view.points().front().time, "t1");
    EXPECT_EQ(text("pts_lbl"), "400 frames");
    EXPECT_EQ(text("lbl_stats"), "Min: 3.70V   Mean: 3.70V   Max: 3.80V   Last: 3.80V");
    EXPECT_EQ(view.drawn_points().size(), 3 * 400u);
}

TEST_F(PlotViewTest, StatisticsFollowTheFirstTickedMetric) {
    // Without points every statistic reads "--".
    EXPECT_EQ(text("lbl_stats"), "Min: --    Mean: --    Max: --    Last: --");
    add(3.70, 68);
    add(3.90, 70);
    EXPECT_EQ(text("lbl_stats"), "Min: 3.70V   Mean: 3.80V   Max: 3.90V   Last: 3.90V");
    tick("chk_bat", false);
    // With the battery unticked, the statistics switch to RSSI with two decimals and a positive
    // sign: (68 + 70) / 2 = 69.00.
    EXPECT_EQ(text("lbl_stats"), "Min: 68.00dBm   Mean: 69.00dBm   Max: 70.00dBm   Last: 70.00dBm");
}

// Unticking down to RSSI rewrites the statistics, but unticking the last metric leaves them as
// they were. Only the next point replaces them with the notice, which then follows a language
// change.
TEST_F(PlotViewTest, NoMetricTickedShowsTheNoticeAndKeepsTheStatisticsUntilTheNextPoint) {
    add(3.7, 68);
    const QString before = text("lbl_stats");
    tick("chk_bat", false);
    tick("chk_uptime", false);
    const QString rssi_stats = text("lbl_stats");
    tick("chk_rssi", false);

    const PlotLayout& layout = view.plot_layout();
    EXPECT_EQ(layout.content, PlotContent::message);
    ASSERT_TRUE(layout.message);
    EXPECT_EQ(layout.message->text, "Select at least one metric above to display.");
    EXPECT_EQ(layout.message->colour, SELECT_COLOUR);
    // The notice is centred on the 880 × 230 canvas.
    EXPECT_EQ(layout.message->x, 440);
    EXPECT_EQ(layout.message->y, 115);
    EXPECT_TRUE(view.drawn_points().empty());
    EXPECT_NE(before, rssi_stats);
    EXPECT_EQ(text("lbl_stats"), rssi_stats);

    add(3.8, 70);
    EXPECT_EQ(text("lbl_stats"), "No metric selected");
    view.update_language("pt");
    EXPECT_EQ(text("lbl_stats"), "Nenhuma métrica selecionada");
}

// All boxes are ticked, then all unticked. With no points the waiting message wins over the
// selection notice either way.
TEST_F(PlotViewTest, WithoutPointsTheCanvasWaitsWhateverTheSelection) {
    for (const bool ticked : {true, false}) {
        tick("chk_bat", ticked);
        tick("chk_rssi", ticked);
        tick("chk_uptime", ticked);
        ASSERT_TRUE(view.plot_layout().message);
        EXPECT_EQ(view.plot_layout().message->text, "Awaiting telemetry data for plotting...");
        EXPECT_EQ(view.plot_layout().message->colour, WAITING_COLOUR);
    }
}

// Exactly 14 px away finds nothing and shows no overlay, while 13.9 px designates the battery dot.
// A Leave event clears both the target and the overlay.
TEST_F(PlotViewTest, HoverDesignatesADotFromUnderFourteenPixels) {
    add(3.7);  // all three dots in the middle of the plot area; the battery's comes first
    const HoverTarget dot = view.drawn_points().front();
    ASSERT_EQ(dot.x, 58 + PW / 2);

    move_pointer({dot.x + 14, dot.y});
    EXPECT_FALSE(view.hover_point());
    EXPECT_FALSE(harness.canvas->overlay());

    move_pointer({dot.x + 13.9, dot.y});
    ASSERT_TRUE(view.hover_point());
    EXPECT_EQ(*view.hover_point(), dot);
    ASSERT_TRUE(harness.canvas->overlay());
    EXPECT_EQ(harness.canvas->overlay()->x, dot.x);
    // The box opens 12 px right of the dot when there is room.
    EXPECT_EQ(harness.canvas->overlay()->box_x, dot.x + 12);

    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(harness.canvas, &leave);
    EXPECT_FALSE(view.hover_point());
    EXPECT_FALSE(harness.canvas->overlay());
}

// The picture's cache key stays the same while the pointer moves, so hovering only redraws the
// overlay on top of it.
TEST_F(PlotViewTest, HoveringRepaintsTheOverlayOnlyAndANewPointKeepsIt) {
    add(3.70);
    add(3.90);
    const qint64 picture = harness.canvas->picture().cacheKey();

    // The newer battery dot lies at the right edge, high up: the box flips left and is held
    // at y = 10.
    const HoverTarget newest = view.drawn_points()[1];
    move_pointer({newest.x - 2, newest.y + 1});
    ASSERT_TRUE(harness.canvas->overlay());
    // The box is 175 px wide, so near the right edge it is placed 175 + 12 px left of the dot.
    EXPECT_DOUBLE_EQ(harness.canvas->overlay()->box_x, newest.x - 175 - 12);
    EXPECT_DOUBLE_EQ(harness.canvas->overlay()->box_y, 10);
    const HoverTarget oldest = view.drawn_points()[0];
    move_pointer({oldest.x, oldest.y});
    EXPECT_DOUBLE_EQ(harness.canvas->overlay()->box_x, oldest.x + 12);
    // The 3.70 dot lies near y = 206 - 0.03 / 0.26 × 192 ≈ 183.8. Its box at y - 45 ≈ 138.8 stays
    // under the bottom limit.
    EXPECT_DOUBLE_EQ(harness.canvas->overlay()->box_y, oldest.y - 45);
    EXPECT_EQ(harness.canvas->picture().cacheKey(), picture);

    // A drawing while the pointer rests keeps the target found before it.
    add(4.20);
    // 4.20 widens the range, so the picture is redrawn and the dots move. The hovered target and
    // overlay keep the old y until the pointer moves again.
    EXPECT_NE(harness.canvas->picture().cacheKey(), picture);
    EXPECT_EQ(view.hover_point(), oldest);
    ASSERT_TRUE(harness.canvas->overlay());
    EXPECT_EQ(harness.canvas->overlay()->y, oldest.y);
    EXPECT_NE(view.drawn_points()[0].y, oldest.y);
}

// Below 40 px in either dimension there is no layout and no dots, and the picture shows only the
// background colour.
TEST_F(PlotViewTest, ACanvasUnderFortyPixelsStaysEmpty) {
    add(3.7);
    for (const QSize size : {QSize(39, 300), QSize(880, 39)}) {
        ASSERT_TRUE(harness.resize_canvas(size));
        ASSERT_EQ(harness.canvas->size(), size);
        EXPECT_EQ(view.plot_layout().content, PlotContent::empty);
        EXPECT_TRUE(view.drawn_points().empty());
        const QImage picture = harness.canvas->picture().toImage();
        EXPECT_EQ(picture.pixelColor(picture.width() / 2, picture.height() / 2),
                  QColor(CANVAS_BACKGROUND));
    }
    ASSERT_TRUE(harness.resize_canvas(QSize(40, 40)));
    EXPECT_EQ(view.plot_layout().content, PlotContent::plot);
    // The margins 58 + 28 across and 14 + 24 down already exceed 40, so both plot sizes fall back
    // to 10.
    EXPECT_EQ(view.plot_layout().pw, 10);  // never smaller, even past the canvas's edge
    EXPECT_EQ(view.plot_layout().ph, 10);
}

// The change is measured per dimension against the last accepted size, not against the previous
// resize. The width's 2 px triggers the deferred drawing, which also takes the height's 1 px
// along.
TEST_F(PlotViewTest, SizeChangesUnderTwoPixelsAreIgnoredAndLargerOnesDrawOnce100msLater) {
    add(3.7);
    harness.view->resize(view.size() + QSize(1, 1));
    EXPECT_FALSE(view.resize_pending());
    harness.view->resize(view.size() + QSize(1, 0));  // 2 from the last accepted size
    EXPECT_TRUE(view.resize_pending());
    EXPECT_EQ(view.plot_layout().width, 880);

    // The frame count updates at once, but the dots keep the old drawing until settle() runs it.
    add(3.8);  // held back until the deferred drawing
    EXPECT_EQ(text("pts_lbl"), "2 frames");
    EXPECT_EQ(view.drawn_points().size(), 3u);
    ASSERT_TRUE(harness.settle());
    EXPECT_EQ(view.plot_layout().width, 882);
    EXPECT_EQ(view.plot_layout().height, 231);
    EXPECT_EQ(view.drawn_points().size(), 6u);
}

// The frame counter keeps the same wording in Portuguese. The waiting message follows whichever
// language is current.
TEST_F(PlotViewTest, LanguageChangeRelabelsEveryText) {
    add(3.7);
    view.update_language("pt");
    EXPECT_EQ(text("t_lbl"), "📈 Gráfico de Telemetria");
    EXPECT_EQ(child<QCheckBox>("chk_bat")->text(), "Bateria (V)");
    EXPECT_EQ(child<QCheckBox>("chk_rssi")->text(), "RSSI (dBm)");
    EXPECT_EQ(child<QCheckBox>("chk_uptime")->text(), "Uptime (h)");
    EXPECT_EQ(child<QPushButton>("btn_clear_plot")->text(), "Limpar");
    EXPECT_EQ(text("lbl_legend_tag"), "━ ● Métricas:");
    EXPECT_EQ(text("pts_lbl"), "1 frames");
    view.clear_data();
    EXPECT_EQ(view.plot_layout().message->text, "Aguardando dados de telemetria para plotagem...");

    view.update_language("en");
    EXPECT_EQ(text("t_lbl"), "📈 Telemetry Plot");
    EXPECT_EQ(child<QCheckBox>("chk_bat")->text(), "Battery (V)");
    EXPECT_EQ(child<QPushButton>("btn_clear_plot")->text(), "Clear");
    EXPECT_EQ(text("lbl_legend_tag"), "━ ● Metrics:");
    EXPECT_EQ(view.plot_layout().message->text, "Awaiting telemetry data for plotting...");
}

// One click empties the points, the hover target, the overlay and the dots, and resets the
// counter, the statistics and the message.
TEST_F(PlotViewTest, ClearButtonEmptiesThePlot) {
    add(3.7);
    add(3.8);
    move_pointer({view.drawn_points()[0].x, view.drawn_points()[0].y});
    ASSERT_TRUE(view.hover_point());

    QTest::mouseClick(child<QPushButton>("btn_clear_plot"), Qt::LeftButton);
    EXPECT_TRUE(view.points().empty());
    EXPECT_FALSE(view.hover_point());
    EXPECT_FALSE(harness.canvas->overlay());
    EXPECT_TRUE(view.drawn_points().empty());
    EXPECT_EQ(text("pts_lbl"), "0 frames");
    EXPECT_EQ(text("lbl_stats"), "Min: --    Mean: --    Max: --    Last: --");
    EXPECT_EQ(view.plot_layout().message->text, "Awaiting telemetry data for plotting...");
}

// The reference view adds the 420 points one at a time, while the tested view adds the same 420
// inside a burst. The counter is capped at 400 during the burst, yet nothing is drawn until the
// scope ends, after which the dots, statistics and pixels must match.
TEST_F(PlotViewTest, ABurstDrawsOnceTheSamePictureAsPointByPoint) {
    PlotHarness one_by_one(QSize(880, 230));
    ASSERT_TRUE(one_by_one.settle());
    plot_harness::add_pass(*one_by_one.view, 420);
    {
        TelemetryMultiPlotView::BurstScope burst(view);
        plot_harness::add_pass(view, 420);
        EXPECT_TRUE(view.drawn_points().empty());
        EXPECT_EQ(text("pts_lbl"), "400 frames");
    }
    EXPECT_EQ(view.drawn_points(), one_by_one.view->drawn_points());
    EXPECT_EQ(text("lbl_stats"), one_by_one.view->findChild<QLabel*>("lbl_stats")->text());
    EXPECT_EQ(harness.canvas->picture().toImage(), one_by_one.canvas->picture().toImage());
}

}  // namespace
}  // namespace talvori
