#pragma once
// The settings page: language, the live connection (AGWPE or KISS TCP, each with its server's
// address, or a sound card through the built-in modem), automatic reconnection, the automatic log
// file's path, the telemetry archive, the forwarding cards and the orbit card. It owns the settings
// and saves them; its entries are also the live values that the connection and the frame intake
// read, saved or not.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "dialogs.hpp"
#include "forward_cards.hpp"
#include "orbit_card.hpp"
#include "page.hpp"
#include "settings.hpp"
#include "sound_card_row.hpp"
#include "station.hpp"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace talvori {

class LogPage;
class SwitchButton;

// The connection menu's choices, in its order.
enum class ConnectionType { agwpe, kiss, sound_card };

// What a connection takes from the page: the chosen type, its entries and the switch as they
// stand, saved or not, and the AGWPE password of the settings.
struct ConnectionSettings {
    FeedProtocol protocol = FeedProtocol::agwpe;
    std::string host;               // the host entry without surrounding blanks, or the default
    std::optional<long long> port;  // the port entry read as an integer; nullopt when it is none
    bool auto_reconnect = true;
    std::string agwpe_password;
};

class SettingsPage final : public Page {
    Q_OBJECT
  public:
    // The page shows settings, as loaded from config_path, and saves them there. It is the one
    // part of the window that changes the window's language.
    SettingsPage(Language& language, Settings settings, std::filesystem::path config_path,
                 Dialogs& dialogs, const LogPage& log_page, QWidget* parent);

    // Card titles, labels and buttons in the current language; the menu shows that language.
    // Entries and the switch keep what they hold.
    void relabel() override;

    // A choice of the language menu: a new language is taken, saved with everything the page
    // shows, and language_changed follows.
    void _on_language_change(const QString& choice);
    // Gathers the page into the settings and saves them; shows nothing.
    bool _save_config_quiet();
    void _on_manual_save_config();
    void _browse_log_file();
    // Another archive file: saved at once, and the station stores into it from then on.
    void _browse_archive_file();
    // The automatic log file: the entry's path, or the path that the settings held at start
    // while it is blank.
    QString auto_log_path() const;
    ConnectionSettings connection_settings() const;
    // The connection type chosen in the menu, saved or not.
    ConnectionType connection_type() const;
    // The settings as last loaded or saved.
    const Settings& settings() const { return settings_; }

    QLabel* lbl_set_lang_card;
    QLabel* lbl_set_lang_sub;
    QComboBox* opt_language;
    QLabel* lbl_set_net_card;
    QLabel* lbl_set_net_desc;
    QLabel* lbl_set_conn_type;
    QComboBox*
        opt_connection_type;  // AGWPE, KISS TCP, Sound card: only the chosen type's row shows
    // The AGWPE server's address.
    QLabel* lbl_set_host;
    QLineEdit* entry_host;
    QLabel* lbl_set_port;
    QLineEdit* entry_port;
    // The KISS TCP server's address.
    QLabel* lbl_set_kiss_host;
    QLineEdit* entry_kiss_host;
    QLabel* lbl_set_kiss_port;
    QLineEdit* entry_kiss_port;
    // The sound card's device and sample rate.
    SoundCardRow* sound_card;
    QLabel* lbl_set_rec_card;
    SwitchButton* auto_reconnect_switch;
    QLabel* lbl_set_log_card;
    QLineEdit* entry_log_file;
    QPushButton* btn_browse_log;
    QLabel* lbl_set_archive_card;
    SwitchButton* archive_switch;
    QLineEdit* entry_archive_path;
    QPushButton* btn_browse_archive;
    QLabel* lbl_set_archive_desc;
    QPushButton* btn_save_settings;
    // The SatNOGS DB and network archive cards.
    std::unique_ptr<ForwardCards> forward;
    // The orbit card: station height, downlink, elements file, minimum elevation.
    std::unique_ptr<OrbitCard> orbit;

  signals:
    void language_changed(const QString& lang);
    // Another connection type was chosen in the menu.
    void connection_type_changed();
    // The settings were written to the file.
    void saved();

  private:
    // Shows the chosen type's address row, card title and description.
    void show_connection_type();

    QWidget* agwpe_row_;
    QWidget* kiss_row_;
    Language& window_language_;  // the language_ of the page, which its menu changes
    Settings settings_;
    const std::filesystem::path config_path_;
    const QString log_file_path_;  // the fallback automatic log file, fixed at start
    Dialogs& dialogs_;
    const LogPage& log_page_;
};

}  // namespace talvori
