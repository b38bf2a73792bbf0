#include "symbol_clock.hpp"

#include <algorithm>
#include <cmath>

namespace talvori {
namespace {

constexpr double CLOCK_PHASE_GAIN = 0.06;
constexpr double CLOCK_RATE_GAIN = 0.001;
// The rate correction stays within 1 % of the nominal rate.
constexpr double MAX_RATE_ERROR = 0.01;
constexpr float LEVEL_GAIN = 1.0f / 24;
constexpr float MIN_SPAN = 1e-6f;

}  // namespace

SymbolClock::SymbolClock(double sample_rate, double baud) : step_(baud / sample_rate) {}

inline float SymbolClock::decide(float value) {
    const float centre = (high_ + low_) / 2;
    if (value > centre) {
        high_ += LEVEL_GAIN * (value - high_);
    } else {
        low_ += LEVEL_GAIN * (value - low_);
    }
    return (value - centre) / std::max(MIN_SPAN, (high_ - low_) / 2);
}

void SymbolClock::process(std::span<const float> filtered, std::int64_t first,
                          std::vector<ChannelBit>& symbols) {
    // The state in locals for the loop, back into the members at its end.
    double phase = phase_;
    double rate = rate_;
    double pending = pending_;
    double pending_position = pending_position_;
    float older = history_[1], old = history_[0], previous = previous_;
    float centre = (high_ + low_) / 2;
    for (std::size_t i = 0; i < filtered.size(); ++i) {
        const float y = filtered[i];
        const float now = y - centre;
        const float before = previous - centre;
        const double advance = step_ + rate;
        phase += advance;
        if ((now > 0) != (before > 0) && now != before) {
            const double back = now / (now - before);  // samples since the crossing
            double error = phase - back * advance - 0.5;
            error -= std::floor(error + 0.5);  // into [-0.5, 0.5)
            phase -= CLOCK_PHASE_GAIN * error;
            rate = std::clamp(rate - CLOCK_RATE_GAIN * error * step_, -MAX_RATE_ERROR * step_,
                              MAX_RATE_ERROR * step_);
        }
        if (pending >= 0) {
            // older, old, previous and y are the samples at -1, 0, 1, 2; the symbol lies
            // between 0 and 1.
            const double x = pending;
            const double c0 = -x * (x - 1) * (x - 2) / 6;
            const double c1 = (x + 1) * (x - 1) * (x - 2) / 2;
            const double c2 = -(x + 1) * x * (x - 2) / 2;
            const double c3 = (x + 1) * x * (x - 1) / 6;
            const auto value = static_cast<float>(c0 * older + c1 * old + c2 * previous + c3 * y);
            symbols.push_back({decide(value), pending_position, value});
            centre = (high_ + low_) / 2;
            pending = -1;
        }
        if (phase >= 1) {
            phase -= 1;
            const double back = std::min(1.0, phase / advance);  // samples since the symbol
            pending = 1 - back;                                  // after the sample before this one
            pending_position = static_cast<double>(first + std::int64_t(i)) - back;
        } else if (phase < 0) {
            phase += 1;  // a correction stepped back over a symbol: it was already sampled
        }
        older = old;
        old = previous;
        previous = y;
    }
    phase_ = phase;
    rate_ = rate;
    pending_ = pending;
    pending_position_ = pending_position;
    history_[1] = older;
    history_[0] = old;
    previous_ = previous;
}

}  // namespace talvori
