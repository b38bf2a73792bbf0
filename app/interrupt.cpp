/*
 * Makes an interrupt end the process at once with the shell's interrupted status.
 */
#include "app/interrupt.hpp"

#include <unistd.h>

#include <csignal>

namespace talvori {
namespace {

// 128 plus the signal number, the status a shell reports for a process ended by SIGINT.
constexpr int INTERRUPTED_STATUS = 128 + SIGINT;

extern "C" void on_interrupt(int) {
    // _exit may be called from a signal handler; it skips destructors, atexit handlers and the
    // flushing of stdio buffers.
    _exit(INTERRUPTED_STATUS);
}

}  // namespace

void end_quietly_on_interrupt() {
    struct sigaction action {};
    action.sa_handler = on_interrupt;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
}

}  // namespace talvori
