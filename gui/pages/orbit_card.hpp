#pragma once
// The settings page's orbit card: the station's height, the downlink frequency, the elements
// file (TLE or OMM, with a button to choose it) and the lowest elevation that counts as a pass.
// The station's latitude and longitude are the SatNOGS DB card's.
#include "dialogs.hpp"
#include "language.hpp"
#include "settings.hpp"

class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;
class QWidget;

namespace talvori {

class OrbitCard {
  public:
    // Adds the card to the page's layout, showing settings.
    OrbitCard(const Language& language, const Settings& settings, Dialogs& dialogs,
              QVBoxLayout* page, QWidget* parent);

    void relabel();
    // The entries into settings. An entry that does not read as its number leaves the value that
    // settings held.
    void gather(Settings& settings) const;
    // Asks for an elements file and puts its path into the entry; false when none was chosen.
    bool choose_elements();

    QLabel* lbl_orbit_card;
    QLabel* lbl_altitude;
    QLineEdit* entry_altitude;
    QLabel* lbl_downlink;
    QLineEdit* entry_downlink;
    QLabel* lbl_min_elevation;
    QLineEdit* entry_min_elevation;
    QLabel* lbl_tle_path;
    QLineEdit* entry_tle_path;
    QPushButton* btn_choose_tle;
    QLabel* lbl_orbit_desc;

  private:
    const Language& language_;
    Dialogs& dialogs_;
    QWidget* parent_;
};

}  // namespace talvori
