#include "history_page.hpp"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "export.hpp"
#include "flow_layout.hpp"
#include "history_plot.hpp"
#include "style.hpp"
#include "user_file.hpp"

namespace talvori {
namespace {

constexpr int PASS_COLUMNS = 8;
const QString DATE_TIME_FORMAT = QStringLiteral("yyyy-MM-dd HH:mm");

std::int64_t now_ms() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

QString qs(const std::string& text) {
    return QString::fromStdString(text);
}

QString duration_text(std::int64_t ms) {
    const std::int64_t s = ms / 1000;
    return QStringLiteral("%1:%2:%3")
        .arg(s / 3600)
        .arg(s / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(s % 60, 2, 10, QLatin1Char('0'));
}

QString volts(int mv) {
    return QString::number(mv / 1000.0, 'f', 3);
}

QDateTimeEdit* make_time_edit(const char* name, QWidget* parent) {
    auto* edit = new QDateTimeEdit(parent);
    edit->setObjectName(name);
    edit->setTimeSpec(Qt::UTC);
    edit->setDisplayFormat(DATE_TIME_FORMAT);
    edit->setCalendarPopup(true);
    edit->setStyleSheet(entry_style());
    return edit;
}

QPushButton* make_button(const char* name, const char* colour, const char* hover, QWidget* parent) {
    auto* button = new QPushButton(parent);
    button->setObjectName(name);
    size_button(button, 90, BUTTON_HEIGHT);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(button_style(colour, hover));
    return button;
}

// The shown range as the export writes it; empty when the archive refuses.
std::optional<std::string> export_text(const std::filesystem::path& archive, TimeRange range,
                                       ExportFormat format) {
    char* data = nullptr;
    std::size_t size = 0;
    std::FILE* out = open_memstream(&data, &size);
    if (out == nullptr) return std::nullopt;
    bool ok = true;
    try {
        ArchiveReader reader(archive);
        export_beacons(reader, range, format, out);
    } catch (const std::exception&) {
        ok = false;
    }
    std::fclose(out);
    std::optional<std::string> text;
    if (ok) text.emplace(data, size);
    std::free(data);
    return text;
}

}  // namespace

HistoryPage::HistoryPage(const Language& language, Dialogs& dialogs, std::filesystem::path archive,
                         QWidget* parent)
    : Page("tab_history", language, parent), dialogs_(dialogs), archive_(std::move(archive)) {
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(5, 5, 5, 5);
    page->setSpacing(6);

    auto* toolbar = new QFrame(this);
    toolbar->setObjectName("history_toolbar");
    set_style(toolbar, "background: #1E293B; border: none; border-radius: 8px;");
    auto* tools = new FlowLayout(toolbar, 5);
    tools->setContentsMargins(8, 5, 8, 5);
    cmb_range = new QComboBox(toolbar);
    cmb_range->setObjectName("cmb_range");
    cmb_range->setMinimumWidth(150);
    from_edit = make_time_edit("history_from", toolbar);
    to_edit = make_time_edit("history_to", toolbar);
    btn_show = make_button("btn_history_show", "#1F6AA5", "#144870", toolbar);
    btn_export_csv = make_button("btn_history_csv", "#059669", "#047857", toolbar);
    btn_export_jsonl = make_button("btn_history_jsonl", "#059669", "#047857", toolbar);
    for (QWidget* w : std::initializer_list<QWidget*>{cmb_range, from_edit, to_edit, btn_show,
                                                      btn_export_csv, btn_export_jsonl})
        tools->addWidget(w, {});
    page->addWidget(toolbar);

    lbl_summary = new QLabel(this);
    lbl_summary->setObjectName("lbl_history_summary");
    lbl_summary->setFont(ui_font(12));
    // A long archive path wraps or is cut; it never widens the page.
    lbl_summary->setWordWrap(true);
    lbl_summary->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    set_style(lbl_summary, "color: #94A3B8; background: transparent;");
    page->addWidget(lbl_summary);

    plot = new HistoryPlot(this);
    page->addWidget(plot, 4);

    pass_table = new QTableWidget(0, PASS_COLUMNS, this);
    pass_table->setObjectName("pass_table");
    pass_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    pass_table->setSelectionMode(QAbstractItemView::SingleSelection);
    pass_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    pass_table->verticalHeader()->setVisible(false);
    pass_table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    pass_table->setFont(mono_font(11));
    pass_table->setStyleSheet(
        QStringLiteral("#pass_table { background: #080C14; color: #E2E8F0; border: 1px solid"
                       " #1E293B; gridline-color: #1E293B; }"
                       " QHeaderView::section { background: #1E293B; color: #94A3B8;"
                       " border: none; padding: 3px 6px; }") +
        scrollbar_style());
    pass_table->setMinimumHeight(90);
    page->addWidget(pass_table, 1);

    loader_ = std::make_unique<HistoryLoader>(
        this, [this](HistoryResult result) { take(std::move(result)); });

    connect(cmb_range, &QComboBox::activated, this, [this] { reload(); });
    connect(btn_show, &QPushButton::clicked, this, [this] {
        cmb_range->setCurrentIndex(static_cast<int>(HistoryChoice::custom));
        reload();
    });
    connect(pass_table, &QTableWidget::cellClicked, this, [this](int row) { show_pass(row); });
    connect(plot, &HistoryPlot::view_requested, this, [this](qint64 from, qint64 to) {
        load(HistoryChoice::custom, {from, to}, false);
    });
    connect(btn_export_csv, &QPushButton::clicked, this, [this] { export_shown(false); });
    connect(btn_export_jsonl, &QPushButton::clicked, this, [this] { export_shown(true); });
    const QDateTime now = QDateTime::currentDateTimeUtc();
    from_edit->setDateTime(now.addDays(-1));
    to_edit->setDateTime(now);
}

// The loader's thread ends before the widgets it hands results to.
HistoryPage::~HistoryPage() {
    loader_.reset();
}

void HistoryPage::relabel() {
    const int index = std::max(0, cmb_range->currentIndex());
    cmb_range->clear();
    cmb_range->addItems(t("history_ranges").split('|'));
    cmb_range->setCurrentIndex(index);
    set_caption(btn_show, t("history_show"));
    set_caption(btn_export_csv, t("history_export_csv"));
    set_caption(btn_export_jsonl, t("history_export_jsonl"));
    pass_table->setHorizontalHeaderLabels(t("history_pass_columns").split('|'));
    plot->set_titles({t("plot_bat"), t("plot_rssi"), t("plot_uptime")});
    show_summary();
}

void HistoryPage::showEvent(QShowEvent* event) {
    Page::showEvent(event);
    reload();
}

void HistoryPage::reload() {
    const auto choice = static_cast<HistoryChoice>(std::max(0, cmb_range->currentIndex()));
    load(choice,
         {from_edit->dateTime().toMSecsSinceEpoch(), to_edit->dateTime().toMSecsSinceEpoch()},
         true);
}

void HistoryPage::load(HistoryChoice choice, TimeRange custom, bool with_passes) {
    awaited_ = ++generation_;
    loader_->request({archive_, choice, custom, static_cast<std::size_t>(plot->columns()),
                      with_passes, now_ms(), generation_});
    show_summary();
}

void HistoryPage::take(HistoryResult result) {
    if (result.generation != awaited_) return;  // a newer load is under way
    awaited_ = 0;
    result_ = std::move(result);
    if (result_.passes) {
        passes_ = *result_.passes;
        fill_passes();
    }
    plot->set_data(result_.buckets, result_.shown);
    show_summary();
}

void HistoryPage::show_summary() {
    QString text;
    if (result_.no_archive)
        text = t("history_no_archive").replace(QStringLiteral("{path}"), qs(archive_.string()));
    else if (!result_.error.empty())
        text = "[-] " + qs(result_.error);
    else if (result_.buckets.empty())
        text.clear();
    else
        text = t("history_summary")
                   .replace(QStringLiteral("{beacons}"), QString::number(result_.beacons))
                   .replace(QStringLiteral("{passes}"), QString::number(passes_.size()))
                   .replace(QStringLiteral("{from}"), qs(utc_text(result_.shown.from_ms, false)))
                   .replace(QStringLiteral("{to}"), qs(utc_text(result_.shown.to_ms, false)));
    if (loading()) text = t("history_loading");
    lbl_summary->setText(text);
    plot->set_empty_text(
        result_.no_archive
            ? t("history_no_archive").replace(QStringLiteral("{path}"), qs(archive_.string()))
            : t("history_empty"));
}

void HistoryPage::fill_passes() {
    pass_table->setRowCount(static_cast<int>(passes_.size()));
    // Newest first: the pass an operator looks for is most often the last one.
    for (std::size_t i = 0; i < passes_.size(); ++i) {
        const Pass& p = passes_[passes_.size() - 1 - i];
        const QString cells[PASS_COLUMNS] = {
            qs(utc_text(p.start_ms)),       qs(utc_text(p.end_ms)),
            duration_text(p.duration_ms()), QString::number(p.beacons),
            QString::number(p.receptions),  volts(p.battery_min_mv),
            volts(p.battery_max_mv),        volts(p.battery_last_mv)};
        for (int c = 0; c < PASS_COLUMNS; ++c)
            pass_table->setItem(static_cast<int>(i), c, new QTableWidgetItem(cells[c]));
    }
}

void HistoryPage::show_pass(int row) {
    if (row < 0 || row >= static_cast<int>(passes_.size())) return;
    const Pass& p = passes_[passes_.size() - 1 - static_cast<std::size_t>(row)];
    constexpr std::int64_t margin = 60 * 1000;
    load(HistoryChoice::custom, {p.start_ms - margin, p.end_ms + margin}, false);
}

void HistoryPage::export_shown(bool json_lines) {
    if (result_.buckets.empty()) return;
    const QString path = dialogs_.ask_save_path(
        this, {t("history_export_title"),
               json_lines ? QStringList{QStringLiteral("JSON lines (*.jsonl)")}
                          : QStringList{QStringLiteral("CSV (*.csv)")},
               json_lines ? QStringLiteral("jsonl") : QStringLiteral("csv"),
               json_lines ? QStringLiteral("talvori1_history.jsonl")
                          : QStringLiteral("talvori1_history.csv")});
    if (path.isEmpty()) return;
    const auto text = export_text(archive_, result_.shown,
                                  json_lines ? ExportFormat::json_lines : ExportFormat::csv);
    if (!text) {
        dialogs_.show_message(
            this, MessageKind::error, QStringLiteral("Error"),
            t("history_no_archive").replace(QStringLiteral("{path}"), qs(archive_.string())));
        return;
    }
    if (!save_user_file(dialogs_, this, path, *text)) return;
    const auto count = std::count(text->begin(), text->end(), '\n') - (json_lines ? 0 : 1);
    lbl_summary->setText(t("history_exported")
                             .replace(QStringLiteral("{count}"), QString::number(count))
                             .replace(QStringLiteral("{path}"), path));
}

}  // namespace talvori
