#include "symbol_clock.hpp"

#include <algorithm>
#include <cmath>

namespace talvori {
namespace {

constexpr double CLOCK_PHASE_GAIN = 0.1;
constexpr double CLOCK_RATE_GAIN = 0.002;
// The rate correction stays within 1 % of the nominal rate.
constexpr double MAX_RATE_ERROR = 0.01;
constexpr float LEVEL_GAIN = 1.0f / 24;
constexpr float MIN_SPAN = 1e-6f;

}  // namespace

SymbolClock::SymbolClock(double sample_rate, double baud) : step_(baud / sample_rate) {}

std::optional<ChannelBit> SymbolClock::process(float y, double position) {
    const float centre = (high_ + low_) / 2;
    const float now = y - centre;
    const float before = previous_ - centre;
    const double advance = step_ + rate_;
    phase_ += advance;
    if ((now > 0) != (before > 0) && now != before) {
        const double back = now / (now - before);  // samples since the crossing
        double error = phase_ - back * advance - 0.5;
        error -= std::floor(error + 0.5);  // into [-0.5, 0.5)
        phase_ -= CLOCK_PHASE_GAIN * error;
        rate_ = std::clamp(rate_ - CLOCK_RATE_GAIN * error * step_, -MAX_RATE_ERROR * step_,
                           MAX_RATE_ERROR * step_);
    }
    std::optional<ChannelBit> symbol;
    if (pending_ >= 0) {
        // history_[1], history_[0], previous_ and y are the samples at -1, 0, 1, 2; the symbol
        // lies between 0 and 1.
        const double x = pending_;
        const double c0 = -x * (x - 1) * (x - 2) / 6;
        const double c1 = (x + 1) * (x - 1) * (x - 2) / 2;
        const double c2 = -(x + 1) * x * (x - 2) / 2;
        const double c3 = (x + 1) * x * (x - 1) / 6;
        const float value =
            static_cast<float>(c0 * history_[1] + c1 * history_[0] + c2 * previous_ + c3 * y);
        symbol = ChannelBit{decide(value), pending_position_, value};
        pending_ = -1;
    }
    if (phase_ >= 1) {
        phase_ -= 1;
        const double back = std::min(1.0, phase_ / advance);  // samples since the symbol
        pending_ = 1 - back;                                  // after the sample before this one
        pending_position_ = position - back;
    } else if (phase_ < 0) {
        phase_ += 1;  // a correction stepped back over a symbol: it was already sampled
    }
    history_[1] = history_[0];
    history_[0] = previous_;
    previous_ = y;
    return symbol;
}

float SymbolClock::decide(float value) {
    const float centre = (high_ + low_) / 2;
    if (value > centre) {
        high_ += LEVEL_GAIN * (value - high_);
    } else {
        low_ += LEVEL_GAIN * (value - low_);
    }
    return (value - centre) / std::max(MIN_SPAN, (high_ - low_) / 2);
}

}  // namespace talvori
