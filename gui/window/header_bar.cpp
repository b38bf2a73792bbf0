/*
 * Builds the window's top bar and keeps its labels and badges current from calls made by the
 * window and its controllers. The constructor lays out two rows in one column. The first holds the
 * title and a right-hand cluster of indicators and buttons; the second holds the sub-title and the
 * sky line. The archive and forwarding indicators are both drawn by show_indicators from stored
 * flags and counts, and show_sky stores the last sky and time, so relabel can redraw all of them
 * in a new language without fresh input.
 */
#include "header_bar.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStringList>
#include <QVBoxLayout>

#include "palette.hpp"
#include "qt_text.hpp"
#include "sky_texts.hpp"
#include "style.hpp"
#include "tight_layout.hpp"

namespace talvori {
namespace {

// Builds a plain text label in the UI font. colour goes straight into the style sheet, and the
// background is transparent so the bar's own background shows through.
QLabel* make_label(const QString& text, int px, bool bold, const char* colour, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setFont(ui_font(px, bold));
    label->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(colour));
    return label;
}

// Indicators start hidden and empty; show_indicators sets their text and decides when they appear.
QLabel* make_indicator(const char* name, const char* colour, const char* background,
                       QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setFont(ui_font(9, true));
    set_style(label,
              QStringLiteral("color: %1; background: %2; border-radius: 6px; padding: 2px 6px;")
                  .arg(colour, background));
    label->hide();
    return label;
}

// Each button gets a fixed width by 26 and its normal and hover colours through button_style;
// show_connect_button later recolours the connect button through the same helper.
QPushButton* make_button(const char* name, int width, const char* colour, const char* hover,
                         QWidget* parent) {
    auto* button = new QPushButton(parent);
    button->setObjectName(name);
    size_button(button, width, 26);
    button->setFont(ui_font(10, true));
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(button_style(colour, hover));
    return button;
}

}  // namespace

HeaderBar::HeaderBar(const Language& language, QWidget* parent)
    : QFrame(parent), language_(language) {
    setObjectName("header_bar");
    set_style(this, "background: @HEADER; border: none; border-radius: 0;");

    auto* column = tight_layout<QVBoxLayout>(this);
    auto* row = new QHBoxLayout;
    row->setSpacing(0);
    column->addLayout(row);

    // Stretch factor 1 gives the title all spare width on the row, which pushes the right-hand
    // cluster to the bar's right edge.
    auto* title = make_label(QStringLiteral("🛰️ Talvori-1"), 17, true, colour::SKY_400, this);
    title->setContentsMargins(12, 5, 12, 0);
    row->addWidget(title, 1);

    auto* right = new QHBoxLayout;
    right->setContentsMargins(10, 5, 10, 0);
    right->setSpacing(8);
    // Starts empty; relabel fills it through show_packet_count.
    pkt_counter_lbl = make_label({}, 11, true, colour::SLATE_200, this);
    pkt_counter_lbl->setObjectName("pkt_counter_lbl");
    status_badge = new QLabel(this);
    status_badge->setObjectName("status_badge");
    status_badge->setFont(ui_font(10, true));
    // Must come after status_badge exists, since show_badge writes to it; the badge starts red
    // with no text until relabel or the connection sets it.
    show_badge({}, colour::RED_400, colour::RED_950);
    archive_badge = make_indicator("archive_badge", colour::AMBER_400, colour::AMBER_900, this);
    forward_badge = make_indicator("forward_badge", colour::AMBER_400, colour::AMBER_900, this);
    // A button rather than a label, so that a click can be passed on: clicked is re-emitted as
    // alarms_requested.
    alarm_badge = new QPushButton(this);
    alarm_badge->setObjectName("alarm_badge");
    alarm_badge->setFont(ui_font(10, true));
    alarm_badge->setCursor(Qt::PointingHandCursor);
    alarm_badge->hide();
    connect(alarm_badge, &QPushButton::clicked, this, &HeaderBar::alarms_requested);
    btn_quick_connect =
        make_button("btn_quick_connect", 120, colour::SKY_600, colour::SKY_700, this);
    btn_reset_all = make_button("btn_reset_all", 80, colour::RED_600, colour::RED_700, this);
    // The casts give the initializer list one element type. Widgets are added left to right in
    // this order, so the alarm indicator sits farthest from the buttons.
    for (QWidget* w :
         {static_cast<QWidget*>(alarm_badge), static_cast<QWidget*>(archive_badge),
          static_cast<QWidget*>(forward_badge), static_cast<QWidget*>(pkt_counter_lbl),
          static_cast<QWidget*>(status_badge), static_cast<QWidget*>(btn_quick_connect),
          static_cast<QWidget*>(btn_reset_all)})
        right->addWidget(w, 0, Qt::AlignVCenter);
    row->addLayout(right);

    // The sub-title and the sky line run under the whole bar, so that both are whole at the
    // window's smallest width; a longer sky line is cut, it never widens the window.
    auto* sub_row = new QHBoxLayout;
    sub_row->setContentsMargins(12, 0, 12, 6);
    sub_row->setSpacing(18);
    lbl_header_sub = make_label({}, 10, false, colour::SLATE_500, this);
    lbl_header_sub->setObjectName("lbl_header_sub");
    // Must follow the creation of lbl_header_sub. A default SkyStation supplies the downlink until
    // SkyControl::follow passes the settings' own.
    show_downlink(SkyStation{}.downlink_hz);
    lbl_header_sky = make_label({}, 10, true, colour::SLATE_300, this);
    lbl_header_sky->setObjectName("lbl_header_sky");
    lbl_header_sky->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    sub_row->addWidget(lbl_header_sub);
    // Stretch factor 1 gives the sky line whatever width the sub-title leaves.
    sub_row->addWidget(lbl_header_sky, 1);
    column->addLayout(sub_row);
}

