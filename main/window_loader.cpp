/*
 * Tries each module path under the app directory in turn. It hands back the window's own exit code
 * from the first module that both loads and exports the entry.
 */
#include "window_loader.hpp"

#include <dlfcn.h>

#include <filesystem>

#include "app_dirs.hpp"

namespace talvori {

std::optional<int> open_window_module(int& argc, char** argv) {
    const std::filesystem::path app_dir = get_app_dir();
    for (const std::filesystem::path& module :
         {app_dir / TALVORI_WINDOW_MODULE, app_dir / TALVORI_INSTALLED_WINDOW_MODULE}) {
        // Never closed: the window's code runs until the process ends.
        void* handle = ::dlopen(module.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!handle) continue;
        using Entry = int (*)(int*, char**);
        // A module that loads but lacks the entry is passed over, like one that failed to load.
        if (const auto entry = reinterpret_cast<Entry>(::dlsym(handle, WINDOW_ENTRY)))
            return entry(&argc, argv);
    }
    return std::nullopt;
}

}  // namespace talvori
