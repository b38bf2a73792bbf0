#pragma once
// The header's connect button and connection badge: starts and stops the live feed's worker
// (AGWPE, KISS TCP or a sound card, as the settings page chooses) and shows what the link last
// reported. Events reach it through the window's event pump.
#include <QObject>
#include <string_view>

#include "dialogs.hpp"
#include "language.hpp"
#include "station.hpp"

namespace talvori {

class HeaderBar;
class LogPage;
class SettingsPage;

class ConnectionControl final : public QObject {
    Q_OBJECT
  public:
    // station: the window's station, whose live feed the control starts and stops;
    // is_connected: set by a "connected" event, cleared only by the user's disconnect.
    ConnectionControl(Station& station, bool& is_connected, const Language& language,
                      HeaderBar& header, SettingsPage& settings, LogPage& log, Dialogs& dialogs,
                      QWidget* dialog_parent);

    // The feed is on while connected, and while a worker has been started and not told to
    // stop since: also while it first tries to connect, between refused attempts and after it
    // ended on its own. A press on the button then always stops it.
    bool feed_on() const;
    // The catalogue key of the connect button's caption, which names the connection type the
    // settings page chooses: "Connect AGWPE", "Connect KISS" or "Connect Sound card".
    std::string_view connect_key() const;
    // Another connection type was chosen: a button that offers to connect names it.
    void follow_connection_type();

    void _toggle_connection();
    // Reads the connection type and its address from the settings page and starts a worker; an
    // entry that is not a port number starts nothing.
    void _connect();
    void _disconnect();

    // The current worker's "connected" and "disconnected" events, applied on the window
    // thread. The feed hands out no event of a stopped worker, so a "disconnected" means that
    // the worker lost the connection and tries again, or ended on its own with auto-reconnect
    // off.
    void on_connected(const ConnectedEvent& connected);
    void on_disconnected();

  private:
    enum class Badge { disconnected, connecting, reconnecting, connected };
    // Starts the feed on the settings page's sound card; a rate the demodulator does not take
    // starts nothing.
    void listen_to_sound_card();
    void show_badge(Badge look, const QString& connected_text = {});
    void show_button(bool offers_disconnect);

    Station& station_;
    bool& is_connected_;
    const Language& language_;
    HeaderBar& header_;
    SettingsPage& settings_;
    LogPage& log_;
    Dialogs& dialogs_;
    QWidget* dialog_parent_;
};

}  // namespace talvori
