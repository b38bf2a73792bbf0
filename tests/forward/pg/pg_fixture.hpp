#pragma once
// A network archive database of its own on the tests' server and a station's archive file
// whose "network" outbox holds the frames queued.
#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "archive_fixture.hpp"
#include "frame_decoder.hpp"
#include "pg_connection.hpp"

namespace talvori::test {

class PgFixture : public ArchiveFixture {
  public:
    PgFixture();  // a new database with the current schema
    // Stores frames in the archive as heard by station and queues each new one for the sync.
    void queue(const std::vector<DecodedFrame>& frames, const std::string& station = "PY2XYZ");
    // The first column of the first row of a query on the network archive, as text.
    std::string scalar(const std::string& sql);

    std::string url;
};

// Polls condition until it holds or the deadline passes; returns whether it held.
bool eventually(const std::function<bool()>& condition,
                std::chrono::milliseconds deadline = std::chrono::seconds(60));

}  // namespace talvori::test
