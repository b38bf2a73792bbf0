#pragma once
// The program's entry: options, mode choice and the terminal modes.
#include <functional>
#include <optional>

namespace talvori {

// Opens the monitor window and runs its event loop; returns the process status, or nothing when
// the window cannot be used here (built without it, or its toolkit cannot be loaded).
using WindowRunner = std::function<std::optional<int>(int& argc, char** argv)>;

int run_cli(int argc, char** argv, const WindowRunner& open_window);

}  // namespace talvori
