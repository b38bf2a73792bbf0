#pragma once
// The settings page's cards for sending what the station hears elsewhere: "SatNOGS DB" (the
// switch, the station's NORAD ID, callsign and position, the URL, and a line with the counts
// and the last error) and the network archive (URL, switch and the sync's state).
#include <optional>

#include "language.hpp"
#include "settings.hpp"
#include "station.hpp"

class QLabel;
class QLineEdit;
class QVBoxLayout;
class QWidget;

namespace talvori {

class SwitchButton;

class ForwardCards {
  public:
    // Adds both cards to the page's layout, showing settings.
    ForwardCards(const Language& language, const Settings& settings, QVBoxLayout* page,
                 QWidget* parent);

    void relabel();
    // The cards' entries and switches into settings. An entry that does not read as its number
    // leaves the value that settings held.
    void gather(Settings& settings) const;
    // The forwarder's and the sync's state lines; nullopt: not running.
    void show_sids_status(const std::optional<SidsStatus>& status);
    void show_network_state(const std::optional<PgStatus>& state);

    QLabel* lbl_sids_card;
    SwitchButton* sids_switch;
    QLabel* lbl_norad;
    QLineEdit* entry_norad;
    QLabel* lbl_callsign;
    QLineEdit* entry_callsign;
    QLabel* lbl_lat;
    QLineEdit* entry_lat;
    QLabel* lbl_lon;
    QLineEdit* entry_lon;
    QLabel* lbl_sids_url;
    QLineEdit* entry_sids_url;
    QLabel* lbl_sids_status;
    QLabel* lbl_netsync_card;
    QLabel* lbl_netsync_url;
    QLineEdit* entry_netsync_url;
    SwitchButton* netsync_switch;
    QLabel* lbl_netsync_status;

  private:
    const Language& language_;
    std::optional<SidsStatus> sids_status_;
    std::optional<PgStatus> network_state_;
};

}  // namespace talvori
