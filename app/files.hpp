#pragma once
// Whole-file reads for recordings and settings; appends for the automatic log file; saves that
// replace a file whole or not at all.
#include <sys/types.h>

#include <filesystem>
#include <string>
#include <string_view>

#include "decoder/bytes.hpp"

namespace talvori {

struct FileRead {
    bool ok = false;
    Bytes bytes;
    std::string error;  // the platform's description when !ok
};

FileRead read_file_bytes(const std::string& path);

// Appends text to the file at path, creating it when missing; opened and closed in this call.
// Empty on success, else the platform's description of the failure.
std::string append_file_text(const std::string& path, std::string_view text);

// Writes text to a temporary file beside path with the given mode, syncs it and renames it over
// path, so that a reader never sees a partial file and a failed save (full disk, read-only
// directory) leaves the old file untouched. Throws std::system_error naming the failing call.
void write_file_atomically(const std::filesystem::path& path, std::string_view text, mode_t mode);

// The last component of a path, without its directories.
std::string base_name(const std::string& path);

}  // namespace talvori
