#pragma once
// The archive file's schema and its migrations. The schema version lives in PRAGMA user_version;
// every connection (writer, reader, outbox) opens through open_archive, which brings an older
// file up to the current version.
#include <filesystem>
#include <memory>
#include <string_view>

#include "sqlite.hpp"

namespace talvori {

inline constexpr int ARCHIVE_SCHEMA_VERSION = 6;

// A reception's station name and source label, for a query over reception r with the joins of
// RECEPTION_NAME_JOINS. A label's trailing number (a recording's "#17") is stored in the
// reception, the rest once in source.
inline constexpr std::string_view RECEPTION_NAMES =
    "st.name, so.label || coalesce(r.source_number, '')";
inline constexpr std::string_view RECEPTION_NAME_JOINS =
    " JOIN station st ON st.id = r.station JOIN source so ON so.id = r.source ";

// The statements that bring an archive from user_version from_version to from_version + 1 (the
// first creates the tables).
std::string_view archive_migration(int from_version);

// Opens a connection to the archive read-write (creating it), in WAL mode, migrated to the
// current schema. Throws ArchiveError when the file is locked, read-only, full, damaged or from a
// newer program.
std::unique_ptr<Database> open_archive(const std::filesystem::path& path);

}  // namespace talvori
