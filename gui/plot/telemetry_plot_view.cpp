/*
 * A frame holding the live telemetry plot: a top bar with title, point count, metric ticks and a
 * clear button, the canvas, and a legend bar with the statistics line. A point goes in through
 * add_point, is trimmed to capacity, updates the count and statistics, then is drawn at once or
 * held back for a pending resize drawing or an open burst. A full drawing (render_plot) computes a
 * PlotLayout from the points, the ticked metrics and the canvas size, caches it as a picture, and
 * keeps the layout so that pointer moves can find the nearest dot and repaint only the overlay.
 * Canvas size changes go through a filter and a single-shot timer, so a burst of them ends in one
 * drawing.
 */
#include "telemetry_plot_view.hpp"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>
#include <cstdlib>

#include "flow_layout.hpp"
#include "palette.hpp"
#include "plot_canvas.hpp"
#include "plot_painter.hpp"
#include "plot_texts.hpp"
#include "qt_text.hpp"
#include "style.hpp"
#include "tight_layout.hpp"

namespace talvori {
namespace {

// A burst of size changes costs one drawing, this long after the last accepted change.
constexpr int RESIZE_DELAY_MS = 100;
// Changes smaller than this in both directions are ignored.
constexpr int RESIZE_THRESHOLD = 2;

constexpr QRgb FRAME_FILL = 0x0D1117;
constexpr QRgb FRAME_BORDER = 0x1E293B;
constexpr qreal FRAME_RADIUS = 8;

// Gives the colour as a "#rrggbb" name for use in a style sheet.
QString hex(std::uint32_t rgb) {
    return QColor(QRgb(rgb)).name();
}

QLabel* make_label(const QFont& font, const char* colour, const char* name, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setFont(font);
    label->setStyleSheet(QStringLiteral("color: %1;").arg(QLatin1String(colour)));
    return label;
}

}  // namespace

// Single-shot, so each start() during a burst of size changes pushes the one drawing further out.
TelemetryMultiPlotView::TelemetryMultiPlotView(QWidget* parent, int height) : QFrame(parent) {
    _resize_job.setSingleShot(true);
    _resize_job.setInterval(RESIZE_DELAY_MS);
    connect(&_resize_job, &QTimer::timeout, this, &TelemetryMultiPlotView::_deferred_render);

    canvas = new PlotCanvas(height, this);
    canvas->setObjectName(QStringLiteral("canvas"));
    connect(canvas, &PlotCanvas::resized, this, &TelemetryMultiPlotView::_on_canvas_configure);
    connect(canvas, &PlotCanvas::pointer_moved, this, &TelemetryMultiPlotView::_on_mouse_move);
    connect(canvas, &PlotCanvas::pointer_left, this, &TelemetryMultiPlotView::_on_mouse_leave);

    // The canvas row gets stretch 1, so extra height goes to the canvas and not to the bars.
    auto* column = tight_layout<QVBoxLayout>(this);
    column->addWidget(build_top_bar());
    auto* canvas_row = new QHBoxLayout;
    canvas_row->setContentsMargins(8, 3, 8, 3);
    canvas_row->addWidget(canvas);
    column->addLayout(canvas_row, 1);
    auto* legend_row = new QHBoxLayout;
    legend_row->setContentsMargins(8, 2, 8, 6);
    legend_row->addWidget(build_legend_bar());
    column->addLayout(legend_row);

    // Must follow the build steps: relabel and the statistics line write into labels that are null
    // until then.
    relabel();
    _update_stats();
}

QWidget* TelemetryMultiPlotView::build_top_bar() {
    // Title and count on the left, the selection on the right; in a narrow window the selection
    // goes to a line of its own.
    auto* bar = new QWidget(this);
    auto* flow = new FlowLayout(bar, 2);
    flow->setContentsMargins(10, 6, 10, 2);

    auto* heading = new QWidget(bar);
    auto* heading_row = tight_layout<QHBoxLayout>(heading);
    t_lbl = make_label(ui_font(12, true), colour::SLATE_50, "t_lbl", heading);
    pts_lbl = make_label(ui_font(11), colour::SLATE_500, "pts_lbl", heading);
    pts_lbl->setContentsMargins(8, 0, 8, 0);
    heading_row->addWidget(t_lbl);
    heading_row->addWidget(pts_lbl);
    flow->addWidget(heading, {});

    auto* selection_box = new QWidget(bar);
    auto* selection_row = tight_layout<QHBoxLayout>(selection_box);
    chk_bat = build_check_box(PLOT_METRICS[0], show_bat, "chk_bat");
    chk_rssi = build_check_box(PLOT_METRICS[1], show_rssi, "chk_rssi");
    chk_uptime = build_check_box(PLOT_METRICS[2], show_uptime, "chk_uptime");
    for (QCheckBox* box : {chk_bat, chk_rssi, chk_uptime}) {
        selection_row->addSpacing(5);
        selection_row->addWidget(box);
        selection_row->addSpacing(5);
    }

    btn_clear_plot = new QPushButton(selection_box);
    btn_clear_plot->setObjectName(QStringLiteral("btn_clear_plot"));
    btn_clear_plot->setFixedSize(55, 20);
    btn_clear_plot->setFont(ui_font(10));
    btn_clear_plot->setCursor(Qt::PointingHandCursor);
    btn_clear_plot->setStyleSheet(
        themed(QStringLiteral("QPushButton { background: @SLATE_800; color: @SLATE_200; border: "
                              "none; border-radius: 6px; }"
                              "QPushButton:hover { background: @SLATE_700; }")));
    connect(btn_clear_plot, &QPushButton::clicked, this, &TelemetryMultiPlotView::clear_data);
    selection_row->addSpacing(8);
    selection_row->addWidget(btn_clear_plot);
    flow->addWidget(selection_box, Qt::AlignRight);
    return bar;
}

QCheckBox* TelemetryMultiPlotView::build_check_box(const PlotMetric& metric, bool& shown,
                                                   const char* name) {
    auto* box = new QCheckBox(this);
    box->setObjectName(QString::fromLatin1(name));
    box->setFont(ui_font(11, true));
    box->setCursor(Qt::PointingHandCursor);
    // A 16-pixel box: filled in the metric's colour when ticked, darker under the pointer.
    box->setStyleSheet(
        QStringLiteral("QCheckBox { color: %1; spacing: 6px; }"
                       "QCheckBox::indicator { width: 12px; height: 12px; border: 2px solid %1;"
                       " border-radius: 4px; background: transparent; }"
                       "QCheckBox::indicator:checked { background: %1; }"
                       "QCheckBox::indicator:hover { border-color: %2; }"
                       "QCheckBox::indicator:checked:hover { background: %2; }")
            .arg(hex(metric.colour), hex(metric.hover_colour)));
    // Set before the toggled connection exists, so the starting state does not trigger a drawing.
    box->setChecked(shown);
    // The lambda writes through a reference to the view's own flag, which selection() reads on the
    // next drawing; each tick change therefore costs one full drawing.
    connect(box, &QCheckBox::toggled, this, [this, &shown](bool on) {
        shown = on;
        render_plot();
    });
    return box;
}

QWidget* TelemetryMultiPlotView::build_legend_bar() {
    legend_bar = new QFrame(this);
    legend_bar->setObjectName(QStringLiteral("legend_bar"));
    legend_bar->setStyleSheet(
        themed(QStringLiteral("QFrame#legend_bar { background: @GRAY_900; border-radius: 6px; }")));
    // The statistics go under the tag where the two do not fit side by side.
    auto* row = new FlowLayout(legend_bar, 2);
    row->setContentsMargins(10, 3, 12, 3);
    lbl_legend_tag = make_label(ui_font(11, true), colour::SLATE_400, "lbl_legend_tag", legend_bar);
    lbl_stats = make_label(mono_font(11, true), colour::SLATE_200, "lbl_stats", legend_bar);
    row->addWidget(lbl_legend_tag, {});
    row->addWidget(lbl_stats, Qt::AlignRight);
    return legend_bar;
}

void TelemetryMultiPlotView::relabel() {
    t_lbl->setText(qs(plot_text(lang, "plot_title")));
    chk_bat->setText(qs(plot_text(lang, PLOT_METRICS[0].label_key)));
    chk_rssi->setText(qs(plot_text(lang, PLOT_METRICS[1].label_key)));
    chk_uptime->setText(qs(plot_text(lang, PLOT_METRICS[2].label_key)));
    btn_clear_plot->setText(qs(plot_text(lang, "plot_clear")));
    lbl_legend_tag->setText(qs(plot_text(lang, "plot_legend")));
    pts_lbl->setText(qs(frames_label(data_points.size(), lang)));
}

void TelemetryMultiPlotView::add_point(std::string time_str, double voltage_v, int rssi,
                                       std::int64_t uptime_sec, double uptime_hrs, int beacon_id) {
    data_points.push_back(
        PlotPoint{std::move(time_str), voltage_v, rssi, uptime_sec, uptime_hrs, beacon_id});
    // At most one point is over capacity here: with 400 held, the 401st push makes 401 and the
    // oldest is dropped, leaving 400.
    if (data_points.size() > PLOT_CAPACITY) data_points.erase(data_points.begin());
    pts_lbl->setText(qs(frames_label(data_points.size(), lang)));
    _update_stats();
    // A pending drawing after a size change, or the end of a burst, draws this point.
    if (_resize_job.isActive()) return;
    // Inside a burst the point is only recorded; the flag tells the last BurstScope to end that a
    // drawing is owed.
    if (_bursts > 0) {
        _drawing_held = true;
        return;
    }
    render_plot();
}

void TelemetryMultiPlotView::clear_data() {
    data_points.clear();
    _hover_point.reset();
    pts_lbl->setText(qs(frames_label(0, lang)));
    _update_stats();
    render_plot();
}

void TelemetryMultiPlotView::update_language(std::string_view new_lang) {
    lang = new_lang;
    relabel();
    _update_stats();
    render_plot();
}

void TelemetryMultiPlotView::render_plot() {
    // This drawing covers every held point, so the owed drawing is settled.
    _drawing_held = false;
    // The layout is sized to the canvas as it is now, so a drawing before the first size change
    // uses whatever size the canvas has at that moment.
    _layout = layout_plot(data_points, selection(), lang, canvas->width(), canvas->height(),
                          axis_label_width);
    canvas->set_picture(paint_plot_picture(_layout, canvas->devicePixelRatioF()));
    if (_layout.content != PlotContent::plot) {
        // An empty canvas or a notice: no overlay, and the statistics keep their text.
        canvas->set_overlay(std::nullopt);
        return;
    }
    // The hover target found earlier is drawn again over the new picture; the statistics are
    // refreshed from the same selection.
    _draw_overlay();
    _update_stats();
}

// Scopes can nest; only the count of open ones is kept.
TelemetryMultiPlotView::BurstScope::BurstScope(TelemetryMultiPlotView& view) : view_(view) {
    ++view_._bursts;
}

TelemetryMultiPlotView::BurstScope::~BurstScope() {
    // Draws only when the outermost scope ends and a point was held back; a pending resize drawing
    // would draw the same points anyway, so it is left to do it.
    if (--view_._bursts == 0 && view_._drawing_held && !view_._resize_job.isActive()) {
        view_.render_plot();
    }
}

void TelemetryMultiPlotView::_on_canvas_configure(int width, int height) {
    // Compared with the last accepted size, so that slow changes add up.
    if (std::abs(width - _last_w) < RESIZE_THRESHOLD &&
        std::abs(height - _last_h) < RESIZE_THRESHOLD) {
        return;
    }
    _last_w = width;
    _last_h = height;
    _resize_job.start();  // restarts a pending one
}

void TelemetryMultiPlotView::_deferred_render() {
    render_plot();
}

void TelemetryMultiPlotView::_on_mouse_move(QPointF position) {
    // No dots from the last drawing (empty canvas or notice): nothing to hover.
    if (_layout.drawn_points.empty()) return;
    std::optional<HoverTarget> found =
        nearest_target(_layout.drawn_points, position.x(), position.y());
    // Same target as before: the overlay stays as it is and nothing is repainted.
    if (found == _hover_point) return;
    _hover_point = std::move(found);
    _draw_overlay();
}

void TelemetryMultiPlotView::_on_mouse_leave() {
    // Repaints only when a tooltip was showing.
    if (!_hover_point) return;
    _hover_point.reset();
    _draw_overlay();
}

void TelemetryMultiPlotView::_update_stats() {
    lbl_stats->setText(qs(stats_line(data_points, selection(), lang)));
}

void TelemetryMultiPlotView::_draw_overlay() {
    if (!_hover_point) {
        canvas->set_overlay(std::nullopt);
        return;
    }
    // The target keeps the position and point it had when found, even after a new drawing.
    canvas->set_overlay(layout_tooltip(*_hover_point, canvas->width(), canvas->height(), lang));
}

void TelemetryMultiPlotView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(FRAME_BORDER), 1.0));
    painter.setBrush(QColor(FRAME_FILL));
    // The half-pixel inset puts the 1-pixel border on pixel centres inside the widget, so it is
    // drawn whole and not cut at the edges.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), FRAME_RADIUS,
                            FRAME_RADIUS);
}

}  // namespace talvori
