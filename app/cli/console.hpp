#pragma once
// The terminal modes' status and result lines: one line each, flushed at once so that a pipe or a
// watching operator sees it as it happens.
#include <iostream>
#include <string_view>

namespace talvori {

inline void print(std::string_view text) {
    std::cout << text << '\n' << std::flush;
}

}  // namespace talvori
