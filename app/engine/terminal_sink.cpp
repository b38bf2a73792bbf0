/*
 * Prints each decoded frame's formatted report on standard output, one per line, flushed at once.
 */
#include "terminal_sink.hpp"

#include <iostream>

namespace talvori {

void TerminalSink::take(const DecodedFrame& frame) {
    std::cout << frame.formatted_log << '\n' << std::flush;
}

}  // namespace talvori
