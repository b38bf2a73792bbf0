#include "app_dirs.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <system_error>

namespace talvori {
namespace fs = std::filesystem;

namespace {

constexpr const char* PROGRAM_DIR = "talvori1_decoder";

// $variable when it holds an absolute path (base directories must), else $HOME/fallback.
fs::path xdg_base(const char* variable, const char* fallback) {
    const char* value = std::getenv(variable);
    if (value && fs::path(value).is_absolute()) return value;
    const char* home = std::getenv("HOME");
    return fs::path(home && *home ? home : "/") / fallback;
}

// Makes every missing directory of dir owner-only (0700), as base directories must be. A failure
// shows later, where a file is written there and its error reported.
void make_owner_only_dirs(const fs::path& dir) {
    fs::path part;
    for (const fs::path& component : dir) {
        part /= component;
        ::mkdir(part.c_str(), S_IRWXU);  // EEXIST for the parts that are there
    }
}

fs::path writable_or_xdg(const fs::path& app_dir, const char* variable, const char* fallback) {
    if (::access(app_dir.c_str(), W_OK) == 0) return app_dir;
    const fs::path dir = xdg_base(variable, fallback) / PROGRAM_DIR;
    make_owner_only_dirs(dir);
    return dir;
}

}  // namespace

fs::path get_app_dir() {
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec) return fs::current_path();
    return exe.parent_path();
}

fs::path get_resource_dir() {
    const fs::path app_dir = get_app_dir();
    const fs::path installed = app_dir.parent_path() / "share" / PROGRAM_DIR;
    std::error_code ec;
    return fs::is_directory(installed, ec) ? installed : app_dir;
}

fs::path get_config_dir(const fs::path& app_dir) {
    return writable_or_xdg(app_dir, "XDG_CONFIG_HOME", ".config");
}

fs::path get_data_dir(const fs::path& app_dir) {
    return writable_or_xdg(app_dir, "XDG_DATA_HOME", ".local/share");
}

}  // namespace talvori
