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
#include <string>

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
    // Shows the forwarder's and the sync's state now.
    void refresh();

  private:
    const std::filesystem::path archive_path_;
    const Language& language_;
    Report report_;
    HeaderBar& header_;
    ForwardCards& cards_;
    SidsQueuePolicy sids_policy_;
    bool sids_on_ = false;
    bool network_on_ = false;
    SidsForwarder sids_;
    std::unique_ptr<NetworkSync> network_;
    OutboxFeed sids_feed_;
    OutboxFeed network_feed_;
    QTimer timer_;
};

}  // namespace talvori
