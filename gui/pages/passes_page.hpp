#pragma once
// The passes page: the passes of the next seven days over the station (AOS, TCA and LOS in UTC,
// maximum elevation, the azimuths at AOS and LOS, duration) and a polar sky plot of the chosen
// pass, with its heard beacons as dots on the track and the satellite's place while it is up.
// Without elements, without a station or without a pass in seven days the page says so. Side
// by side in a wide window, the plot above the list in a narrow one.
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "page.hpp"
#include "sky_watch.hpp"

class QBoxLayout;
class QLabel;
class QTableWidget;

namespace talvori {

class SkyPlot;

class PassesPage final : public Page {
    Q_OBJECT
  public:
    // The reception times (UTC milliseconds) of the beacons heard from from_ms to to_ms.
    using HeardTimes =
        std::function<std::vector<std::int64_t>(std::int64_t from_ms, std::int64_t to_ms)>;

    PassesPage(const Language& language, const SkyWatch& watch, HeardTimes heard, QWidget* parent);

    void relabel() override;
    // The sky at now: the list again when the watch worked it out again or a pass has ended,
    // the satellite's place when the chosen pass is under way.
    void show_sky(const SkyNow& sky, RxTime now);
    // Shows the pass of the list's row on the plot.
    void choose(int row);
    // The passes the list shows, in its order.
    const std::vector<orbit::Pass>& shown() const { return shown_; }

    QLabel* lbl_passes_summary;
    QTableWidget* passes_table;
    SkyPlot* sky_plot;
    QLabel* lbl_passes_heard;

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    void fill();
    void show_summary();
    void show_chosen();
    void show_heard();
    void show_live();

    const SkyWatch& watch_;
    HeardTimes heard_;
    QBoxLayout* body_;
    std::vector<orbit::Pass> shown_;
    std::optional<std::size_t> chosen_;
    std::uint64_t generation_ = 0;
    RxTime now_{};
    int ticks_ = 0;
};

}  // namespace talvori
