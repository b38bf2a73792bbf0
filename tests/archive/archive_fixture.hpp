#pragma once
// Frames to archive and an archive file in a throw-away directory.
#include <cstdint>
#include <string>

#include "decoder/frame_decoder.hpp"
#include "temp_dir.hpp"

namespace talvori::test {

// A decoded beacon frame heard at ms (UTC milliseconds) through source; the beacon is told
// apart by its uptime.
DecodedFrame beacon_frame(std::int64_t ms, std::uint32_t uptime_sec,
                          std::uint16_t battery_mv = 7900, std::string source = "AGWPE",
                          TimeOrigin origin = TimeOrigin::live);
// A frame that is no beacon of ours.
DecodedFrame foreign_frame(std::int64_t ms, std::string source = "KISS");

struct ArchiveFixture {
    TempDir dir;
    std::filesystem::path file = dir.path() / "archive.sqlite";
};

}  // namespace talvori::test
