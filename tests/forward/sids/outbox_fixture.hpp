#pragma once
// An archive with beacons queued for the SatNOGS DB, a clock moved by hand, and a scripted
// server to send to.
#include <cstdint>
#include <string>
#include <vector>

#include "archive_fixture.hpp"
#include "archive_writer.hpp"
#include "backoff.hpp"
#include "outbox.hpp"
#include "scripted_http_server.hpp"
#include "sids_sender.hpp"

namespace talvori::test {

inline constexpr std::int64_t T0 = 1788703403560;  // 2026-09-06T14:03:23.560Z

struct OutboxFixture : ArchiveFixture {
    std::int64_t now = T0;
    MsClock clock = [this] { return now; };
    const SidsStation station{.norad_id = 99123, .callsign = "PY2XYZ"};

    // Stores and queues count beacons heard one second apart from first_ms on.
    std::vector<std::int64_t> queue_beacons(int count, std::int64_t first_ms) {
        std::vector<std::int64_t> ids;
        {
            ArchiveWriter writer(file, "PY2XYZ");
            for (int i = 0; i < count; ++i) {
                const std::int64_t ms = first_ms + 1000LL * i;
                ids.push_back(*writer.add(beacon_frame(ms, static_cast<std::uint32_t>(ms / 1000))));
            }
            writer.commit();
        }
        Outbox(file, std::string(SIDS_DESTINATION)).enqueue(ids, now);
        return ids;
    }

    OutboxCounts counts() { return Outbox(file, std::string(SIDS_DESTINATION)).counts(); }
};

// The "timestamp" field of every request the server saw, in order.
inline std::vector<std::string> timestamps_seen(const ScriptedHttpServer& server) {
    std::vector<std::string> out;
    for (const SeenRequest& r : server.requests()) {
        for (const auto& [name, value] : r.form()) {
            if (name == "timestamp") out.push_back(value);
        }
    }
    return out;
}

}  // namespace talvori::test
