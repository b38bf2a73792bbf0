/*
 * Handles the header's connect button. It switches the AGWPE live feed on or off using the host
 * and port from the settings page, and keeps the header badge, the button and the log in step with
 * the feed. A click goes to _toggle_connection. on_connected and on_disconnected are called when
 * the feed reports, and they change only the display and is_connected. The object holds references
 * to the window's state and pages, so those must outlive it; its QObject parent is the dialog
 * parent.
 */
#include "gui/connection_control.hpp"

#include <QLineEdit>
#include <QPushButton>

#include "gui/header_bar.hpp"
#include "gui/log_page.hpp"
#include "gui/settings_page.hpp"
#include "gui/switch_button.hpp"

namespace talvori {
namespace {

constexpr const char* DEFAULT_HOST = "127.0.0.1";

}  // namespace

ConnectionControl::ConnectionControl(WindowState& state, LiveFeed& feed, HeaderBar& header,
                                     SettingsPage& settings, LogPage& log, Dialogs& dialogs,
                                     QWidget* dialog_parent)
    : QObject(dialog_parent),
      state_(state),
      feed_(feed),
      header_(header),
      settings_(settings),
      log_(log),
      dialogs_(dialogs),
      dialog_parent_(dialog_parent) {
    connect(header_.btn_quick_connect, &QPushButton::clicked, this,
            &ConnectionControl::_toggle_connection);
}

// A started feed counts as on before it connects, so a click while connecting stops it instead of
// starting a second one.
bool ConnectionControl::feed_on() const {
    return state_.is_connected || feed_.started();
}

void ConnectionControl::_toggle_connection() {
    if (feed_on()) {
        _disconnect();
    } else {
        _connect();
    }
}

void ConnectionControl::_connect() {
    const QString host_text = settings_.entry_host->text().trimmed();
    // An empty host field falls back to the loopback default. The port has no default and must
    // parse as a decimal integer.
    const std::string host = host_text.isEmpty() ? DEFAULT_HOST : host_text.toStdString();
    const auto port = parse_decimal_integer(settings_.entry_port->text().trimmed().toStdString());
    if (!port) {
        // A bad port only shows the error: the feed, badge and button stay as they were.
        dialogs_.show_message(dialog_parent_, MessageKind::error, QStringLiteral("Error"),
                              state_.t("invalid_port_popup"));
        return;
    }
    // The current fields are saved before starting. The badge shows connecting until on_connected
    // replaces it.
    settings_._save_config_quiet();
    const bool auto_reconnect = settings_.auto_reconnect_switch->isChecked();
    show_button(true);
    show_badge(Badge::connecting);
    feed_.start({FeedProtocol::agwpe, host, saturated_port(*port), auto_reconnect,
                 state_.current_lang, config_text(state_.config["agwpe_password"])});
}

void ConnectionControl::_disconnect() {
    // The feed is stopped first. is_connected is cleared only here, by the user, and never by
    // on_disconnected.
    feed_.stop();
    state_.is_connected = false;
    show_badge(Badge::disconnected);
    show_button(false);
    log_._append_log(log_clock_prefix() +
                     state_.pick("[*] Disconnected by user.", "[*] Desconectado pelo usuário.") +
                     '\n');
}

void ConnectionControl::on_connected(const ConnectedEvent& connected) {
    state_.is_connected = true;
    const QString address = QStringLiteral("%1:%2").arg(QString::fromStdString(connected.host),
                                                        QString::number(connected.port));
    show_badge(Badge::connected,
               state_.pick("● CONNECTED", "● CONECTADO") + " [AGWPE " + address + ']');
    show_button(true);
    log_._append_log(log_clock_prefix() +
                     state_.pick("[+] Connected successfully to AGWPE (",
                                 "[+] Conectado com sucesso ao AGWPE (") +
                     address + ")!\n");
}

void ConnectionControl::on_disconnected() {
    // A dropped link changes only the badge. is_connected, the button and the log stay as they
    // were, so the button still offers disconnect.
    show_badge(Badge::reconnecting);
}

void ConnectionControl::show_badge(Badge look, const QString& connected_text) {
    // connected_text is used only for the connected look; the other looks take translated texts.
    switch (look) {
        case Badge::disconnected:
            header_.show_badge(state_.t("status_disconnected"), "#F87171", "#331010");
            break;
        case Badge::connecting:
            header_.show_badge(state_.t("status_connecting"), "#FBBF24", "#3B2506");
            break;
        case Badge::reconnecting:
            header_.show_badge(state_.t("status_reconnecting"), "#FBBF24", "#3B2506");
            break;
        case Badge::connected:
            header_.show_badge(connected_text, "#34D399", "#064E3B");
            break;
    }
}

void ConnectionControl::show_button(bool offers_disconnect) {
    // The button offers disconnect from the moment a feed is started, and connect after a user's
    // disconnect.
    if (offers_disconnect) {
        header_.show_connect_button(state_.t("disconnect"), "#DC2626", "#B91C1C");
    } else {
        header_.show_connect_button(state_.t("connect"), "#0284C7", "#0369A1");
    }
}

}  // namespace talvori
