#pragma once
// The window's view of the station's forwarding: the SatNOGS DB forwarder's and the
// PostgreSQL sync's state on the settings page's cards and in the header's indicator, every
// second; and a pass queued for the SatNOGS DB, told back on the window thread.
#include <QObject>
#include <QString>
#include <QTimer>
#include <cstdint>
#include <functional>

#include "forward_cards.hpp"
#include "header_bar.hpp"
#include "station.hpp"

namespace talvori {

inline constexpr int FORWARD_STATE_PERIOD_MS = 1000;

class ForwardControl final : public QObject {
    Q_OBJECT
  public:
    ForwardControl(Station& station, HeaderBar& header, ForwardCards& cards, QObject* parent);

    void stop();
    using Told = std::function<void(const QString& line)>;
    // Queues the receptions received from from_ms to to_ms for the SatNOGS DB (the station
    // reads the archive on a thread of its own); told then gets the status line on the window
    // thread: how many were queued, or why none can be.
    void forward_range(std::int64_t from_ms, std::int64_t to_ms, Told told);
    // Shows the forwarder's and the sync's state now.
    void refresh();

  private:
    Station& station_;
    HeaderBar& header_;
    ForwardCards& cards_;
    QTimer timer_;
};

}  // namespace talvori
