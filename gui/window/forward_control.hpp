#pragma once
// Sending the station's receptions elsewhere, from the window: the SatNOGS DB forwarder and the
// network archive's sync run on the window's archive as the settings say, each fed the
// receptions that the archive newly commits (through an OutboxFeed), and their state shows on
// the settings page's cards and in the header's indicator every second.
#include <QObject>
#include <QTimer>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "archive_sink.hpp"
#include "forward_cards.hpp"
#include "header_bar.hpp"
#include "language.hpp"
#include "network_sync.hpp"
#include "outbox_feed.hpp"
#include "settings.hpp"
#include "sids_forwarder.hpp"
#include "sids_policy.hpp"

namespace talvori {

inline constexpr int FORWARD_STATE_PERIOD_MS = 1000;

class ForwardControl final : public QObject {
    Q_OBJECT
  public:
    using Report = std::function<void(const std::string& line)>;

    // archive is the window's open archive at archive_path; it must outlive this.
    ForwardControl(ArchiveSink& archive, std::filesystem::path archive_path,
                   const Language& language, Report report, HeaderBar& header, ForwardCards& cards);
    ~ForwardControl() override;

    // Starts, restarts or stops the forwarder and the sync as settings say; a refusal or an
    // archive that fails is one status line.
    void apply(const Settings& settings);
    void stop();
    using Told = std::function<void(const QString& line)>;
    // Queues the receptions received from from_ms to to_ms (a pass the operator chose) for the
    // SatNOGS DB: live and time-stamped recorded ones, never manual injections, beacons only
    // unless sids_all_frames. The archive is read on a thread of its own (a range is found by
    // reading every reception); told then gets the status line on the window thread: how many
    // were queued, or why none can be. A second call while one is under way waits for it.
    void forward_range(std::int64_t from_ms, std::int64_t to_ms, Told told);
    // Shows the forwarder's and the sync's state now.
    void refresh();

  private:
    std::string refusal_line(SidsRefusal refusal) const;

    const std::filesystem::path archive_path_;
    const Language& language_;
    Report report_;
    HeaderBar& header_;
    ForwardCards& cards_;
    SidsQueuePolicy sids_policy_;
    bool sids_on_ = false;
    std::optional<SidsRefusal> sids_refusal_;  // why the forwarder did not start, if it did not
    bool network_on_ = false;
    SidsForwarder sids_;
    std::unique_ptr<NetworkSync> network_;
    OutboxFeed sids_feed_;
    OutboxFeed network_feed_;
    QTimer timer_;
    std::jthread range_queue_;  // last: a range being queued ends before the members above go
};

}  // namespace talvori
