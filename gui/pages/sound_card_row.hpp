#pragma once
// The settings page's sound card row: the capture device (a menu of what the audio server lists,
// in which any name may be typed, with a button to ask again) and the sample rate. The server is
// asked on a thread of its own, so a server that does not answer never stalls the window.
#include <QObject>
#include <future>
#include <optional>
#include <vector>

#include "language.hpp"
#include "settings.hpp"
#include "sound_card.hpp"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;
class QVBoxLayout;
class QWidget;

namespace talvori {

class SoundCardRow final : public QObject {
    Q_OBJECT
  public:
    // Adds the row to body, showing settings' device and rate.
    SoundCardRow(const Language& language, const Settings& settings, QVBoxLayout* body,
                 QWidget* parent);
    ~SoundCardRow() override;

    void relabel();
    // Shows or hides the row; shown for the first time, it asks the server for its devices.
    void set_visible(bool visible);
    // Asks the server for its devices again; the menu keeps the device it shows.
    void refresh();
    // Whether the server's answer is still awaited.
    bool listing() const { return pending_.valid(); }

    // The device in the menu without surrounding blanks; empty: the server's default source.
    std::string device() const;
    // The rate entry read as an integer; nullopt when it is none.
    std::optional<long long> rate() const;
    // The device and the rate into settings; a rate that is no integer leaves the one settings
    // held.
    void gather(Settings& settings) const;

    QLabel* lbl_set_audio_device;
    QComboBox* opt_audio_device;  // editable: a device the server does not list may be typed
    QPushButton* btn_audio_refresh;
    QLabel* lbl_set_audio_rate;
    QLineEdit* entry_audio_rate;
    QLabel* lbl_audio_hint;  // shown when no audio server answered

  private:
    void take_devices();
    void show_devices(const std::optional<std::vector<SoundCardDevice>>& devices);

    const Language& language_;
    QWidget* row_;
    QTimer* poll_;
    std::future<std::optional<std::vector<SoundCardDevice>>> pending_;
    bool asked_ = false;
    bool no_server_ = false;
};

}  // namespace talvori
