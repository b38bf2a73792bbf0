/*
 * Drives the header's connect button and status badge from the settings page's connection type and
 * the station's events. A press calls _toggle_connection. That either starts a worker through
 * _connect (a network link) or listen_to_sound_card, or stops it through _disconnect. Starting
 * sets the badge to connecting; on_connected and on_disconnected move it on from there.
 * is_connected_ refers to the window's own flag. feed_on combines that flag with the station's
 * started state, so each press reverses whatever the worker is doing. Both ways of starting save
 * the settings quietly before the station is told to start.
 */
#include "connection_control.hpp"

#include <QPushButton>

#include "header_bar.hpp"
#include "log_page.hpp"
#include "palette.hpp"
#include "settings_page.hpp"
#include "sound_card.hpp"

namespace talvori {
ConnectionControl::ConnectionControl(Station& station, bool& is_connected, const Language& language,
                                     HeaderBar& header, SettingsPage& settings, LogPage& log,
                                     Dialogs& dialogs, QWidget* dialog_parent)
    : QObject(dialog_parent),
      station_(station),
      is_connected_(is_connected),
      language_(language),
      header_(header),
      settings_(settings),
      log_(log),
      dialogs_(dialogs),
      dialog_parent_(dialog_parent) {
    // Using this as the context means the connection ends when the control is destroyed.
    connect(header_.btn_quick_connect, &QPushButton::clicked, this,
            &ConnectionControl::_toggle_connection);
}

bool ConnectionControl::feed_on() const {
    // The station's own state covers the time after a start and before any "connected" event,
    // while is_connected_ is still false.
    return is_connected_ || station_.feed_started();
}

std::string_view ConnectionControl::connect_key() const {
    // The AGWPE case falls out of the switch to the shared "connect" key, and so does any value
    // outside the three cases.
    switch (settings_.connection_type()) {
        case ConnectionType::kiss:
            return "connect_kiss";
        case ConnectionType::sound_card:
            return "connect_audio";
        case ConnectionType::agwpe:
            break;
    }
    return "connect";
}

void ConnectionControl::follow_connection_type() {
    // A button that offers to disconnect keeps that caption; only a connect caption is renamed.
    if (!feed_on()) show_button(false);
}

void ConnectionControl::_toggle_connection() {
    if (feed_on()) {
        _disconnect();
    } else {
        _connect();
    }
}

void ConnectionControl::_connect() {
    // A sound card has no port, so it skips the port check and applies its own rate check instead.
    if (settings_.connection_type() == ConnectionType::sound_card) {
        listen_to_sound_card();
        return;
    }
    const ConnectionSettings link = settings_.connection_settings();
    // An empty port stops here, before anything is saved and before the badge or button changes.
    if (!link.port) {
        dialogs_.show_message(dialog_parent_, MessageKind::error, QStringLiteral("Error"),
                              language_.t("invalid_port_popup"));
        return;
    }
    settings_._save_config_quiet();
    show_button(true);
    show_badge(Badge::connecting);
    station_.connect({link.protocol, link.host, saturated_port(*link.port), link.auto_reconnect,
                      language_.current_lang, link.agwpe_password});
}

void ConnectionControl::listen_to_sound_card() {
    const SoundCardRow& card = *settings_.sound_card;
    const std::optional<long long> rate = card.rate();
    // The rate has to parse and also be accepted by sound_card_rate_ok; failing either shows the
    // error and starts nothing.
    if (!rate || !sound_card_rate_ok(double(*rate))) {
        dialogs_.show_message(dialog_parent_, MessageKind::error, QStringLiteral("Error"),
                              language_.t("invalid_rate_popup"));
        return;
    }
    settings_._save_config_quiet();
    show_button(true);
    show_badge(Badge::connecting);
    station_.listen_audio(sound_card_feed(card.device(), double(*rate),
                                          settings_.connection_settings().auto_reconnect,
                                          language_.current_lang));
}

void ConnectionControl::_disconnect() {
    // Only this path clears the shared flag; a "disconnected" event from the worker leaves it as
    // it is.
    station_.disconnect();
    is_connected_ = false;
    show_badge(Badge::disconnected);
    show_button(false);
    log_._append_log(log_.clock_prefix() + language_.t("conn_disconnected_line") + '\n');
}

void ConnectionControl::on_connected(const ConnectedEvent& connected) {
    // Setting the shared flag keeps feed_on true, so the next press disconnects.
    is_connected_ = true;
    // A link names its protocol and address; a sound card its source label, "AUDIO:<device>".
    const QString host = QString::fromStdString(connected.host);
    const QString proto = QString::fromStdString(connected.proto);
    // With proto "KISS", host "radio" and port 8001, the badge ends in "[KISS radio:8001]" and the
    // log line in "KISS (radio:8001)!"; for audio, both show only the host, which carries the
    // source label.
    const bool audio = connected.proto == AUDIO_PROTO;
    const QString address = QStringLiteral("%1:%2").arg(host, QString::number(connected.port));
    show_badge(Badge::connected, language_.t("conn_badge_connected") + " [" +
                                     (audio ? host : proto + ' ' + address) + ']');
    show_button(true);
    log_._append_log(log_.clock_prefix() + language_.t("conn_connected_line") +
                     (audio ? host : proto + " (" + address + ")") + "!\n");
}

void ConnectionControl::on_disconnected() {
    // Only the badge changes: the button still offers to disconnect, so a press stops the worker
    // while it retries.
    show_badge(Badge::reconnecting);
}

// connected_text is used only for the connected look; the other looks take their text from the
// catalogue.
void ConnectionControl::show_badge(Badge look, const QString& connected_text) {
    switch (look) {
        case Badge::disconnected:
            header_.show_badge(language_.t("status_disconnected"), colour::RED_400,
                               colour::RED_950);
            break;
        case Badge::connecting:
            header_.show_badge(language_.t("status_connecting"), colour::AMBER_400,
                               colour::AMBER_950);
            break;
        case Badge::reconnecting:
            header_.show_badge(language_.t("status_reconnecting"), colour::AMBER_400,
                               colour::AMBER_950);
            break;
        case Badge::connected:
            header_.show_badge(connected_text, colour::EMERALD_400, colour::EMERALD_900);
            break;
    }
}

// Disconnecting uses the red pair; connecting uses the sky pair and the caption for the current
// connection type.
void ConnectionControl::show_button(bool offers_disconnect) {
    if (offers_disconnect) {
        header_.show_connect_button(language_.t("disconnect"), colour::RED_600, colour::RED_700);
    } else {
        header_.show_connect_button(language_.t(connect_key()), colour::SKY_600, colour::SKY_700);
    }
}

}  // namespace talvori