// When the feed is off, the badge is reset to the disconnected text; when it is on, the badge text
// is left alone. The indicators and sky line are then redrawn from their stored state so their
// texts follow the new language.
void HeaderBar::relabel(bool feed_on, std::string_view connect_key, int frame_count) {
    show_packet_count(frame_count);
    if (feed_on) {
        set_caption(btn_quick_connect, language_.t("disconnect"));
    } else {
        set_caption(btn_quick_connect, language_.t(connect_key));
        status_badge->setText(language_.t("status_disconnected"));
    }
    set_caption(btn_reset_all, language_.t("clear"));
    show_indicators();
    show_sky(sky_, sky_time_);
}

void HeaderBar::show_downlink(double downlink_hz) {
    lbl_header_sub->setText(qs(downlink_subtitle(downlink_hz)));
}

void HeaderBar::show_sky(const SkyNow& sky, RxTime now) {
    sky_ = sky;
    sky_time_ = now;
    lbl_header_sky->setText(qs(sky_header_text(sky, now, language_.current_lang)));
    // The colour class goes by priority: emerald during a pass, sky blue when there is no trouble,
    // slate otherwise. For example, a pass that is under way with a trouble set still shows
    // emerald.
    const char* tint = sky.in_pass()                     ? colour::EMERALD_400
                       : sky.trouble == SkyTrouble::none ? colour::SKY_400
                                                         : colour::SLATE_500;
    // Once a second: the style sheet only when the colour changes.
    if (tint == sky_tint_) return;
    // sky_tint_ starts as nullptr, so the first call always sets the sheet. The comparison is by
    // pointer, which works because the tint is always one of the three colour constants above.
    sky_tint_ = tint;
    lbl_header_sky->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(tint));
}

void HeaderBar::show_archive_trouble(bool trouble) {
    archive_trouble_ = trouble;
    show_indicators();
}

void HeaderBar::show_forward_backlog(long long pending, long long failed) {
    pending_ = pending;
    failed_ = failed;
    show_indicators();
}

// The archive text is set on every call so a language change reaches it even while the badge is
// hidden.
void HeaderBar::show_indicators() {
    archive_badge->setText(language_.t("archive_badge"));
    archive_badge->setVisible(archive_trouble_);
    QStringList backlog;
    // A count of zero or less adds nothing. With pending 3 and failed 0 the badge shows one item;
    // with both at zero the list stays empty and the badge hides.
    if (pending_ > 0)
        backlog
            << language_.t("forward_badge_pending").replace("{pending}", QString::number(pending_));
    if (failed_ > 0)
        backlog
            << language_.t("forward_badge_failed").replace("{failed}", QString::number(failed_));
    // Both parts, when present, are joined with two spaces into one badge.
    forward_badge->setText(backlog.join(QStringLiteral("  ")));
    forward_badge->setVisible(!backlog.isEmpty());
}

void HeaderBar::show_alarms(std::size_t unacknowledged, bool red) {
    // With none unacknowledged, the button hides and keeps its last caption and colours.
    alarm_badge->setVisible(unacknowledged > 0);
    if (unacknowledged == 0) return;
    // For example, 4 unacknowledged alarms give the caption "🚨 4".
    set_caption(alarm_badge, QStringLiteral("🚨 %1").arg(unacknowledged));
    alarm_badge->setToolTip(language_.t("alarm_badge_tip"));
    // %1 appears twice, so the border takes the same colour as the text.
    alarm_badge->setStyleSheet(
        QStringLiteral("QPushButton { color: %1; background: %2; border: 1px solid %1;"
                       " border-radius: 6px; padding: 2px 8px; }")
            .arg(red ? colour::RED_400 : colour::AMBER_400,
                 red ? colour::RED_950 : colour::AMBER_900));
}

// Each call replaces the whole style, so colours from an earlier call never linger.
void HeaderBar::show_badge(const QString& text, const char* colour, const char* background) {
    status_badge->setText(text);
    set_style(status_badge,
              QStringLiteral("color: %1; background: %2; border-radius: 6px; padding: 2px 8px;")
                  .arg(colour, background));
}

void HeaderBar::show_connect_button(const QString& caption, const char* colour, const char* hover) {
    set_caption(btn_quick_connect, caption);
    btn_quick_connect->setStyleSheet(button_style(colour, hover));
}

void HeaderBar::show_packet_count(int frame_count) {
    // The catalogue text is followed directly by the number; any separator has to be part of the
    // "packets" text itself.
    pkt_counter_lbl->setText(language_.t("packets") + QString::number(frame_count));
}

}  // namespace talvori
