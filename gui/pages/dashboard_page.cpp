/*
 * Builds the dashboard as one column (reception bar, value cards, a plot that takes the spare
 * height, framing line) and keeps it in step with frames, the active limit set and the language.
 * show_telemetry stores the last beacon and fills the cards. show_limits stores a copy of the set.
 * Both end in mark_cards, which colours the three judged cards' borders and writes the crossed
 * limit into their sub-lines. Each judged card keeps the sub-line its frame wrote, so marking
 * again rebuilds the text instead of appending to it. Style sheets are set only when a colour
 * pointer changes.
 */
#include "dashboard_page.hpp"

#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

#include "dashboard_texts.hpp"
#include "padded.hpp"
#include "palette.hpp"
#include "scroll_page.hpp"
#include "style.hpp"
#include "telemetry_plot_view.hpp"
#include "tight_layout.hpp"
#include "value_card.hpp"

namespace talvori {
namespace {

// The reception bar's colour before the first frame and after reset_view; FILLED_COLOUR takes over
// once a frame is shown.
constexpr const char* EMPTY_COLOUR = colour::SLATE_400;
constexpr const char* FILLED_COLOUR = colour::SKY_400;
constexpr int PLOT_HEIGHT = 230;

// The border of a judged card within every limit, and the border each judged card starts with in
// judged_.
constexpr const char* NORMAL_BORDER = colour::SLATE_700;

// No mark gives the normal border, a red mark red, and every other severity amber. It returns one
// of these fixed pointers, which mark_cards compares by address.
const char* border_of(const std::optional<ValueLimit>& mark) {
    if (!mark) return NORMAL_BORDER;
    return mark->severity == Severity::red ? colour::RED_400 : colour::AMBER_400;
}

const CardLook DASHBOARD_CARD{
    colour::SLATE_800, QMargins(4, 3, 4, 3), QMargins(10, 6, 10, 6), 17, 1, 1};

}  // namespace

DashboardPage::DashboardPage(const Language& language, NoFrameYet no_frame_yet, QWidget* parent)
    : Page("tab_dashboard", language, parent), no_frame_yet_(std::move(no_frame_yet)) {
    const ScrollPage page = make_scroll_page(this, "dash", 2);
    dash_scroll = page.scroll;
    QWidget* inner = page.inner;
    auto* column = tight_layout<QVBoxLayout>(inner);

    reception_bar = new QLabel(t("reception_empty"), inner);
    reception_bar->setObjectName("reception_bar");
    QFont italic = ui_font(12);
    italic.setItalic(true);
    reception_bar->setFont(italic);
    reception_bar->setWordWrap(true);
    // reception_colour_ starts as nullptr, so this first call always sets the style sheet.
    set_reception_colour(EMPTY_COLOUR);
    column->addLayout(padded(reception_bar, 8, 6, 8, 4));

    column->addWidget(build_cards());

    telemetry_plot = new TelemetryMultiPlotView(inner, PLOT_HEIGHT);
    telemetry_plot->setObjectName("telemetry_plot");
    // The plot takes the height that the page has left. Its canvas keeps PLOT_HEIGHT at the
    // least: the plot's height follows its width (its top bar wraps), a layout never gives such
    // an item less than its preferred height, and the page scrolls instead.
    telemetry_plot->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    // Stretch 1 while every other item has none: only the plot grows when the page has spare
    // height.
    column->addLayout(padded(telemetry_plot, 4, 6, 4, 6), 1);

    column->addLayout(padded(build_framing_box(), 4, 0, 4, 6));
}

CardLabels DashboardPage::make_card(QGridLayout* grid, int column, const char* name,
                                    const QString& title, const QString& value, const QString& sub,
                                    const char* value_colour) {
    return make_value_card(grid, column, DASHBOARD_CARD, name, title, value, sub, value_colour);
}

QWidget* DashboardPage::build_cards() {
    const auto [row, grid] = make_card_row("dash_card_row", this);
    const CardLabels bat =
        make_card(grid, 0, "card_bat", t("card_bat_title"), "-- V", t("card_bat_sub"));
    bat.assign_to(lbl_card_bat_title, card_bat_val, card_bat_sub);
    // The mode card is amber and is not in judged_, so no limit ever marks it.
    make_card(grid, 1, "card_mode", t("card_mode_title"), "--", t("card_mode_sub"),
              colour::AMBER_400)
        .assign_to(lbl_card_mode_title, card_mode_val, card_mode_sub);
    const CardLabels uptime =
        make_card(grid, 2, "card_uptime", t("card_uptime_title"), "-- h", t("card_uptime_sub"));
    uptime.assign_to(lbl_card_uptime_title, card_uptime_val, card_uptime_sub);
    const CardLabels status =
        make_card(grid, 3, "card_status", t("card_status_title"), "-- dBm", t("card_status_sub"));
    status.assign_to(lbl_card_status_title, card_status_val, card_status_sub);
    // The three judged cards start at the normal border, which mark_cards compares against to skip
    // unchanged ones. Only the status card keeps its frame sub-line (reboots and commands) and
    // adds the limit after it; battery and uptime show the limit alone.
    judged_ = {
        {{bat.card, bat.sub, ValueId::battery_mv, CardUnit::volts, NORMAL_BORDER, false},
         {uptime.card, uptime.sub, ValueId::uptime_sec, CardUnit::hours, NORMAL_BORDER, false},
         {status.card, status.sub, ValueId::rssi_dbm, CardUnit::dbm, NORMAL_BORDER, true}}};
    return row;
}

QWidget* DashboardPage::build_framing_box() {
    auto* box = new QFrame(this);
    box->setObjectName("framing_box");
    set_style(box, "background: @SLATE_800; border: 1px solid @SLATE_700; border-radius: 8px;");
    lbl_framing_status = new QLabel(t("framing_status_default"), box);
    lbl_framing_status->setObjectName("lbl_framing_status");
    lbl_framing_status->setFont(ui_font(11));
    lbl_framing_status->setWordWrap(true);
    set_style(lbl_framing_status, "color: @SLATE_400; background: transparent; border: none;");
    auto* inside = padded(lbl_framing_status, 12, 6, 12, 6);
    box->setLayout(inside);
    return box;
}

// The check compares addresses, not text. The shown callers pass the named colour constants, so
// the same colour is the same pointer.
void DashboardPage::set_reception_colour(const char* colour) {
    // A new style sheet costs a re-polish: only a change of colour sets one.
    if (colour == reception_colour_) return;
    reception_colour_ = colour;
    set_style(reception_bar, QStringLiteral("color: %1; background: transparent;").arg(colour));
}

void DashboardPage::relabel() {
    lbl_card_bat_title->setText(t("card_bat_title"));
    lbl_card_mode_title->setText(t("card_mode_title"));
    lbl_card_uptime_title->setText(t("card_uptime_title"));
    lbl_card_status_title->setText(t("card_status_title"));
    // The waiting texts only while no frame has come. After one, the bar and sub-lines hold frame
    // data and keep it here.
    if (no_frame_yet_()) show_waiting_texts();
    // A limit named in a sub-line follows the language.
    mark_cards();
    telemetry_plot->update_language(language_.current_lang);
}

void DashboardPage::show_reception(const DecodedFrame& f) {
    reception_bar->setText(QStringLiteral("%1: %2 | %3: %4 | %5B | %6")
                               .arg(t("reception_prefix"), QString::fromStdString(f.timestamp_utc),
                                    t("reception_src"), QString::fromStdString(f.source_label),
                                    QString::number(f.total_length),
                                    QString::fromStdString(f.framing_info)));
    set_reception_colour(FILLED_COLOUR);
}

void DashboardPage::add_plot_point(const DecodedFrame& f, const BeaconTelemetry& tel) {
    telemetry_plot->add_point(plot_time_label(f), tel.battery_v, tel.rssi, tel.uptime_sec,
                              tel.uptime_hrs, tel.beacon_id);
}

void DashboardPage::show_telemetry(const DecodedFrame& f, const BeaconTelemetry& tel) {
    // Stored before show_cards, which dereferences it without a check.
    last_beacon_ = tel;
    show_cards();
    // Only the size word is translated; the rest of the line is fixed text.
    lbl_framing_status->setText(QStringLiteral("📡 Framing: %1  •  %2: %3B  •  Beacon: #%4")
                                    .arg(QString::fromStdString(f.framing_info),
                                         t("reception_size"), QString::number(f.total_length),
                                         QString::number(tel.beacon_id)));
}

void DashboardPage::show_limits(const LimitSet* set) {
    // Reset first so that nullptr clears the limits. Otherwise the set is copied, and later
    // changes to it reach the cards only through another call.
    limits_.reset();
    if (set) limits_ = *set;
    // Without a beacon there is nothing to judge, and show_cards would dereference an empty
    // optional.
    if (last_beacon_) show_cards();
}

void DashboardPage::show_cards() {
    const BeaconTelemetry& tel = *last_beacon_;
    const std::string& lang = language_.current_lang;
    const auto show = [](QLabel* value, QLabel* sub, const CardTexts& texts) {
        value->setText(QString::fromStdString(texts.value));
        sub->setText(QString::fromStdString(texts.sub));
    };
    show(card_bat_val, card_bat_sub, battery_card(tel));
    show(card_mode_val, card_mode_sub, mode_card(tel));
    show(card_uptime_val, card_uptime_sub, uptime_card(tel, lang));
    show(card_status_val, card_status_sub, status_card(tel, lang));
    // Saves each judged sub-line before mark_cards can replace it, so a later mark_cards (relabel,
    // show_limits) builds from the frame's text and not from its own output.
    for (JudgedCard& card : judged_) card.frame_sub = card.sub->text();
    mark_cards();
}

void DashboardPage::mark_cards() {
    for (JudgedCard& card : judged_) {
        // No mark without both a set and a beacon. This is how reset_view returns every border to
        // normal.
        const std::optional<ValueLimit> mark =
            limits_ && last_beacon_ ? value_limit(*limits_, card.value, *last_beacon_)
                                    : std::nullopt;
        if (mark) {
            const QString limit =
                QString::fromStdString(limit_sub(*mark, card.unit, language_.current_lang));
            // The status card shows its frame text, " | ", then the limit. An unmarked card's
            // sub-line is left as it stands.
            card.sub->setText(card.keeps_sub ? card.frame_sub + QStringLiteral(" | ") + limit
                                             : limit);
        }
        // A new style sheet costs a re-polish: only a change of colour sets one.
        const char* border = border_of(mark);
        if (border == card.border) continue;
        card.border = border;
        set_card_border(card.frame, DASHBOARD_CARD, border);
    }
}

void DashboardPage::reset_view() {
    // The beacon goes first, so the mark_cards that follows finds no mark and resets every border.
    // show_waiting_texts then replaces the sub-lines.
    last_beacon_.reset();
    mark_cards();
    set_reception_colour(EMPTY_COLOUR);
    card_bat_val->setText("-- V");
    card_mode_val->setText("--");
    card_uptime_val->setText("-- h");
    card_status_val->setText("-- dBm");
    show_waiting_texts();
    telemetry_plot->clear_data();
}

void DashboardPage::show_waiting_texts() {
    reception_bar->setText(t("reception_empty"));
    card_bat_sub->setText(t("card_bat_sub"));
    card_mode_sub->setText(t("card_mode_sub"));
    card_uptime_sub->setText(t("card_uptime_sub"));
    card_status_sub->setText(t("card_status_sub"));
    lbl_framing_status->setText(t("framing_status_default"));
}

}  // namespace talvori
