#pragma once
// Opens the window module (libtalvori_window.so) and runs the window through it.
#include <optional>

namespace talvori {

// The name of the function the module exports: int (int* argc, char** argv).
inline constexpr const char* WINDOW_ENTRY = "talvori_run_window";

// Looks for the module beside the executable (a build tree or a portable copy), then in the
// installed library directory. Nothing when there is none or it cannot be loaded (the toolkit's
// libraries missing): the program then goes on in terminal mode.
std::optional<int> open_window_module(int& argc, char** argv);

}  // namespace talvori
