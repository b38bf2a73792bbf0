#pragma once
// Stores frames in the archive: each frame is a reception with its raw bytes; a beacon's decoded
// values are stored once per transmission, however often it was heard (its samples are read
// back from the raw bytes of its first reception). Frames are added to an open batch (one
// transaction) that commit() ends, so a crash loses at most that batch.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "frame_decoder.hpp"
#include "sqlite.hpp"

namespace talvori {

class ArchiveWriter {
  public:
    // Opens (creating or migrating) the archive; station names every reception it stores.
    ArchiveWriter(const std::filesystem::path& path, std::string station);
    ~ArchiveWriter();  // rolls back an uncommitted batch
    ArchiveWriter(const ArchiveWriter&) = delete;
    ArchiveWriter& operator=(const ArchiveWriter&) = delete;

    // Adds the frame to the batch, beginning one when none is open. Returns the new reception's
    // id, or nullopt when that reception (station, time, raw bytes) was already stored.
    // The archive's other connections (an Outbox) wait until the batch is committed.
    std::optional<std::int64_t> add(const DecodedFrame& frame);
    // Commits the open batch; does nothing without one.
    void commit();
    bool in_batch() const;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// The key of a reception's raw bytes in the archive (64-bit FNV-1a).
std::int64_t raw_key(ByteView raw);

}  // namespace talvori
