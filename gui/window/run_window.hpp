#pragma once
// Opens the monitor window and runs the event loop until it closes.

namespace talvori {

// Returns the process status. Without a display it prints one "[-] ..." line and returns 1.
int run_window(int& argc, char** argv);

}  // namespace talvori
