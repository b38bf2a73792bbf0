#pragma once
// The program's entry: options, mode choice and the terminal modes.
#include <functional>

namespace talvori {

// Opens the monitor window and runs its event loop; returns the process status.
// Empty when the program was built without the window.
using WindowRunner = std::function<int(int& argc, char** argv)>;

int run_cli(int argc, char** argv, const WindowRunner& open_window);

}  // namespace talvori
