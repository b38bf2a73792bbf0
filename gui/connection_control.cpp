#include "gui/connection_control.hpp"

#include <QPushButton>

#include "gui/header_bar.hpp"
#include "gui/log_page.hpp"
#include "gui/settings_page.hpp"

namespace talvori {
namespace {

constexpr const char* DEFAULT_HOST = "127.0.0.1";
constexpr int DEFAULT_PORT = 8100;

}  // namespace

ConnectionControl::ConnectionControl(FeedState& state, const Language& language, HeaderBar& header,
                                     SettingsPage& settings, LogPage& log, Dialogs& dialogs,
                                     QWidget* dialog_parent)
    : QObject(dialog_parent),
      state_(state),
      language_(language),
      header_(header),
      settings_(settings),
      log_(log),
      dialogs_(dialogs),
      dialog_parent_(dialog_parent) {
    connect(header_.btn_quick_connect, &QPushButton::clicked, this,
            &ConnectionControl::_toggle_connection);
}

bool ConnectionControl::feed_on() const {
    return state_.is_connected || worker_not_stopped();
}

bool ConnectionControl::is_current(WorkerId worker) const {
    return worker_not_stopped() && state_.worker_thread->id() == worker;
}

bool ConnectionControl::worker_not_stopped() const {
    return state_.worker_thread && !state_.stop_event->is_set();
}

void ConnectionControl::_toggle_connection() {
    if (feed_on()) {
        _disconnect();
    } else {
        _connect();
    }
}

void ConnectionControl::_connect() {
    const ConnectionSettings link = settings_.connection_settings();
    if (!link.port) {
        dialogs_.show_message(dialog_parent_, MessageKind::error, QStringLiteral("Error"),
                              language_.t("invalid_port_popup"));
        return;
    }
    settings_._save_config_quiet();
    // A fresh signal rather than clearing the last one: an earlier worker that has not yet
    // noticed its stop keeps it and ends.
    state_.stop_event = std::make_shared<StopSignal>();
    show_button(true);
    show_badge(Badge::connecting);
    state_.worker_thread =
        FeedWorker::start({link.host, saturated_port(*link.port), link.auto_reconnect,
                           language_.current_lang, link.agwpe_password},
                          state_.stop_event, state_.frame_queue);
}

void ConnectionControl::_disconnect() {
    state_.stop_event->set();
    state_.is_connected = false;
    show_badge(Badge::disconnected);
    show_button(false);
    log_._append_log(log_clock_prefix() +
                     language_.pick("[*] Disconnected by user.", "[*] Desconectado pelo usuário.") +
                     '\n');
}

void ConnectionControl::on_connected(const ConnectedInfo* info) {
    state_.is_connected = true;
    const QString address = QStringLiteral("%1:%2").arg(
        info ? QString::fromStdString(info->host) : QString::fromLatin1(DEFAULT_HOST),
        QString::number(info ? info->port : DEFAULT_PORT));
    show_badge(Badge::connected,
               language_.pick("● CONNECTED", "● CONECTADO") + " [AGWPE " + address + ']');
    show_button(true);
    log_._append_log(log_clock_prefix() +
                     language_.pick("[+] Connected successfully to AGWPE (",
                                    "[+] Conectado com sucesso ao AGWPE (") +
                     address + ")!\n");
}

void ConnectionControl::on_disconnected() {
    show_badge(Badge::reconnecting);
}

void ConnectionControl::show_badge(Badge look, const QString& connected_text) {
    switch (look) {
        case Badge::disconnected:
            header_.show_badge(language_.t("status_disconnected"), "#F87171", "#331010");
            break;
        case Badge::connecting:
            header_.show_badge(language_.t("status_connecting"), "#FBBF24", "#3B2506");
            break;
        case Badge::reconnecting:
            header_.show_badge(language_.t("status_reconnecting"), "#FBBF24", "#3B2506");
            break;
        case Badge::connected:
            header_.show_badge(connected_text, "#34D399", "#064E3B");
            break;
    }
}

void ConnectionControl::show_button(bool offers_disconnect) {
    if (offers_disconnect) {
        header_.show_connect_button(language_.t("disconnect"), "#DC2626", "#B91C1C");
    } else {
        header_.show_connect_button(language_.t("connect"), "#0284C7", "#0369A1");
    }
}

}  // namespace talvori
