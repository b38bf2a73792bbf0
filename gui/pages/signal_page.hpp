#pragma once
// The signal page: what the audio source's signal looks like while it is demodulated. A level
// meter with clipping, a waterfall of the audio band, the eye diagram of the last frame, the
// frame counters and each frame's Eb/N0 over the pass, all from a signal monitor's snapshots;
// without a monitor, or before its first audio, a "no audio source" notice.
#include <QTimer>
#include <cstdint>

#include "page.hpp"

class QLabel;
class QStackedLayout;

namespace talvori {

class SignalMonitor;
struct SignalSnapshot;
class LevelMeter;
class WaterfallView;
class EyeView;
class EbN0View;

class SignalPage final : public Page {
    Q_OBJECT
  public:
    SignalPage(const Language& language, QWidget* parent);

    // The monitor to show (not owned; it outlives the page or is replaced first), or none.
    void set_monitor(const SignalMonitor* monitor);
    // Reads the monitor's snapshot and shows it when it changed; a timer does this while the
    // page is visible.
    void refresh();
    void relabel() override;

    QLabel* lbl_signal_empty;
    QLabel* lbl_signal_counters;
    LevelMeter* signal_level;
    WaterfallView* signal_waterfall;
    EyeView* signal_eye;
    EbN0View* signal_ebn0;

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void show_snapshot(const SignalSnapshot& snapshot);
    void show_counters();

    const SignalMonitor* monitor_ = nullptr;
    QStackedLayout* stack_;
    QWidget* views_;
    QTimer timer_;
    std::uint64_t shown_version_ = 0;
    bool shown_any_ = false;
    std::uint64_t frames_ = 0;
    std::uint64_t fixed_frames_ = 0;
};

}  // namespace talvori
