#pragma once
// Whole-file reads for recordings and settings; appends for the automatic log file.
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

// The last component of a path, without its directories.
std::string base_name(const std::string& path);

}  // namespace talvori
