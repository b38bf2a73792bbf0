/*
 * Shows the upcoming passes of the watched object: a summary line, a table with one row per pass
 * not yet over, and a sky plot of the chosen pass. The plot shows the pass's track, the places
 * where beacons were heard and the live position. show_sky runs each tick: it rebuilds the list
 * through fill when SkyWatch's generation changes or the first listed pass has ended, and
 * otherwise refreshes the heard dots every tenth tick of a pass under way. fill and choose keep
 * chosen_ either empty or a valid row of shown_, and show_chosen, show_heard and show_live all
 * draw from that row. resizeEvent switches the body between stacked and side by side.
 */
#include "passes_page.hpp"

#include <QBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>
#include <algorithm>
#include <exception>

#include "palette.hpp"
#include "qt_text.hpp"
#include "sky_plot.hpp"
#include "sky_texts.hpp"
#include "style.hpp"

namespace talvori {
namespace {

using std::chrono::milliseconds;

// Wider than this, the plot stands beside the list.
constexpr int SIDE_BY_SIDE_WIDTH = 900;
// Points along a pass's track, and the shortest step between them.
constexpr int TRACK_POINTS = 120;
// Short passes get fewer points, since the step between points never falls below five seconds.
constexpr milliseconds MIN_TRACK_STEP{5000};
// During a pass, the beacons heard are read again this often (in calls of show_sky, seconds).
constexpr int HEARD_EVERY_TICKS = 10;
// Two AOS times less than a minute apart are taken as the same pass across a refill.
constexpr milliseconds SAME_PASS{60'000};

// Fixed-point text with the given decimals, so 51.5 with 4 decimals reads "51.5000".
QString number(double value, int decimals) {
    return QString::number(value, 'f', decimals);
}

}  // namespace

PassesPage::PassesPage(const Language& language, const SkyWatch& watch, HeardTimes heard,
                       QWidget* parent)
    : Page("tab_passes", language, parent), watch_(watch), heard_(std::move(heard)) {
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(5, 5, 5, 5);
    page->setSpacing(6);

    lbl_passes_summary = new QLabel(this);
    lbl_passes_summary->setObjectName("lbl_passes_summary");
    lbl_passes_summary->setFont(ui_font(12));
    lbl_passes_summary->setWordWrap(true);
    // An ignored horizontal size hint lets a long summary wrap instead of widening the page.
    lbl_passes_summary->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    set_style(lbl_passes_summary, "color: @SLATE_400; background: transparent;");
    page->addWidget(lbl_passes_summary);

    // The body's direction is set again on each resize, so it starts stacked.
    body_ = new QBoxLayout(QBoxLayout::TopToBottom);
    body_->setSpacing(6);
    page->addLayout(body_, 1);

    // One column per pass cell; rows are selected whole, one at a time, and cannot be edited.
    passes_table = new QTableWidget(0, static_cast<int>(PASS_CELLS), this);
    passes_table->setObjectName("passes_table");
    passes_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    passes_table->setSelectionMode(QAbstractItemView::SingleSelection);
    passes_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    passes_table->verticalHeader()->setVisible(false);
    passes_table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    passes_table->setFont(mono_font(11));
    passes_table->setStyleSheet(themed(
        QStringLiteral("#passes_table { background: @NIGHT; color: @SLATE_200; border: 1px solid"
                       " @SLATE_800; gridline-color: @SLATE_800; }"
                       " QHeaderView::section { background: @SLATE_800; color: @SLATE_400;"
                       " border: none; padding: 3px 6px; }") +
        scrollbar_style()));
    passes_table->setMinimumHeight(90);

    auto* side = new QVBoxLayout;
    side->setSpacing(4);
    sky_plot = new SkyPlot(this);
    side->addWidget(sky_plot, 1);
    lbl_passes_heard = new QLabel(this);
    lbl_passes_heard->setObjectName("lbl_passes_heard");
    lbl_passes_heard->setFont(ui_font(11));
    lbl_passes_heard->setAlignment(Qt::AlignCenter);
    set_style(lbl_passes_heard, "color: @AMBER_400; background: transparent;");
    side->addWidget(lbl_passes_heard);

    // The plot column takes 3 parts of the space and the table 2, in either direction.
    body_->addLayout(side, 3);
    body_->addWidget(passes_table, 2);

    // Only the clicked row matters; the column is ignored.
    connect(passes_table, &QTableWidget::cellClicked, this, [this](int row) { choose(row); });
}

void PassesPage::resizeEvent(QResizeEvent* event) {
    Page::resizeEvent(event);
    const bool wide = width() > SIDE_BY_SIDE_WIDTH;
    // The plot keeps the larger part either way (its stretch is set once).
    body_->setDirection(wide ? QBoxLayout::RightToLeft : QBoxLayout::TopToBottom);
}

void PassesPage::relabel() {
    // The column headers come from one catalogue text split at '|'; compass names are used only
    // when exactly four come out.
    passes_table->setHorizontalHeaderLabels(t("passes_columns").split('|'));
    const QStringList compass = t("passes_compass").split('|');
    if (compass.size() == 4)
        sky_plot->set_compass({compass[0], compass[1], compass[2], compass[3]});
    show_summary();
    show_chosen();
}

void PassesPage::show_sky(const SkyNow& sky, RxTime now) {
    now_ = now;
    // The list is refreshed once its first row's LOS has passed.
    const bool ended = !shown_.empty() && shown_.front().los < now;
    if (watch_.generation() != generation_ || ended) {
        generation_ = watch_.generation();
        fill();
    } else if (chosen_ && sky.in_pass() && shown_[*chosen_].aos <= now &&
               ++ticks_ % HEARD_EVERY_TICKS == 0) {
        show_heard();  // beacons of the pass under way keep coming
    }
    // The live point moves on every call, whether or not the list was rebuilt.
    show_live();
}

void PassesPage::fill() {
    std::optional<RxTime> chosen_aos;
    // The chosen pass's AOS is saved before shown_ is cleared, so the same pass can be found
    // again.
    if (chosen_) chosen_aos = shown_[*chosen_].aos;
    shown_.clear();
    for (const orbit::Pass& p : watch_.passes())
        if (p.los >= now_) shown_.push_back(p);
    passes_table->clearSelection();
    passes_table->setRowCount(static_cast<int>(shown_.size()));
    for (std::size_t row = 0; row < shown_.size(); ++row) {
        const auto cells = pass_cells(shown_[row]);
        for (std::size_t c = 0; c < cells.size(); ++c) {
            auto* item = new QTableWidgetItem(qs(cells[c]));
            // Cells from the fourth column on are right-aligned.
            if (c >= 3) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            passes_table->setItem(static_cast<int>(row), static_cast<int>(c), item);
        }
    }
    // The same pass stays chosen when it is still listed (a search from another start may find
    // its AOS a millisecond apart); else the next one.
    chosen_.reset();
    // The last listed pass whose AOS lies within SAME_PASS of the saved one becomes the chosen
    // pass.
    for (std::size_t row = 0; row < shown_.size(); ++row)
        if (chosen_aos && std::chrono::abs(shown_[row].aos - *chosen_aos) < SAME_PASS)
            chosen_ = row;
    // Without a match, the first listed pass is chosen; an empty list leaves nothing chosen.
    if (!chosen_ && !shown_.empty()) chosen_ = 0;
    if (chosen_) passes_table->selectRow(static_cast<int>(*chosen_));
    show_summary();
    show_chosen();
}

void PassesPage::choose(int row) {
    // Rows outside the list are ignored and the current choice stays.
    if (row < 0 || row >= static_cast<int>(shown_.size())) return;
    chosen_ = static_cast<std::size_t>(row);
    passes_table->selectRow(row);
    show_chosen();
    show_live();
}

void PassesPage::show_summary() {
    QString text;
    // Each sky problem has its own line; the bad-elements line names the watch's error.
    switch (watch_.trouble()) {
        case SkyTrouble::no_station:
            text = t("passes_no_station");
            break;
        case SkyTrouble::no_elements:
            text = t("passes_no_elements");
            break;
        case SkyTrouble::bad_elements:
            text = t("passes_bad_elements").replace("{error}", qs(watch_.error()));
            break;
        case SkyTrouble::none: {
            const SkyStation& station = watch_.sky()->station();
            // With no problem, the line shows the pass count, the station's latitude and longitude
            // to 4 decimals and the lowest elevation to 1 decimal; the "none" text is used when no
            // pass is listed.
            text = t(shown_.empty() ? "passes_none" : "passes_summary")
                       .replace("{count}", QString::number(shown_.size()))
                       .replace("{lat}", number(station.where.latitude_deg, 4))
                       .replace("{lon}", number(station.where.longitude_deg, 4))
                       .replace("{min}", number(station.min_elevation_deg, 1));
            break;
        }
    }
    lbl_passes_summary->setText(text);
}

void PassesPage::show_chosen() {
    std::vector<SkyDirection> track;
    const Sky* sky = watch_.sky();
    if (chosen_ && sky) {
        const orbit::Pass& p = shown_[*chosen_];
        // The step is the pass length over TRACK_POINTS, but at least MIN_TRACK_STEP. A 20-minute
        // pass gives 10,000 ms; a 6-minute pass gives 3,000 ms, raised to 5,000.
        const milliseconds step = std::max(MIN_TRACK_STEP, p.duration() / TRACK_POINTS);
        try {
            for (RxTime t = p.aos;; t += step) {
                // Clamping to LOS makes the last point land exactly on LOS, which ends the loop.
                const RxTime at = std::min(t, p.los);
                const SkyPoint point = sky->at(at);
                track.push_back({point.look.azimuth_deg, point.look.elevation_deg});
                if (at == p.los) break;
            }
        } catch (const std::exception&) {
            // The orbit ends within the pass: the track stops where it does.
        }
    }
    sky_plot->set_track(std::move(track));
    // The plot's empty text appears only when passes are listed but no track could be drawn.
    sky_plot->set_empty_text(shown_.empty() ? QString() : t("passes_plot_empty"));
    show_heard();
}

void PassesPage::show_heard() {
    std::vector<SkyDirection> dots;
    const Sky* sky = watch_.sky();
    // Heard dots and their count apply only once the chosen pass has reached its AOS.
    const bool begun = chosen_ && shown_[*chosen_].aos <= now_;
    if (begun && sky && heard_) {
        const orbit::Pass& p = shown_[*chosen_];
        // heard_ is asked for the beacon times between the pass's AOS and LOS in milliseconds.
        // Each time becomes a dot at the object's sky position then, and a time the orbit cannot
        // give is skipped.
        for (const std::int64_t ms : heard_(ms_of(p.aos), ms_of(p.los))) {
            try {
                const SkyPoint point = sky->at(RxTime(milliseconds(ms)));
                dots.push_back({point.look.azimuth_deg, point.look.elevation_deg});
            } catch (const std::exception&) {
            }
        }
    }
    const std::size_t count = dots.size();
    sky_plot->set_heard(std::move(dots));
    lbl_passes_heard->setText(begun ? t("passes_heard").replace("{heard}", QString::number(count))
                                    : QString());
    // Before the pass begins the label is emptied and hidden.
    lbl_passes_heard->setVisible(begun);
}

void PassesPage::show_live() {
    std::optional<SkyDirection> live;
    const Sky* sky = watch_.sky();
    if (chosen_ && sky) {
        const orbit::Pass& p = shown_[*chosen_];
        // The live point is set only while now_ lies within the chosen pass; otherwise an empty
        // optional clears it from the plot.
        if (p.aos <= now_ && now_ <= p.los) {
            try {
                const SkyPoint point = sky->at(now_);
                live = SkyDirection{point.look.azimuth_deg, point.look.elevation_deg};
            } catch (const std::exception&) {
            }
        }
    }
    sky_plot->set_live(live);
}

}  // namespace talvori
