#pragma once
// Whole-file reads for recordings and settings.
#include <string>

#include "decoder/bytes.hpp"

namespace talvori {

struct FileRead {
    bool ok = false;
    Bytes bytes;
    std::string error;  // the platform's description when !ok
};

FileRead read_file_bytes(const std::string& path);

// The last component of a path, without its directories.
std::string base_name(const std::string& path);

}  // namespace talvori
