#include "backoff.hpp"

#include <algorithm>

namespace talvori {
namespace {

// The base doubles up to the wait that, with a quarter of jitter on top, stays within LONGEST.
constexpr std::chrono::milliseconds LONGEST_BASE = Backoff::LONGEST * 4 / 5;

}  // namespace

std::int64_t system_now_ms() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

Backoff::Backoff(std::uint64_t seed) : random_(seed) {}

std::chrono::milliseconds Backoff::next() {
    std::chrono::milliseconds base = Backoff::FIRST;
    for (int i = 0; i < failures_ && base < LONGEST_BASE; ++i) base *= 2;
    base = std::min(base, LONGEST_BASE);
    ++failures_;
    std::uniform_int_distribution<std::int64_t> jitter(0, base.count() / 4 - 1);
    return base + std::chrono::milliseconds(jitter(random_));
}

}  // namespace talvori
