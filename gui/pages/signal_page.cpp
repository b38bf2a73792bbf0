/*
 * Shows a signal monitor's snapshots on a stacked layout that switches between a notice and a grid
 * of views. A timer polls the monitor every REFRESH_MS but acts only while the page is visible,
 * and showing the page polls at once. A snapshot whose version equals the last one shown is
 * skipped, so an unchanged monitor costs a snapshot copy but no redraw. The frame counts are kept
 * on the page so relabel can rewrite the counter line in a new language without a snapshot.
 */
#include "signal_page.hpp"

#include <QGridLayout>
#include <QLabel>
#include <QStackedLayout>
#include <QVBoxLayout>

#include "signal_monitor.hpp"
#include "signal_views.hpp"
#include "style.hpp"

namespace talvori {
namespace {

// A live level meter needs a few updates a second; the snapshot costs a copy of the waterfall.
constexpr int REFRESH_MS = 100;

}  // namespace

SignalPage::SignalPage(const Language& language, QWidget* parent)
    : Page("tab_signal", language, parent) {
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(5, 5, 5, 5);
    stack_ = new QStackedLayout;
    page->addLayout(stack_);

    lbl_signal_empty = new QLabel(this);
    lbl_signal_empty->setObjectName("lbl_signal_empty");
    lbl_signal_empty->setAlignment(Qt::AlignCenter);
    lbl_signal_empty->setWordWrap(true);
    lbl_signal_empty->setFont(ui_font(14));
    set_style(lbl_signal_empty, "color: @SLATE_400; background: transparent;");
    stack_->addWidget(lbl_signal_empty);

    views_ = new QWidget(this);
    views_->setObjectName("signal_views");
    auto* grid = new QGridLayout(views_);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(6);
    signal_level = new LevelMeter(views_);
    lbl_signal_counters = new QLabel(views_);
    lbl_signal_counters->setObjectName("lbl_signal_counters");
    lbl_signal_counters->setFont(ui_font(12, true));
    set_style(lbl_signal_counters, "color: @SLATE_200; background: transparent;");
    signal_waterfall = new WaterfallView(views_);
    signal_eye = new EyeView(views_);
    signal_ebn0 = new EbN0View(views_);
    grid->addWidget(signal_level, 0, 0, 1, 2);
    grid->addWidget(lbl_signal_counters, 1, 0, 1, 2);
    grid->addWidget(signal_waterfall, 2, 0);
    grid->addWidget(signal_eye, 2, 1);
    grid->addWidget(signal_ebn0, 3, 0, 1, 2);
    // The waterfall gets three fifths of the width beside the eye, and its row gets three fifths
    // of the height left after the meter and counters, over the Eb/N0 plot.
    grid->setColumnStretch(0, 3);
    grid->setColumnStretch(1, 2);
    grid->setRowStretch(2, 3);
    grid->setRowStretch(3, 2);
    stack_->addWidget(views_);

    connect(&timer_, &QTimer::timeout, this, [this] {
        if (isVisible()) refresh();
    });
    timer_.start(REFRESH_MS);
    // With no monitor yet, this selects the notice before the first tick.
    refresh();
}

void SignalPage::set_monitor(const SignalMonitor* monitor) {
    monitor_ = monitor;
    // Forgetting the last version shown makes the next refresh draw the new monitor's snapshot
    // even when its version equals the old monitor's.
    shown_any_ = false;
    refresh();
}

void SignalPage::refresh() {
    if (monitor_ == nullptr) {
        stack_->setCurrentWidget(lbl_signal_empty);
        return;
    }
    const SignalSnapshot snapshot = monitor_->snapshot();
    // An unchanged version means nothing new to draw, so the views keep what they hold.
    if (shown_any_ && snapshot.version == shown_version_) return;
    shown_any_ = true;
    shown_version_ = snapshot.version;
    // An inactive snapshot shows the notice instead of the views; its version is still recorded,
    // so the same inactive state is not handled again.
    stack_->setCurrentWidget(snapshot.active ? views_ : static_cast<QWidget*>(lbl_signal_empty));
    if (snapshot.active) show_snapshot(snapshot);
}

void SignalPage::show_snapshot(const SignalSnapshot& snapshot) {
    signal_level->show_snapshot(snapshot);
    signal_waterfall->show_snapshot(snapshot);
    signal_eye->show_snapshot(snapshot);
    signal_ebn0->show_snapshot(snapshot);
    frames_ = snapshot.frames;
    fixed_frames_ = snapshot.fixed_frames;
    show_counters();
}

void SignalPage::show_counters() {
    // Fills {frames} and {fixed} in the translated template from the last counts shown, e.g. 42
    // and 3.
    lbl_signal_counters->setText(
        t("signal_counters")
            .replace(QStringLiteral("{frames}"), QString::number(frames_))
            .replace(QStringLiteral("{fixed}"), QString::number(fixed_frames_)));
}

void SignalPage::relabel() {
    lbl_signal_empty->setText(t("signal_no_source"));
    signal_level->set_caption(t("signal_level"));
    signal_level->set_clipping_text(t("signal_clipping"));
    signal_waterfall->set_caption(t("signal_waterfall"));
    signal_eye->set_caption(t("signal_eye"));
    signal_ebn0->set_caption(t("signal_ebn0"));
    show_counters();
}

void SignalPage::showEvent(QShowEvent* event) {
    Page::showEvent(event);
    refresh();
}

}  // namespace talvori
