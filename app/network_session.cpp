/*
 * Wires an archive sink's commits into the "network" outbox, then either runs a live sync worker
 * or drains the outbox once. Until start_live makes the worker, the feed's wake reaches nothing,
 * and queued receptions wait in the outbox.
 */
#include "network_session.hpp"

#include <fmt/format.h>

#include <iostream>

#include "catalogue.hpp"

namespace talvori {

NetworkSession::NetworkSession(const std::string& url, const std::filesystem::path& archive,
                               ArchiveSink& sink)
    : options_{.url = url, .archive_path = archive},
      feed_(
          archive, NETWORK_DESTINATION, [](const StoredReception&) { return true; },
          [this] {
              // sync_ is null before start_live and in a session that only drains, so commits then
              // just queue.
              if (sync_) sync_->wake();
          }) {
    // The handler captures this, so every commit of the sink must happen while the session lives.
    sink.add_committed_handler([this](std::span<const StoredReception> s) { feed_.queue(s); });
}

NetworkSession::~NetworkSession() = default;

void NetworkSession::start_live() {
    sync_ = std::make_unique<NetworkSync>(options_);
    sync_->start();
}

int NetworkSession::drain(std::string_view lang) {
    std::string line;
    int status = 0;
    try {
        // Draining uses the same options and does not need sync_; any exception becomes the
        // failure line and status 1.
        const std::int64_t sent = drain_network_outbox(options_);
        line = fmt::format(fmt::runtime(t(lang, "network_synced")), fmt::arg("sent", sent));
    } catch (const std::exception& e) {
        line =
            fmt::format(fmt::runtime(t(lang, "network_sync_failed")), fmt::arg("error", e.what()));
        status = 1;
    }
    std::cout << line << '\n' << std::flush;
    return status;
}

}  // namespace talvori
