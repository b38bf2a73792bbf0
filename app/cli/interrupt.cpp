#include "interrupt.hpp"

#include <csignal>

namespace talvori {
namespace {

volatile std::sig_atomic_t noted_signal = 0;

extern "C" void on_interrupt(int signal) {
    noted_signal = signal;
}

void note(int signal) {
    // A program started in the background by a shell script inherits SIGINT ignored: the
    // interrupt key is meant for the script's foreground command then, not for us.
    struct sigaction inherited {};
    if (sigaction(signal, nullptr, &inherited) == 0 && inherited.sa_handler == SIG_IGN) return;
    struct sigaction action {};
    action.sa_handler = on_interrupt;
    action.sa_flags = SA_RESTART;  // a line being written is written whole
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, nullptr);
}

}  // namespace

void note_interrupts() {
    note(SIGINT);
    note(SIGTERM);
}

int interrupt_signal() {
    return noted_signal;
}

void fail_writes_past_the_file_size_limit() {
    struct sigaction action {};
    action.sa_handler = SIG_IGN;
    sigemptyset(&action.sa_mask);
    sigaction(SIGXFSZ, &action, nullptr);
}

}  // namespace talvori
