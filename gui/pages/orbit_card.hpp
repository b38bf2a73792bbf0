#pragma once
// The settings page's orbit card: the station's height, the downlink frequency, the elements
// file (TLE or OMM, with a button to choose it) and the lowest elevation that counts as a pass.
// The station's latitude and longitude are the SatNOGS DB card's.
//
// Elements pasted into its box, or downloaded from tle_url with "Update elements" (off the window
// thread), become the cache file in the data directory and replace the elements file, so the
// window uses them at once; a result line tells their epoch and origin, or why they were refused
// (naming the field) and that the elements in use stay as they were.
#include <QString>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "app_dirs.hpp"
#include "dialogs.hpp"
#include "elements_fetch.hpp"
#include "language.hpp"
#include "settings.hpp"

class QLabel;
class QObject;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;
class QWidget;

namespace talvori {

class OrbitCard {
  public:
    // Saves the page's settings (with the elements file entry emptied) so that the window uses
    // the new cache: the sky, the passes and the station's archive follow.
    using ElementsChanged = std::function<void()>;

    // Adds the card to the page's layout, showing settings, which stay the page's saved settings
    // (the NORAD ID, tle_url, tle_timeout, tle_max_age_days). data_dir: where the cache lies.
    OrbitCard(const Language& language, const Settings& settings, Dialogs& dialogs,
              ElementsChanged elements_changed, QVBoxLayout* page, QWidget* parent,
              std::filesystem::path data_dir = get_data_dir());
    ~OrbitCard();

    void relabel();
    // The entries into settings. An entry that does not read as its number leaves the value that
    // settings held.
    void gather(Settings& settings) const;
    // Asks for an elements file and puts its path into the entry; false when none was chosen.
    bool choose_elements();
    // "Use these elements": the pasted text into the cache, or the error line.
    void use_pasted();
    // "Update elements": starts the download; the button is busy until it ends.
    void update_elements();
    bool updating() const { return fetch_ != nullptr; }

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
    QPlainTextEdit* text_elements;
    QPushButton* btn_use_elements;
    QPushButton* btn_update_elements;
    QLabel* lbl_elements_status;

  private:
    ElementsPlace place() const;
    void finish_update(ElementsDownload got);
    // The line of elements now in the cache, from url (empty: pasted); the page's settings saved.
    void take(const LoadedElements& loaded, const QString& url);
    // Shows the result line that line makes, in the window's language now and after each relabel.
    void show_status(std::function<QString()> line, bool failed);

    const Language& language_;
    const Settings& settings_;
    Dialogs& dialogs_;
    ElementsChanged elements_changed_;
    QWidget* parent_;
    std::filesystem::path data_dir_;
    std::string fetch_url_;
    std::function<QString()> status_;  // the result line; none before the first
    // Takes a download's outcome on the window thread; what a download handed over after the
    // card went dies with it.
    std::unique_ptr<QObject> receiver_;
    std::unique_ptr<ElementsFetch> fetch_;  // last: a download under way ends first
};

}  // namespace talvori
