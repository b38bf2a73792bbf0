#pragma once
// The window's sky: the settings' elements and station through a SkyWatch, shown in the header's
// sky line and on the passes page every second from the pass list it keeps (worked out again
// only when the settings are applied or a day has gone by), at the window's clock.
#include <QObject>
#include <QTimer>

#include "header_bar.hpp"
#include "passes_page.hpp"
#include "settings.hpp"
#include "sky_watch.hpp"
#include "wall_clock.hpp"

namespace talvori {

inline constexpr int SKY_PERIOD_MS = 1000;

class SkyControl final : public QObject {
    Q_OBJECT
  public:
    SkyControl(HeaderBar& header, WallClock clock, QObject* parent);
    const SkyWatch& watch() const { return watch_; }
    // The page that shows the passes too, once it exists.
    void show_on(PassesPage& page) { page_ = &page; }

    // The elements, station and downlink of settings, from now on; shows them at once.
    void follow(const Settings& settings);
    // Shows the sky at the window's clock now.
    void refresh();
    void stop() { timer_.stop(); }

  private:
    SkyWatch watch_;
    HeaderBar& header_;
    PassesPage* page_ = nullptr;
    WallClock clock_;
    QTimer timer_;
};

}  // namespace talvori
