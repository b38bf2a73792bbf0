/*
 * Keeps the stop request as an atomic flag plus a non-blocking eventfd counter: set() raises both,
 * clear() lowers both, and wait_for() polls the descriptor until the flag is up or the deadline
 * passes.
 */
#include "stop_signal.hpp"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <stdexcept>

namespace talvori {

StopSignal::StopSignal() : fd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
    if (fd_ < 0) throw std::runtime_error(std::string("eventfd: ") + std::strerror(errno));
}

StopSignal::~StopSignal() {
    ::close(fd_);
}

void StopSignal::set() {
    set_.store(true);
    // The counter stays above zero until clear(), so the descriptor stays readable for every
    // waiter. A full counter (EAGAIN) is readable already.
    const std::uint64_t one = 1;
    while (::write(fd_, &one, sizeof one) < 0 && errno == EINTR) {
    }
}

void StopSignal::clear() {
    set_.store(false);
    std::uint64_t count = 0;
    // One read returns the whole count and zeroes it, so the descriptor stops being readable; on
    // an empty counter it fails with EAGAIN rather than blocking.
    while (::read(fd_, &count, sizeof count) < 0 && errno == EINTR) {
    }
}

bool StopSignal::wait_for(std::chrono::milliseconds timeout) const {
    pollfd p{fd_, POLLIN, 0};
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (!is_set()) {
        // Rounding up keeps 0.4 ms left as a 1 ms poll instead of ending the wait early.
        const auto left =
            std::chrono::ceil<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        // After EINTR the loop polls again with the time still left.
        if (::poll(&p, 1, static_cast<int>(left.count())) < 0 && errno != EINTR) break;
    }
    return is_set();
}

}  // namespace talvori
