#pragma once
// The element sets a station used, kept in its archive: one row an object and epoch, with the
// text the set was read from, so that a past reception can be judged against the elements in
// force then. The archive stores the text as it came; reading it is the orbit layer's business.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "sqlite.hpp"

namespace talvori {

struct ElementSetRow {
    std::int64_t object = 0;    // NORAD catalogue number
    std::int64_t epoch_ns = 0;  // UTC nanoseconds since 1970
    std::string origin;         // where the text came from: a file, a URL
    std::string text;

    bool operator==(const ElementSetRow&) const = default;
};

// Keeps the set in the archive at path (created or migrated as a writer does); true when it was
// not there yet. A set of the same object and epoch is kept once, with its first text. Throws
// ArchiveError.
bool keep_element_set(const std::filesystem::path& path, const ElementSetRow& set);

// The object's sets in the archive, oldest epoch first. Throws ArchiveError.
std::vector<ElementSetRow> element_sets(Database& db, std::int64_t object);

}  // namespace talvori
