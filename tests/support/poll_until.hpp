#pragma once
// Waiting on a condition with a deadline, never a sleep that hopes.
#include <chrono>
#include <thread>

namespace talvori::test {

// Checks pred every millisecond until it holds; false when the deadline passes first.
template <class Predicate>
bool poll_until(Predicate&& pred, std::chrono::steady_clock::time_point end) {
    while (!pred()) {
        if (std::chrono::steady_clock::now() >= end) return pred();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

template <class Predicate>
bool poll_until(Predicate&& pred, std::chrono::milliseconds deadline) {
    return poll_until(pred, std::chrono::steady_clock::now() + deadline);
}

}  // namespace talvori::test
