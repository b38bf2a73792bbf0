#pragma once
// The command line's sync of the station's archive with the network archive: every reception
// the archive sink newly stores is queued for "network" after its batch's commit. Listening, the
// sync worker sends the queue as it grows; after a recording, the queue is drained at once and
// the outcome printed.
#include <filesystem>
#include <memory>
#include <string>

#include "archive_sink.hpp"
#include "network_sync.hpp"
#include "outbox_feed.hpp"

namespace talvori {

class NetworkSession {
  public:
    // Opens the archive's "network" outbox (the sink has made the archive) and queues what the
    // sink commits. Throws ArchiveError when the outbox cannot be opened.
    NetworkSession(const std::string& url, const std::filesystem::path& archive, ArchiveSink& sink);
    ~NetworkSession();

    // Starts the worker that sends the queue while the listening mode runs.
    void start_live();
    // Sends everything pending (earlier backlog included), then prints how many receptions went
    // or why the sync failed. Status 0 when the queue is empty, 1 otherwise.
    int drain(std::string_view lang);

  private:
    NetworkSyncOptions options_;
    std::unique_ptr<NetworkSync> sync_;
    OutboxFeed feed_;
};

}  // namespace talvori
