/*
 * Builds two settings cards on the given page layout. The SIDS card holds a switch, NORAD id,
 * callsign, latitude, longitude, URL and a status line. The network sync card holds a switch, URL
 * and a status line. Every field starts from the settings passed in. gather writes the fields back
 * into a Settings, keeping the old value wherever a number does not parse. The show_ methods store
 * the last state they were given, so relabel can write the status lines again in the new language.
 */
#include "forward_cards.hpp"

#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "settings_parts.hpp"
#include "style.hpp"
#include "switch_button.hpp"

namespace talvori {
namespace {

SwitchButton* make_switch(const char* name, bool on, QWidget* parent) {
    auto* button = new SwitchButton(parent);
    button->setObjectName(name);
    button->setFont(ui_font(12));
    button->setChecked(on);
    return button;
}

// Wrapped, since an error line of any length may be appended under the status.
QLabel* make_status(const char* name, QWidget* parent) {
    QLabel* label = make_settings_label(name, 11, parent);
    set_style(label, "color: @SLATE_400; background: transparent;");
    label->setWordWrap(true);
    return label;
}

}  // namespace

ForwardCards::ForwardCards(const Language& language, const Settings& settings, QVBoxLayout* page,
                           QWidget* parent)
    : language_(language) {
    // lbl_sids_card is set through this call's reference argument, so its object name can only be
    // given afterwards.
    QVBoxLayout* sids = make_settings_card("card_sids", lbl_sids_card, page, parent);
    lbl_sids_card->setObjectName("lbl_sids_card");
    sids_switch = make_switch("sids_switch", config_truth(settings.sids_enabled), parent);
    sids->addWidget(sids_switch);
    QHBoxLayout* station = make_settings_row(sids);
    entry_norad =
        add_settings_field(station, lbl_norad, "lbl_norad", "entry_norad",
                           QString::fromStdString(config_text(settings.norad_id)), 80, parent);
    entry_callsign = add_settings_field(
        station, lbl_callsign, "lbl_callsign", "entry_callsign",
        QString::fromStdString(config_text(settings.station_callsign)), 100, parent);
    station->addStretch(1);
    QHBoxLayout* place = make_settings_row(sids);
    entry_lat = add_settings_field(place, lbl_lat, "lbl_lat", "entry_lat",
                                   setting_number_text(settings.station_lat), 100, parent);
    entry_lon = add_settings_field(place, lbl_lon, "lbl_lon", "entry_lon",
                                   setting_number_text(settings.station_lon), 100, parent);
    place->addStretch(1);
    entry_sids_url =
        add_settings_field(make_settings_row(sids), lbl_sids_url, "lbl_sids_url", "entry_sids_url",
                           QString::fromStdString(config_text(settings.sids_url)), 0, parent);
    lbl_sids_status = make_status("lbl_sids_status", parent);
    sids->addWidget(lbl_sids_status);

    QVBoxLayout* net = make_settings_card("card_netsync", lbl_netsync_card, page, parent);
    lbl_netsync_card->setObjectName("lbl_netsync_card");
    netsync_switch =
        make_switch("netsync_switch", config_truth(settings.network_sync_enabled), parent);
    net->addWidget(netsync_switch);
    entry_netsync_url = add_settings_field(
        make_settings_row(net), lbl_netsync_url, "lbl_netsync_url", "entry_netsync_url",
        QString::fromStdString(config_text(settings.network_archive_url)), 0, parent);
    lbl_netsync_status = make_status("lbl_netsync_status", parent);
    net->addWidget(lbl_netsync_status);
}

void ForwardCards::relabel() {
    lbl_sids_card->setText(language_.t("settings_sids_card"));
    set_caption(sids_switch, language_.t("settings_sids_switch"));
    lbl_norad->setText(language_.t("settings_norad_lbl"));
    lbl_callsign->setText(language_.t("settings_callsign_lbl"));
    lbl_lat->setText(language_.t("settings_lat_lbl"));
    lbl_lon->setText(language_.t("settings_lon_lbl"));
    lbl_sids_url->setText(language_.t("settings_url_lbl"));
    lbl_netsync_card->setText(language_.t("settings_netsync_card"));
    lbl_netsync_url->setText(language_.t("settings_url_lbl"));
    set_caption(netsync_switch, language_.t("settings_netsync_switch"));
    // The status lines are rebuilt from the stored states, so their words follow the language;
    // nothing is asked for anew.
    show_sids_status(sids_status_);
    show_network_state(network_state_);
}

void ForwardCards::gather(Settings& settings) const {
    settings.sids_enabled = sids_switch->isChecked();
    // A NORAD id that is not a decimal integer leaves the previous setting in place. The callsign
    // and both URLs are taken trimmed, even when empty.
    if (const auto norad = parse_decimal_integer(entry_norad->text().trimmed().toStdString()))
        settings.norad_id = *norad;
    settings.station_callsign = entry_callsign->text().trimmed().toStdString();
    bool ok = false;
    if (const double lat = entry_lat->text().trimmed().toDouble(&ok); ok)
        settings.station_lat = lat;
    if (const double lon = entry_lon->text().trimmed().toDouble(&ok); ok)
        settings.station_lon = lon;
    settings.sids_url = entry_sids_url->text().trimmed().toStdString();
    settings.network_archive_url = entry_netsync_url->text().trimmed().toStdString();
    settings.network_sync_enabled = netsync_switch->isChecked();
}

void ForwardCards::show_sids_status(const std::optional<SidsStatus>& status) {
    // Stored first, even when off, so relabel shows the same state.
    sids_status_ = status;
    // No status, or one not running, shows the off text with counts and error left out.
    if (!status || !status->running) {
        lbl_sids_status->setText(language_.t("settings_forward_off"));
        return;
    }
    // The translated template's placeholders are replaced by name, so each language can order them
    // freely.
    QString text = language_.t("settings_sids_counts")
                       .replace("{sent}", QString::number(status->counts.sent))
                       .replace("{pending}", QString::number(status->counts.pending))
                       .replace("{failed}", QString::number(status->counts.failed));
    // The last error gets a second line only when there is one.
    if (!status->last_error.empty())
        text += '\n' + language_.t("settings_last_error")
                           .replace("{error}", QString::fromStdString(status->last_error));
    lbl_sids_status->setText(text);
}

void ForwardCards::show_network_state(const std::optional<PgStatus>& state) {
    network_state_ = state;
    if (!state || !state->running) {
        lbl_netsync_status->setText(language_.t("settings_forward_off"));
        return;
    }
    // The last sync comes in milliseconds since the epoch and is shown in UTC to the second. With
    // no sync yet, the translated "never" word is shown.
    const QString last = state->last_sync_ms
                             ? QDateTime::fromMSecsSinceEpoch(*state->last_sync_ms, Qt::UTC)
                                   .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss 'UTC'"))
                             : language_.t("settings_never");
    QString text = language_.t("settings_netsync_state")
                       .replace("{last}", last)
                       .replace("{pending}", QString::number(state->pending));
    if (!state->last_error.empty())
        text += '\n' + language_.t("settings_last_error")
                           .replace("{error}", QString::fromStdString(state->last_error));
    lbl_netsync_status->setText(text);
}

}  // namespace talvori
