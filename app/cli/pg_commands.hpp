#pragma once
// The command line's network archive actions, each printing its status lines.
#include <filesystem>
#include <string>

namespace talvori {

// Creates or migrates the network archive's schema at url; 0 on success, 1 with the reason.
int run_archive_init(const std::string& url);

}  // namespace talvori
