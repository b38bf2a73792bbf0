/*
 * Builds the history page's toolbar, summary line, plot and pass table, and routes every load
 * through a background loader. Each load stamps a new generation number; the loader's answer is
 * posted back to take() on the window thread, which drops any answer whose generation is no longer
 * awaited. take() stores the result, refills the pass table only when passes came with it, redraws
 * the plot and moves the date boxes to the range shown. Exports run on their own jthread and come
 * back to finish_export by a queued call; forwarding hands a widened pass range to the forward
 * callback and waits for its status line. status_, awaited_, exporting_ and forwarding_ together
 * decide what the summary line says and which buttons are enabled.
 */
#include "history_page.hpp"

#include <QColor>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QHeaderView>
#include <QLabel>
#include <QMetaObject>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <stdexcept>

#include "beacon_history.hpp"
#include "buttons.hpp"
#include "flow_layout.hpp"
#include "history_plot.hpp"
#include "option_menu.hpp"
#include "palette.hpp"
#include "style.hpp"
#include "user_file.hpp"

namespace talvori {
namespace {

// Must match the cells array in fill_passes: five heard-pass columns, six predicted ones, three
// battery voltages and the station list.
constexpr int PASS_COLUMNS = 15;
// The predicted cells fill columns 5 to 10; fill_passes uses this range to decide which cells get
// the elements' tooltip.
constexpr int PREDICTED_COLUMN = 5;  // the first of the columns of the predicted pass
constexpr int PREDICTED_COLUMNS = 6;
// Added on both sides of a forwarded pass, one minute each.
constexpr std::int64_t FORWARD_MARGIN_MS = 60 * 1000;
const QString DATE_TIME_FORMAT = QStringLiteral("yyyy-MM-dd HH:mm");

QString qs(const std::string& text) {
    return QString::fromStdString(text);
}

// Hours are not padded and may pass 24; sub-second parts are cut. Example: 3 723 500 ms gives s =
// 3723, shown as "1:02:03".
QString duration_text(std::int64_t ms) {
    const std::int64_t s = ms / 1000;
    return QStringLiteral("%1:%2:%3")
        .arg(s / 3600)
        .arg(s / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(s % 60, 2, 10, QLatin1Char('0'));
}

// Millivolts to volts with three decimals: 3700 gives "3.700".
QString volts(int mv) {
    return QString::number(mv / 1000.0, 'f', 3);
}

QString degrees(double deg) {
    return QString::number(deg, 'f', 1) + QChar(0x00B0);
}

QString offset_text(std::int64_t ms) {
    return QString::asprintf("%+.1f s", static_cast<double>(ms) / 1000.0);
}

// The predicted pass's cells beside a heard one; dashes where there is nothing to show.
std::array<QString, PREDICTED_COLUMNS> predicted_cells(const JudgedPass* j, std::int64_t beacons) {
    const QString dash = QStringLiteral("–");
    // Without a judgment, or with one that found no predicted pass, all six cells are dashes.
    if (j == nullptr || !j->predicted) return {dash, dash, dash, dash, dash, dash};
    const orbit::Pass& p = *j->predicted;
    // The fourth cell is heard over expected beacons, e.g. "12/15", or "12/–" when no positive
    // expected count exists.
    return {qs(utc_text(ms_of(p.aos))),
            qs(utc_text(ms_of(p.los))),
            degrees(p.max_elevation_deg),
            QStringLiteral("%1/%2").arg(beacons).arg(
                j->expected_beacons > 0 ? QString::number(j->expected_beacons) : dash),
            degrees(j->first_elevation_deg) + " / " + degrees(j->last_elevation_deg),
            offset_text(j->aos_offset_ms) + " / " + offset_text(j->los_offset_ms)};
}

// The edit works in UTC, so dateTime().toMSecsSinceEpoch() in reload() gives the instant the box
// displays.
QDateTimeEdit* make_time_edit(const char* name, QWidget* parent) {
    auto* edit = new QDateTimeEdit(parent);
    edit->setObjectName(name);
    edit->setTimeSpec(Qt::UTC);
    edit->setDisplayFormat(DATE_TIME_FORMAT);
    edit->setCalendarPopup(true);
    edit->setStyleSheet(entry_style());
    return edit;
}

}  // namespace

HistoryPage::HistoryPage(const Language& language, Dialogs& dialogs, WallClock clock,
                         const Settings& settings, ForwardRange forward, QWidget* parent)
    : Page("tab_history", language, parent),
      dialogs_(dialogs),
      clock_(std::move(clock)),
      forward_(std::move(forward)),
      archive_(archive_file(settings)),
      network_url_(config_text(settings.network_archive_url)),
      sky_(pass_sky_of(settings)) {
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(5, 5, 5, 5);
    page->setSpacing(6);

    auto* toolbar = new QFrame(this);
    toolbar->setObjectName("history_toolbar");
    set_style(toolbar, "background: @SLATE_800; border: none; border-radius: 8px;");
    auto* tools = new FlowLayout(toolbar, 5);
    tools->setContentsMargins(8, 5, 8, 5);
    cmb_source = new OptionMenu(colour::SKY_600, colour::SKY_700, toolbar);
    cmb_source->setObjectName("cmb_history_source");
    cmb_source->setMinimumWidth(150);
    cmb_range = new QComboBox(toolbar);
    cmb_range->setObjectName("cmb_range");
    cmb_range->setMinimumWidth(150);
    from_edit = make_time_edit("history_from", toolbar);
    to_edit = make_time_edit("history_to", toolbar);
    btn_show = make_button("btn_history_show",
                           {.colour = colour::BLUE, .hover = colour::BLUE_HOVER, .min_width = 90},
                           toolbar);
    btn_export_csv = make_button(
        "btn_history_csv",
        {.colour = colour::EMERALD_600, .hover = colour::EMERALD_700, .min_width = 90}, toolbar);
    btn_export_jsonl = make_button(
        "btn_history_jsonl",
        {.colour = colour::EMERALD_600, .hover = colour::EMERALD_700, .min_width = 90}, toolbar);
    btn_forward = make_button(
        "btn_history_forward",
        {.colour = colour::VIOLET_600, .hover = colour::VIOLET_700, .min_width = 90}, toolbar);
    for (QWidget* w :
         std::initializer_list<QWidget*>{cmb_source, cmb_range, from_edit, to_edit, btn_show,
                                         btn_export_csv, btn_export_jsonl, btn_forward})
        tools->addWidget(w, {});
    page->addWidget(toolbar);

    lbl_summary = new QLabel(this);
    lbl_summary->setObjectName("lbl_history_summary");
    lbl_summary->setFont(ui_font(12));
    // A long archive path wraps or is cut; it never widens the page.
    lbl_summary->setWordWrap(true);
    lbl_summary->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    set_style(lbl_summary, "color: @SLATE_400; background: transparent;");
    page->addWidget(lbl_summary);

    plot = new HistoryPlot(this);
    // Stretch 4 against the table's 1: the plot takes four fifths of any spare height.
    page->addWidget(plot, 4);

    pass_table = new QTableWidget(0, PASS_COLUMNS, this);
    pass_table->setObjectName("pass_table");
    pass_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    pass_table->setSelectionMode(QAbstractItemView::SingleSelection);
    pass_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    pass_table->verticalHeader()->setVisible(false);
    pass_table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    pass_table->setFont(mono_font(11));
    pass_table->setStyleSheet(themed(
        QStringLiteral("#pass_table { background: @NIGHT; color: @SLATE_200; border: 1px solid"
                       " @SLATE_800; gridline-color: @SLATE_800; }"
                       " QHeaderView::section { background: @SLATE_800; color: @SLATE_400;"
                       " border: none; padding: 3px 6px; }") +
        scrollbar_style()));
    pass_table->setMinimumHeight(90);
    page->addWidget(pass_table, 1);

    // The callback runs on the loader's thread; the queued invokeMethod moves the result into a
    // call of take() on the page's own thread, where widgets may be touched.
    loader_ = std::make_unique<HistoryLoader>([this](HistoryResult result) {
        QMetaObject::invokeMethod(
            this, [this, result = std::move(result)]() mutable { take(std::move(result)); },
            Qt::QueuedConnection);
    });

    connect(cmb_source, &QComboBox::activated, this, [this] { reload(); });
    connect(cmb_range, &QComboBox::activated, this, [this] { reload(); });
    // Show always means the date boxes, so the range menu is switched to its custom entry before
    // reloading.
    connect(btn_show, &QPushButton::clicked, this, [this] {
        cmb_range->setCurrentIndex(static_cast<int>(HistoryChoice::custom));
        reload();
    });
    // The row is a table row, newest first; show_pass maps it back to an index of passes_.
    connect(pass_table, &QTableWidget::cellClicked, this, [this](int row) { show_pass(row); });
    // Zoom and pan load a custom range without asking for passes, so the pass list stays as it is.
    connect(plot, &HistoryPlot::view_requested, this, [this](qint64 from, qint64 to) {
        load(HistoryChoice::custom, {from, to}, false);
    });
    connect(btn_export_csv, &QPushButton::clicked, this, [this] { export_shown(false); });
    connect(btn_export_jsonl, &QPushButton::clicked, this, [this] { export_shown(true); });
    connect(btn_forward, &QPushButton::clicked, this, [this] { forward_chosen(); });
    // The date boxes start on the last 24 hours by the page's clock.
    const QDateTime now = clock_().toUTC();
    from_edit->setDateTime(now.addDays(-1));
    to_edit->setDateTime(now);
}

// The loader's thread ends before the widgets it hands results to.
HistoryPage::~HistoryPage() {
    loader_.reset();
}

// clear() drops the current entry, so each menu's index is saved and restored; max(0, …) covers
// the -1 an empty menu reports on the first call.
void HistoryPage::relabel() {
    for (QComboBox* menu : {static_cast<QComboBox*>(cmb_source), cmb_range}) {
        const int index = std::max(0, menu->currentIndex());
        menu->clear();
        menu->addItems(t(menu == cmb_source ? "history_sources" : "history_ranges").split('|'));
        menu->setCurrentIndex(index);
    }
    set_caption(btn_show, t("history_show"));
    set_caption(btn_export_csv, t("history_export_csv"));
    set_caption(btn_export_jsonl, t("history_export_jsonl"));
    set_caption(btn_forward, t("history_forward"));
    pass_table->setHorizontalHeaderLabels(t("history_pass_columns").split('|'));
    plot->set_titles({t("plot_bat"), t("plot_rssi"), t("plot_uptime")});
    show_summary();
}

// Every time the page appears it loads again, so it never shows a stale range after being hidden.
void HistoryPage::showEvent(QShowEvent* event) {
    Page::showEvent(event);
    reload();
}

// Nothing happens when archive path, URL and sky are all unchanged; when the page is hidden the
// new values are only stored and the next showEvent loads them.
void HistoryPage::follow(const Settings& settings) {
    std::filesystem::path archive = archive_file(settings);
    std::string url = config_text(settings.network_archive_url);
    PassSky sky = pass_sky_of(settings);
    if (archive == archive_ && url == network_url_ && sky == sky_) return;
    archive_ = std::move(archive);
    network_url_ = std::move(url);
    sky_ = std::move(sky);
    if (isVisible()) reload();
}

BeaconSource HistoryPage::source() const {
    // An empty URL tells the reader to use the local archive; the stored URL is passed only while
    // the network entry is chosen.
    return {archive_.string(), network_chosen() ? network_url_ : std::string()};
}

bool HistoryPage::network_chosen() const {
    return cmb_source->currentIndex() == static_cast<int>(HistorySource::network);
}

void HistoryPage::reload() {
    // The cast relies on the range menu's entries being in HistoryChoice's order.
    const auto choice = static_cast<HistoryChoice>(std::max(0, cmb_range->currentIndex()));
    load(choice,
         {from_edit->dateTime().toMSecsSinceEpoch(), to_edit->dateTime().toMSecsSinceEpoch()},
         true);
}

void HistoryPage::load(HistoryChoice choice, TimeRange custom, bool with_passes) {
    // A new load ends the last export's or forwarding's line in the summary.
    status_.clear();
    if (network_chosen() && network_url_.empty()) {
        // Nothing to ask: a load under way is forgotten, and the page says what is missing.
        awaited_ = 0;
        HistoryResult nothing;
        nothing.error = t("history_no_network_url").toStdString();
        // An empty pass list, not none, so take() clears the table too.
        nothing.passes.emplace();
        take(std::move(nothing));
        return;
    }
    // The first load gets generation 1, the next 2, and so on; awaited_ being non-zero is what
    // loading() reports.
    awaited_ = ++generation_;
    loader_->request({source(), choice, custom, static_cast<std::size_t>(plot->columns()),
                      with_passes, sky_, clock_().toMSecsSinceEpoch(), generation_});
    show_summary();
}

void HistoryPage::take(HistoryResult result) {
    // Resetting awaited_ after acceptance also rejects a second delivery of the same generation.
    if (result.generation != awaited_) return;  // a newer load is under way (or none is)
    awaited_ = 0;
    result_ = std::move(result);
    // A load without passes (zoom, pan, a chosen pass) leaves passes_, judged_ and the table
    // untouched.
    if (result_.passes) {
        passes_ = *result_.passes;
        judged_ = std::move(result_.judged);
        fill_passes();
    }
    plot->set_data(result_.buckets, result_.shown);
    // The date boxes show the range in force, whichever menu entry or zoom chose it.
    if (result_.shown.to_ms > result_.shown.from_ms) {
        from_edit->setDateTime(QDateTime::fromMSecsSinceEpoch(result_.shown.from_ms, Qt::UTC));
        to_edit->setDateTime(QDateTime::fromMSecsSinceEpoch(result_.shown.to_ms, Qt::UTC));
    }
    show_summary();
}

QString HistoryPage::trouble() const {
    // Checked in this order: a missing archive, then a network failure, then any other error text.
    if (result_.no_archive)
        return t("history_no_archive").replace(QStringLiteral("{path}"), qs(archive_.string()));
    if (result_.network_error)
        return t("history_network_failed").replace(QStringLiteral("{reason}"), qs(result_.error));
    if (!result_.error.empty()) return "[-] " + qs(result_.error);
    return {};
}

// Precedence for the summary line: status_ beats the loading notice, which beats the trouble text
// or the counts; the counts appear only when some buckets came back.
void HistoryPage::show_summary() {
    const QString why_not = trouble();
    QString text = why_not;
    if (why_not.isEmpty() && !result_.buckets.empty())
        text = t("history_summary")
                   .replace(QStringLiteral("{beacons}"), QString::number(result_.beacons))
                   .replace(QStringLiteral("{passes}"), QString::number(passes_.size()))
                   .replace(QStringLiteral("{from}"), qs(utc_text(result_.shown.from_ms, false)))
                   .replace(QStringLiteral("{to}"), qs(utc_text(result_.shown.to_ms, false)));
    // The note on missing predictions is added only when there are passes it could apply to.
    if (why_not.isEmpty() && !passes_.empty() && !sky_note().isEmpty())
        text += QStringLiteral("  •  ") + sky_note();
    if (loading()) text = t("history_loading");
    if (!status_.isEmpty()) text = status_;
    lbl_summary->setText(text);
    // The plot's empty message names the trouble if there is one, otherwise a plain "nothing
    // here".
    plot->set_empty_text(why_not.isEmpty() ? t("history_empty") : why_not);
}

void HistoryPage::fill_passes() {
    pass_table->clearSelection();  // the rows now hold other passes
    pass_table->setRowCount(static_cast<int>(passes_.size()));
    // Newest first: the pass an operator looks for is most often the last one.
    for (std::size_t i = 0; i < passes_.size(); ++i) {
        // Row i holds passes_[size - 1 - i]: with three passes, row 0 shows index 2 and row 2
        // shows index 0.
        const StationPass& sp = passes_[passes_.size() - 1 - i];
        const Pass& p = sp.pass;
        QStringList stations;
        for (const std::string& name : sp.stations) stations << qs(name);
        const std::size_t index = passes_.size() - 1 - i;
        // Judgments are used only when there is one per pass; otherwise every predicted cell is a
        // dash.
        const JudgedPass* j =
            judged_.judged.size() == passes_.size() ? &judged_.judged[index] : nullptr;
        const auto predicted = predicted_cells(j, p.beacons);
        const QString cells[PASS_COLUMNS] = {qs(utc_text(p.start_ms)),
                                             qs(utc_text(p.end_ms)),
                                             duration_text(p.duration_ms()),
                                             QString::number(p.beacons),
                                             QString::number(p.receptions),
                                             predicted[0],
                                             predicted[1],
                                             predicted[2],
                                             predicted[3],
                                             predicted[4],
                                             predicted[5],
                                             volts(p.battery_min_mv),
                                             volts(p.battery_max_mv),
                                             volts(p.battery_last_mv),
                                             stations.join(QStringLiteral(", "))};
        for (int c = 0; c < PASS_COLUMNS; ++c) {
            auto* item = new QTableWidgetItem(cells[c]);
            const bool of_prediction =
                c >= PREDICTED_COLUMN && c < PREDICTED_COLUMN + PREDICTED_COLUMNS;
            // Only predicted cells that have a prediction get the tooltip naming the elements'
            // epoch.
            if (of_prediction && j != nullptr && j->predicted) {
                // A pass judged by stale elements shows it: its offsets may be the elements'.
                item->setToolTip(
                    t(j->stale ? "history_elements_stale_tip" : "history_elements_tip")
                        .replace(QStringLiteral("{epoch}"), qs(epoch_text(j->elements_epoch))));
                if (j->stale) item->setForeground(QColor(colour::AMBER_400));
            }
            pass_table->setItem(static_cast<int>(i), c, item);
        }
    }
}

QString HistoryPage::sky_note() const {
    switch (judged_.trouble) {
        case SkyTrouble::none:
            return {};
        case SkyTrouble::no_station:
            return t("history_sky_no_station");
        case SkyTrouble::no_elements:
            return t("history_sky_no_elements");
        case SkyTrouble::bad_elements:
            // Falls out of the switch so the bad-elements text can carry the error.
            break;
    }
    return t("history_sky_bad_elements").replace(QStringLiteral("{error}"), qs(judged_.error));
}

void HistoryPage::show_pass(int row) {
    // The row is checked because the method is public and callers may pass any number.
    if (row < 0 || row >= static_cast<int>(passes_.size())) return;
    // Selecting here keeps the table in step when the method is called from outside a click.
    pass_table->selectRow(row);
    const Pass& p = passes_[passes_.size() - 1 - static_cast<std::size_t>(row)].pass;
    // Loads the pass's own view without passes, so the list and its selection stay.
    load(HistoryChoice::custom, pass_view(p), false);
}

const StationPass* HistoryPage::chosen_pass() const {
    const int row = pass_table->currentRow();
    // currentRow() can outlive a selection cleared by fill_passes, so the row must also be
    // selected to count as chosen.
    if (row < 0 || row >= static_cast<int>(passes_.size()) ||
        !pass_table->selectionModel()->isRowSelected(row))
        return nullptr;
    return &passes_[passes_.size() - 1 - static_cast<std::size_t>(row)];
}

void HistoryPage::forward_chosen() {
    const StationPass* chosen = chosen_pass();
    // Refused on the network source, with no chosen pass, or while a forward is under way; in the
    // last case the status line is left as it is.
    if (network_chosen() || !chosen || forwarding_) {
        if (!forwarding_)
            status_ = t(network_chosen() ? "history_forward_network" : "history_forward_choose");
        return show_summary();
    }
    forwarding_ = true;
    // The button stays disabled until the callback reports, which may happen at once or later.
    btn_forward->setEnabled(false);
    // A second hearing of the pass's last beacon may come a little after it.
    forward_(chosen->pass.start_ms - FORWARD_MARGIN_MS, chosen->pass.end_ms + FORWARD_MARGIN_MS,
             [this](const QString& line) {
                 forwarding_ = false;
                 btn_forward->setEnabled(true);
                 status_ = line;
                 show_summary();
             });
}

void HistoryPage::export_shown(bool json_lines) {
    // Nothing is shown, or an export is already running: no dialog opens.
    if (result_.buckets.empty() || exporting_) return;
    const QString path = dialogs_.ask_save_path(
        this, {t("history_export_title"),
               json_lines ? QStringList{QStringLiteral("JSON lines (*.jsonl)")}
                          : QStringList{QStringLiteral("CSV (*.csv)")},
               json_lines ? QStringLiteral("jsonl") : QStringLiteral("csv"),
               json_lines ? QStringLiteral("talvori1_history.jsonl")
                          : QStringLiteral("talvori1_history.csv")});
    // An empty path means the dialog was cancelled.
    if (path.isEmpty()) return;
    exporting_ = true;
    btn_export_csv->setEnabled(false);
    btn_export_jsonl->setEnabled(false);
    status_ = t("history_exporting");
    show_summary();
    // Source and range are copied at click time, so a later load cannot change what is written.
    // Assigning a new jthread requests stop on the previous one and joins it.
    exporter_ = std::jthread([this, path, json_lines, source = source(), range = result_.shown] {
        std::optional<std::string> text;
        std::string error;
        try {
            text = export_text(source, range,
                               json_lines ? ExportFormat::json_lines : ExportFormat::csv);
        } catch (const std::exception& e) {
            error = e.what();
        }
        // The outcome is posted to the window thread, where finish_export may touch widgets and
        // show dialogs.
        QMetaObject::invokeMethod(
            this,
            [this, path, json_lines, text = std::move(text), error = std::move(error)]() mutable {
                finish_export(path, std::move(text), error, json_lines);
            },
            Qt::QueuedConnection);
    });
}

void HistoryPage::finish_export(const QString& path, std::optional<std::string> text,
                                const std::string& error, bool json_lines) {
    exporting_ = false;
    btn_export_csv->setEnabled(true);
    btn_export_jsonl->setEnabled(true);
    status_.clear();
    // No text means export_text threw; its message goes into an error dialog.
    if (!text) {
        dialogs_.show_message(this, MessageKind::error, QStringLiteral("Error"), qs(error));
    } else if (save_user_file(dialogs_, this, path, *text)) {
        // Counts newlines; CSV subtracts one for its header. Example: a header and three rows give
        // four newlines, so 3; three JSON lines give 3.
        const auto count = std::count(text->begin(), text->end(), '\n') - (json_lines ? 0 : 1);
        status_ = t("history_exported")
                      .replace(QStringLiteral("{count}"), QString::number(count))
                      .replace(QStringLiteral("{path}"), path);
    }
    show_summary();
}

}  // namespace talvori
