#pragma once
// The terminal modes' status and result lines: one line each, flushed at once so that a pipe or a
// watching operator sees it as it happens.
#include <iostream>
#include <string_view>

namespace talvori {

inline void print(std::string_view text) {
    std::cout << text << '\n' << std::flush;
}

// A status line beside JSON lines goes to standard error: standard output holds JSON alone.
inline void print_status(bool json, std::string_view text) {
    if (json)
        std::cerr << text << '\n' << std::flush;
    else
        print(text);
}

}  // namespace talvori
