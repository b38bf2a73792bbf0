#pragma once
// Where the program finds its own files and where it writes: the application directory (the
// running executable's) when it may write there, as in a build tree or a portable copy; an
// installed program, whose directory is PREFIX/bin, writes to the user's XDG base directories.
#include <filesystem>

namespace talvori {

// Directory of the running executable.
std::filesystem::path get_app_dir();

// Where the program's own files (icon, reference recording) lie: the installed data directory
// "../share/talvori1_decoder" beside the executable's directory when there is one, else the
// application directory.
std::filesystem::path get_resource_dir();

// Where "config.json" lies: app_dir when writable, else $XDG_CONFIG_HOME/talvori1_decoder
// (~/.config/talvori1_decoder when the variable is unset or not absolute), created owner-only.
std::filesystem::path get_config_dir(const std::filesystem::path& app_dir = get_app_dir());

// Where the automatic telemetry log and other data lie: app_dir when writable, else
// $XDG_DATA_HOME/talvori1_decoder (~/.local/share/talvori1_decoder), created owner-only.
std::filesystem::path get_data_dir(const std::filesystem::path& app_dir = get_app_dir());

}  // namespace talvori
