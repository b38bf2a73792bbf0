/*
 * Builds and updates the alarm page: a status line and three cards, for the active alarms with
 * their actions, the transition history with four filter menus, and the active limit set. When
 * monitor() gives none, only the status line and the history card stay visible. History comes from
 * the archive file when the station plan names one, read by AlarmHistoryLoader and matched by
 * generation number; otherwise it comes from the monitor's memory. Actions on the chosen alarm
 * call the monitor and emit acted. relabel ends with refresh, which redraws the status and active
 * rows, the limits when they are marked stale, and the history while the page is visible.
 */
#include "alarms_page.hpp"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMetaObject>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <chrono>

#include "alarm_texts.hpp"
#include "buttons.hpp"
#include "flow_layout.hpp"
#include "palette.hpp"
#include "qt_text.hpp"
#include "scroll_page.hpp"
#include "style.hpp"

namespace talvori {
namespace {

constexpr int ACTIVE_COLUMNS = 7;
constexpr int HISTORY_COLUMNS = 9;
constexpr int LIMIT_COLUMNS = 6;
constexpr int FITTED_ROWS = 40;
// In the order of the history's range menu; 0: everything. The last 24 hours at first.
constexpr std::int64_t RANGE_HOURS[] = {1, 24, 7 * 24, 0};
constexpr int FIRST_RANGE = 1;
constexpr std::int64_t HOUR_MS = 3'600'000;

// The rules a history may be filtered by: the values, then the events and watchdogs.
std::vector<std::string_view> all_rules() {
    std::vector<std::string_view> rules(VALUE_NAMES.begin(), VALUE_NAMES.end());
    for (std::string_view event : {RULE_REBOOT, RULE_EPS_MASK_CHANGE, RULE_BEACON_TYPE_CHANGE,
                                   RULE_BATTERY_TREND, RULE_LINK_DOWN, RULE_STALE})
        rules.push_back(event);
    return rules;
}

QLabel* make_text(const char* name, int px, bool bold, const char* style, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setFont(ui_font(px, bold));
    label->setWordWrap(true);
    // A long path wraps; it never widens the page.
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    set_style(label, style);
    return label;
}

// title is an out-parameter that receives the card's caption label, created without an object name
// so the caller can name it. The card is added to page with the given stretch, and its body layout
// is returned for the caller to fill.
QVBoxLayout* make_card(const char* name, QLabel*& title, QVBoxLayout* page, QWidget* parent,
                       int stretch = 0) {
    auto* card = new QFrame(parent);
    card->setObjectName(name);
    set_style(card, "background: @SLATE_800; border: 1px solid @SLATE_700; border-radius: 10px;");
    auto* body = new QVBoxLayout(card);
    body->setContentsMargins(12, 8, 12, 10);
    body->setSpacing(6);
    title =
        make_text("", 14, true, "color: @SKY_400; background: transparent; border: none;", card);
    body->addWidget(title);
    page->addWidget(card, stretch);
    return body;
}

QTableWidget* make_table(const char* name, int columns, int height, QWidget* parent) {
    auto* table = new QTableWidget(0, columns, parent);
    table->setObjectName(name);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->verticalHeader()->setVisible(false);
    table->setWordWrap(false);  // a long detail scrolls sideways; rows keep one line
    // Columns fit their contents once a table is filled: fitting them as each cell
    // comes would measure every row again for every cell.
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    // Widths from the first rows (the newest): measuring hundreds of rows costs milliseconds.
    table->horizontalHeader()->setResizeContentsPrecision(FITTED_ROWS);
    table->horizontalHeader()->setStretchLastSection(true);
    table->setFont(mono_font(11));
    table->setStyleSheet(
        themed(QStringLiteral("#%1 { background: @NIGHT; color: @SLATE_200; border: 1px solid"
                              " @SLATE_700; gridline-color: @SLATE_800; }"
                              " QHeaderView::section { background: @SLATE_900; color: @SLATE_400;"
                              " border: none; padding: 3px 6px; }")
                   .arg(QLatin1String(name)) +
               scrollbar_style()));
    table->setMinimumHeight(height);
    return table;
}

QComboBox* make_menu(const char* name, QWidget* parent) {
    auto* menu = new QComboBox(parent);
    menu->setObjectName(name);
    menu->setMinimumWidth(130);
    menu->setSizeAdjustPolicy(QComboBox::AdjustToContents);  // the longer language's items too
    return menu;
}

// Sets the menu's items again, keeping the chosen index (at first, first_index).
void refill(QComboBox* menu, const QStringList& items, int first_index = 0) {
    // A menu that was never filled (index -1) takes first_index; after that the chosen item
    // survives a language change. The index is cut to the last item, so index 3 with two new items
    // gives 1, and an empty list gives -1, meaning no selection.
    const int index = menu->currentIndex() < 0 ? first_index : menu->currentIndex();
    menu->clear();
    menu->addItems(items);
    menu->setCurrentIndex(std::min(index, static_cast<int>(items.size()) - 1));
}

// Each column as wide as its contents but the last, which keeps the width left over.
void fit_columns(QTableWidget* table) {
    // The loop stops before the last column, which the stretched last section widens to fill the
    // rest.
    for (int c = 0; c + 1 < table->columnCount(); ++c) table->resizeColumnToContents(c);
}

// A row of cells; coloured, the severity's cell.
void set_row(QTableWidget* table, int row, const QStringList& cells, int severity_column = -1,
             int severity = 0) {
    for (int c = 0; c < cells.size(); ++c) {
        // A fresh item is made for every cell; the table deletes any item already in that cell.
        auto* item = new QTableWidgetItem(cells[c]);
        if (c == severity_column) item->setForeground(QColor(severity_colour(severity)));
        table->setItem(row, c, item);
    }
}

}  // namespace

AlarmsPage::AlarmsPage(const Language& language, WallClock clock, Station& station,
                       std::function<std::string()> operator_name, QWidget* parent)
    : Page("tab_alarms", language, parent),
      clock_(std::move(clock)),
      station_(station),
      operator_name_(std::move(operator_name)) {
    // Every widget goes into the scroll page's inner widget, not into the page itself.
    QWidget* inner = make_scroll_page(this, "alarms", 5).inner;
    auto* page = new QVBoxLayout(inner);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(8);

    lbl_alarms_status = make_text("lbl_alarms_status", 12, true,
                                  "color: @RED_400; background: transparent;", inner);
    page->addWidget(lbl_alarms_status);

    // The same title pointer is the out-parameter of each make_card and is named each time, so
    // relabel can find every caption by name.
    QLabel* title = nullptr;
    QVBoxLayout* active = make_card("alarms_active_card", title, page, inner);
    title->setObjectName("lbl_alarms_active_title");
    active_table = make_table("active_table", ACTIVE_COLUMNS, 120, inner);
    active->addWidget(active_table);
    lbl_no_alarms = make_text("lbl_no_alarms", 13, false,
                              "color: @EMERALD_400; background: transparent; border: none;", inner);
    active->addWidget(lbl_no_alarms);
    alarm_actions_ = make_transparent(QStringLiteral("alarm_actions"), inner);
    auto* actions = new FlowLayout(alarm_actions_, 6);
    actions->setContentsMargins(0, 0, 0, 0);
    entry_alarm_comment = new QLineEdit(alarm_actions_);
    entry_alarm_comment->setObjectName("entry_alarm_comment");
    entry_alarm_comment->setFixedHeight(ENTRY_HEIGHT);
    entry_alarm_comment->setMinimumWidth(220);
    entry_alarm_comment->setStyleSheet(entry_style());
    btn_acknowledge =
        make_button("btn_acknowledge",
                    {.colour = colour::EMERALD_600, .hover = colour::EMERALD_700, .min_width = 90},
                    alarm_actions_);
    cmb_shelve_for = make_menu("cmb_shelve_for", alarm_actions_);
    cmb_shelve_for->setMinimumWidth(100);
    btn_shelve = make_button(
        "btn_shelve", {.colour = colour::SLATE_600, .hover = colour::SLATE_700, .min_width = 90},
        alarm_actions_);
    btn_unshelve = make_button(
        "btn_unshelve", {.colour = colour::SLATE_600, .hover = colour::SLATE_700, .min_width = 90},
        alarm_actions_);
    // The list type is spelled out because the pointers differ in type, and a braced list of mixed
    // types cannot be deduced.
    for (QWidget* w : std::initializer_list<QWidget*>{entry_alarm_comment, btn_acknowledge,
                                                      cmb_shelve_for, btn_shelve, btn_unshelve})
        actions->addWidget(w, {});
    active->addWidget(alarm_actions_);

    // The history takes the height a large window has to spare.
    QVBoxLayout* history = make_card("alarms_history_card", title, page, inner, 1);
    title->setObjectName("lbl_alarms_history_title");
    // The filter layout starts without a parent; addLayout below gives it one.
    auto* filters = new FlowLayout(nullptr, 6);
    cmb_history_rule = make_menu("cmb_history_rule", inner);
    cmb_history_severity = make_menu("cmb_history_severity", inner);
    cmb_history_state = make_menu("cmb_history_state", inner);
    cmb_history_range = make_menu("cmb_history_range", inner);
    for (QComboBox* menu :
         {cmb_history_rule, cmb_history_severity, cmb_history_state, cmb_history_range}) {
        filters->addWidget(menu, {});
        // activated fires only on the user's choice, not on refill's setCurrentIndex, so relabel
        // does not reread the history through these menus.
        connect(menu, &QComboBox::activated, this, [this] { load_history(); });
    }
    history->addLayout(filters);
    lbl_history_status =
        make_text("lbl_history_status", 12, false,
                  "color: @SLATE_400; background: transparent; border: none;", inner);
    history->addWidget(lbl_history_status);
    alarm_history_table = make_table("alarm_history_table", HISTORY_COLUMNS, 200, inner);
    history->addWidget(alarm_history_table, 1);

    QVBoxLayout* limits = make_card("alarms_limits_card", title, page, inner);
    title->setObjectName("lbl_alarms_limits_title");
    // This local shadows the set_row helper for the rest of the constructor.
    auto* set_row = new QHBoxLayout;
    set_row->setSpacing(6);
    cmb_limit_set = make_menu("cmb_limit_set", inner);
    btn_reload_limits =
        make_button("btn_reload_limits",
                    {.colour = colour::SKY_600, .hover = colour::SKY_700, .min_width = 90}, inner);
    set_row->addWidget(cmb_limit_set);
    set_row->addWidget(btn_reload_limits);
    set_row->addStretch(1);
    limits->addLayout(set_row);
    lbl_limits_status =
        make_text("lbl_limits_status", 12, false,
                  "color: @SLATE_400; background: transparent; border: none;", inner);
    limits->addWidget(lbl_limits_status);
    limits_table = make_table("limits_table", LIMIT_COLUMNS, 160, inner);
    limits->addWidget(limits_table);

    // The callback may run on the loader's thread, so it queues the result onto this page's thread
    // before touching any widget.
    loader_ = std::make_unique<AlarmHistoryLoader>([this](AlarmHistoryResult result) {
        QMetaObject::invokeMethod(
            this,
            [this, result = std::move(result)] {
                if (result.generation != awaited_) return;  // a newer read is under way
                // Resetting to 0 means nothing is awaited any more, so a repeated result for the
                // same generation is dropped.
                awaited_ = 0;
                // With an error, the status line shows the failure instead of the archive path,
                // and whatever records came with the result are still shown.
                if (!result.error.empty())
                    history_line_ = t("alarms_history_failed").replace("{error}", qs(result.error));
                fill_history(result.records);
            },
            Qt::QueuedConnection);
    });

    connect(btn_acknowledge, &QPushButton::clicked, this, &AlarmsPage::acknowledge_chosen);
    connect(btn_shelve, &QPushButton::clicked, this, &AlarmsPage::shelve_chosen);
    connect(btn_unshelve, &QPushButton::clicked, this, &AlarmsPage::unshelve_chosen);
    connect(cmb_limit_set, &QComboBox::activated, this, &AlarmsPage::switch_set);
    connect(btn_reload_limits, &QPushButton::clicked, this, &AlarmsPage::reload_limits);
}

// The loader's thread ends before the widgets it hands results to.
AlarmsPage::~AlarmsPage() {
    loader_.reset();
}

void AlarmsPage::relabel() {
    // Each name must match one set in the constructor, because the result is used without a null
    // check.
    findChild<QLabel*>("lbl_alarms_active_title")->setText(t("alarms_active_title"));
    findChild<QLabel*>("lbl_alarms_history_title")->setText(t("alarms_history_title"));
    findChild<QLabel*>("lbl_alarms_limits_title")->setText(t("alarms_limits_title"));
    lbl_no_alarms->setText(t("alarms_none"));
    entry_alarm_comment->setPlaceholderText(t("alarms_comment"));
    set_caption(btn_acknowledge, t("alarms_acknowledge"));
    set_caption(btn_shelve, t("alarms_shelve"));
    set_caption(btn_unshelve, t("alarms_unshelve"));
    set_caption(btn_reload_limits, t("alarms_reload"));
    // The menus are refilled from catalogue lists split on '|' and keep their chosen index across
    // languages.
    refill(cmb_shelve_for, t("alarms_shelve_for").split('|'));
    QStringList rules{t("alarms_any_rule")};
    for (std::string_view rule : all_rules()) rules << qs(rule);
    refill(cmb_history_rule, rules);
    // Index 0 is the "any" item, so severity and state indices are shifted by one; history_filter
    // subtracts the one again.
    refill(cmb_history_severity,
           QStringList{t("alarms_any_severity")} + t("alarm_severities").split('|'));
    refill(cmb_history_state, QStringList{t("alarms_any_state")} + t("alarm_states").split('|'));
    refill(cmb_history_range, t("alarms_history_ranges").split('|'), FIRST_RANGE);
    active_table->setHorizontalHeaderLabels(t("alarms_columns").split('|'));
    alarm_history_table->setHorizontalHeaderLabels(t("alarms_history_columns").split('|'));
    limits_table->setHorizontalHeaderLabels(t("alarms_limits_columns").split('|'));
    // A language change drops the last reload message and rebuilds the limits table.
    limits_line_.clear();
    limits_stale_ = true;
    refresh();
}

void AlarmsPage::showEvent(QShowEvent* event) {
    Page::showEvent(event);
    // Each showing rereads the history with the current filters and the current clock.
    load_history();
}

void AlarmsPage::refresh() {
    show_status();
    fill_active();
    // The limits change only when the operator switches or reloads them; the history is read
    // when the page is shown. A transition while the page is hidden costs its few active rows.
    if (limits_stale_) fill_limits();
    if (isVisible()) load_history();
}

void AlarmsPage::show_status() {
    // The status line shows only when there is no monitor, and then it carries the station's
    // alarms error.
    const bool off = monitor() == nullptr;
    lbl_alarms_status->setVisible(off);
    if (!off) return;
    // The error names the file.
    lbl_alarms_status->setText(t("alarms_off").replace("{why}", qs(station_.alarms_error())));
}

void AlarmsPage::fill_active() {
    // The chosen rule is read before the rows are replaced, and the row with the same rule is
    // selected again afterwards.
    const std::vector<Alarm> alarms = monitor() ? monitor()->active() : std::vector<Alarm>{};
    const std::string chosen = chosen_rule();
    active_table->setRowCount(static_cast<int>(alarms.size()));
    for (std::size_t row = 0; row < alarms.size(); ++row) {
        set_row(active_table, static_cast<int>(row), active_cells(language_, alarms[row]), 1,
                static_cast<int>(alarms[row].highest));
        if (alarms[row].rule == chosen) active_table->selectRow(static_cast<int>(row));
    }
    fit_columns(active_table);
    active_table->setVisible(!alarms.empty());
    // The "no alarms" line needs a monitor; without one the whole card is hidden anyway.
    lbl_no_alarms->setVisible(alarms.empty() && monitor());
    alarm_actions_->setVisible(!alarms.empty());
    // Without a monitor only the history (of the archive) has something to show.
    for (const char* card : {"alarms_active_card", "alarms_limits_card"})
        findChild<QWidget*>(card)->setVisible(monitor() != nullptr);
}

void AlarmsPage::fill_limits() {
    limits_stale_ = monitor() == nullptr;  // a monitor may yet come with the settings
    // The menu and table are cleared first, then rebuilt from the monitor's sets and its active
    // set.
    cmb_limit_set->clear();
    limits_table->setRowCount(0);
    lbl_limits_status->setText(limits_line_);
    lbl_limits_status->setVisible(!limits_line_.isEmpty());
    const bool on = monitor() != nullptr;
    cmb_limit_set->setEnabled(on);
    btn_reload_limits->setEnabled(on);
    if (!on) return;
    for (const LimitSet& set : monitor()->limits().sets) cmb_limit_set->addItem(qs(set.name));
    // The active set is selected by its shown name.
    cmb_limit_set->setCurrentText(qs(monitor()->active_set().name));
    const LimitSet& set = monitor()->active_set();
    int row = 0;
    // Only values that have a limit in the set get a row, so the table may hold fewer than
    // VALUE_COUNT rows; it grows one row at a time.
    for (std::size_t v = 0; v < VALUE_COUNT; ++v) {
        if (!set.limits[v]) continue;
        limits_table->setRowCount(row + 1);
        set_row(limits_table, row++, limit_cells(VALUE_NAMES[v], *set.limits[v]));
    }
    fit_columns(limits_table);
}

AlarmFilter AlarmsPage::history_filter() const {
    AlarmFilter filter;
    // Index 0 is "any rule", which leaves the rule filter unset.
    if (cmb_history_rule->currentIndex() > 0)
        filter.rule = cmb_history_rule->currentText().toStdString();
    // The "any" item at index 0 gives -1; index 2 gives 1.
    filter.highest = cmb_history_severity->currentIndex() - 1;
    filter.to_state = cmb_history_state->currentIndex() - 1;
    // The clamp keeps the index within the four entries, so an unset menu (-1) reads as 1 hour.
    // Index 1 gives 24 hours, so from_ms is now minus 86,400,000.
    const std::int64_t hours = RANGE_HOURS[std::clamp(cmb_history_range->currentIndex(), 0, 3)];
    // Back from now, with no end: a beacon stamped a little ahead of the clock still shows.
    if (hours > 0) filter.from_ms = clock_().toMSecsSinceEpoch() - hours * HOUR_MS;
    return filter;
}

void AlarmsPage::load_history() {
    const auto& archive = station_.plan().archive;
    if (archive) {
        history_line_ = t("alarms_history_archive").replace("{path}", qs(archive->string()));
        // Each archive read gets a new generation, and only the newest one is awaited.
        awaited_ = ++generation_;
        loader_->request({*archive, history_filter(), HISTORY_SHOWN, awaited_});
        return;
    }
    // A read from memory stops waiting, so any archive result still on its way is dropped on
    // arrival.
    awaited_ = 0;
    history_line_ = t("alarms_history_memory");
    fill_history(monitor() ? alarm_history(*monitor(), history_filter(), HISTORY_SHOWN)
                           : std::vector<AlarmRecord>{});
}

void AlarmsPage::fill_history(const std::vector<AlarmRecord>& records) {
    // An empty result keeps the source line and adds the empty note after a bullet.
    lbl_history_status->setText(records.empty() ? history_line_ + QStringLiteral("  •  ") +
                                                      t("alarms_history_empty")
                                                : history_line_);
    // Repainted once, not once per cell.
    alarm_history_table->setUpdatesEnabled(false);
    alarm_history_table->setRowCount(static_cast<int>(records.size()));
    for (std::size_t row = 0; row < records.size(); ++row)
        set_row(alarm_history_table, static_cast<int>(row),
                transition_cells(language_, records[row]), 2, records[row].highest);
    alarm_history_table->setUpdatesEnabled(true);
    // Columns are fitted after painting is back on, measuring the first FITTED_ROWS rows.
    fit_columns(alarm_history_table);
}

std::string AlarmsPage::chosen_rule() const {
    const QList<QTableWidgetItem*> chosen = active_table->selectedItems();
    if (chosen.isEmpty()) return {};
    // The rule comes from column 0 of the chosen row, whichever cell was clicked.
    const QTableWidgetItem* rule = active_table->item(chosen.front()->row(), 0);
    return rule ? rule->text().toStdString() : std::string();
}

void AlarmsPage::acknowledge_chosen() {
    const std::string rule = chosen_rule();
    // Without a monitor or a chosen row nothing happens, and acted is not emitted.
    if (!monitor() || rule.empty()) return;
    // The comment is cleared only when acknowledge reports success, while acted is emitted either
    // way.
    if (monitor()->acknowledge(rule, operator_name_(),
                               entry_alarm_comment->text().trimmed().toStdString()))
        entry_alarm_comment->clear();
    emit acted();
}

void AlarmsPage::shelve_chosen() {
    const std::string rule = chosen_rule();
    if (!monitor() || rule.empty()) return;
    // The menu index is clamped to the first three SHELVE_HOURS entries, and until is the clock's
    // time plus that many hours.
    const int hours = SHELVE_HOURS[std::clamp(cmb_shelve_for->currentIndex(), 0, 2)];
    const RxTime until = rx_time_of(clock_()) + std::chrono::hours(hours);
    if (monitor()->shelve(rule, until, operator_name_(),
                          entry_alarm_comment->text().trimmed().toStdString()))
        entry_alarm_comment->clear();
    emit acted();
}

void AlarmsPage::unshelve_chosen() {
    const std::string rule = chosen_rule();
    if (!monitor() || rule.empty()) return;
    // Unshelving takes no comment, so the comment box keeps its text.
    monitor()->unshelve(rule, operator_name_());
    emit acted();
}

void AlarmsPage::switch_set(int index) {
    // An index of -1 comes from an empty menu and is ignored.
    if (!monitor() || index < 0) return;
    // The set is switched by its shown name.
    monitor()->switch_set(cmb_limit_set->itemText(index).toStdString());
    limits_line_.clear();
    // Marking the limits stale makes the next refresh rebuild the table and the menu.
    limits_stale_ = true;
    emit acted();
}

void AlarmsPage::reload_limits() {
    if (!monitor()) return;
    // reload returns an error text on failure and nothing on success.
    const std::optional<std::string> error = monitor()->reload();
    limits_stale_ = true;
    // The limits path comes from the plan's alarms entry, which this line expects to be set
    // whenever a monitor exists.
    const QString path = qs(station_.plan().alarms->limits.string());
    limits_line_ = error ? t("alarms_reload_failed").replace("{error}", qs(*error))
                         : t("alarms_reloaded").replace("{path}", path);
    emit acted();
}

}  // namespace talvori
