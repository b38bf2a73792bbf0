#include "interrupt.hpp"

#include <unistd.h>

#include <csignal>

namespace talvori {
namespace {

constexpr int INTERRUPTED_STATUS = 128 + SIGINT;

extern "C" void on_interrupt(int) {
    _exit(INTERRUPTED_STATUS);
}

}  // namespace

void end_quietly_on_interrupt() {
    // A program started in the background by a shell script inherits SIGINT ignored: the
    // interrupt key is meant for the script's foreground command then, not for us.
    struct sigaction inherited {};
    if (sigaction(SIGINT, nullptr, &inherited) == 0 && inherited.sa_handler == SIG_IGN) return;
    struct sigaction action {};
    action.sa_handler = on_interrupt;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
}

}  // namespace talvori
