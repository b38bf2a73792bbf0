#include "signal_monitor.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace talvori {
namespace {

// The level meter's window, and how long a clipped sample keeps the clipping flag up.
constexpr double METER_SECONDS = 0.1;
constexpr double CLIP_HOLD_SECONDS = 1.0;
// A sample this close to full scale has clipped (16-bit audio tops out at 32767 / 32768).
constexpr float CLIP_LEVEL = 0.999f;
// A transform of about 20 ms a row: 1,024 points at 48 kHz, bins of 47 Hz.
constexpr double TRANSFORM_SECONDS = 0.02;
// The eye's filter: the demodulator's first chain's (0.7 x baud over 5 bits).
constexpr double EYE_CUTOFF_BAUD = 0.7;
constexpr double EYE_SPAN_BITS = 5;
constexpr std::size_t SYMBOL_RING = 4096;  // more than the longest frame's channel bits

float to_dbfs(double power) {
    return std::max(SIGNAL_FLOOR_DBFS, float(10 * std::log10(std::max(power, 1e-30))));
}

// The smallest SPECTRUM_BINS * 2^k points that span TRANSFORM_SECONDS.
std::size_t transform_size(double rate) {
    std::size_t n = 2 * SPECTRUM_BINS;
    while (double(n) < rate * TRANSFORM_SECONDS) n *= 2;
    return n;
}

std::size_t power_of_two_above(double n) {
    std::size_t size = 1;
    while (double(size) < n) size *= 2;
    return size;
}

}  // namespace

struct SignalMonitor::State {
    explicit State(double sample_rate)
        : rate(sample_rate),
          samples_per_bit(sample_rate / G3RUH_BAUD_RATE),
          meter_length(std::max<std::size_t>(1, std::size_t(sample_rate * METER_SECONDS))),
          fft(transform_size(sample_rate)),
          row_length(std::size_t(std::lround(WATERFALL_ROW_SECONDS * sample_rate))),
          filter(lowpass_taps(sample_rate, G3RUH_BAUD_RATE, EYE_CUTOFF_BAUD, EYE_SPAN_BITS)),
          clock(sample_rate, G3RUH_BAUD_RATE) {
        const std::size_t n = fft.size();
        window.resize(n);
        for (std::size_t i = 0; i < n; ++i) {
            window[i] = float(0.5 - 0.5 * std::cos(2 * std::numbers::pi * double(i) / double(n)));
        }
        // A full-scale sine through the Hann window peaks at n / 4: 0 dBFS.
        spectrum_norm = double(n) * double(n) / 16;
        buffer.resize(n);
        filtered.resize(FirFilter::MAX_BLOCK);
        ring.resize(power_of_two_above(double(MAX_FRAME_CHANNEL_BITS + 64) * samples_per_bit +
                                       double(FirFilter::MAX_BLOCK)));
        symbol_ring.resize(SYMBOL_RING);
        symbols.reserve(FirFilter::MAX_BLOCK);
    }

    double rate;
    double samples_per_bit;
    std::int64_t fed = 0;
    // Level meter.
    std::size_t meter_length;
    std::size_t meter_count = 0;
    double meter_sum = 0;
    float meter_peak = 0;
    std::int64_t clip_until = -1;  // the clipping flag stays up until this sample
    // Spectrum.
    Fft fft;
    std::vector<float> window;
    double spectrum_norm;
    std::vector<std::complex<float>> buffer;  // the last fft.size() samples of the row
    std::size_t row_length;                   // samples a row of the waterfall spans
    std::size_t row_position = 0;
    // The filtered signal and its symbols, for the eye of the last frame.
    FirFilter filter;
    SymbolClock clock;
    std::vector<float> filtered;
    std::vector<float> ring;  // filtered sample i at i % ring.size()
    std::int64_t filtered_count = 0;
    std::vector<ChannelBit> symbols;      // of one block
    std::vector<ChannelBit> symbol_ring;  // symbol i at i % SYMBOL_RING
    std::int64_t symbol_count = 0;
};

SignalMonitor::SignalMonitor() = default;
SignalMonitor::~SignalMonitor() = default;

void SignalMonitor::start(double rate) {
    state_ = std::make_unique<State>(rate);
    const std::lock_guard lock(mutex_);
    const std::uint64_t version = published_.version;
    published_ = {};
    published_.active = true;
    published_.sample_rate = rate;
    published_.row_seconds = double(state_->row_length) / rate;
    published_.version = version + 1;
}

void SignalMonitor::reset() {
    const std::lock_guard producer(producer_);
    state_.reset();
    const std::lock_guard lock(mutex_);
    const std::uint64_t version = published_.version;
    published_ = {};
    published_.version = version + 1;
}

void SignalMonitor::feed(std::span<const float> samples, double rate) {
    const std::lock_guard producer(producer_);
    if (!state_ || state_->rate != rate) start(rate);
    while (!samples.empty()) {
        const std::size_t n = std::min(samples.size(), FirFilter::MAX_BLOCK);
        process_block(samples.first(n));
        samples = samples.subspan(n);
    }
}

void SignalMonitor::process_block(std::span<const float> block) {
    State& s = *state_;
    // In runs that end where a meter window or a waterfall row ends.
    for (std::size_t at = 0; at < block.size();) {
        const std::size_t run = std::min(
            {block.size() - at, s.meter_length - s.meter_count, s.row_length - s.row_position});
        const std::span<const float> part = block.subspan(at, run);
        double sum = 0;
        float peak = s.meter_peak;
        std::size_t clipped = run;  // the last clipped sample of the run, or run: none
        for (std::size_t i = 0; i < run; ++i) {
            const float magnitude = std::abs(part[i]);
            sum += double(part[i]) * double(part[i]);
            peak = std::max(peak, magnitude);
            if (magnitude >= CLIP_LEVEL) clipped = i;
        }
        // A row is the spectrum of its last samples only: a transform a row keeps the cost low.
        const std::size_t filling = s.row_length - s.buffer.size();
        for (std::size_t p = std::max(s.row_position, filling); p < s.row_position + run; ++p) {
            s.buffer[p - filling] = s.window[p - filling] * part[p - s.row_position];
        }
        if (clipped < run) {
            s.clip_until = s.fed + std::int64_t(clipped) + std::int64_t(s.rate * CLIP_HOLD_SECONDS);
        }
        s.meter_sum += sum;
        s.meter_peak = peak;
        s.fed += std::int64_t(run);
        s.meter_count += run;
        s.row_position += run;
        at += run;
        if (s.meter_count == s.meter_length) end_meter_window();
        if (s.row_position == s.row_length) end_row();
    }
    const std::span<float> filtered = std::span<float>(s.filtered).first(block.size());
    s.filter.process(block, filtered);
    for (const float y : filtered) {
        s.ring[std::size_t(s.filtered_count++) % s.ring.size()] = y;
    }
    s.symbols.clear();
    s.clock.process(filtered, s.filtered_count - std::int64_t(block.size()), s.symbols);
    for (const ChannelBit& symbol : s.symbols) {
        s.symbol_ring[std::size_t(s.symbol_count++) % SYMBOL_RING] = symbol;
    }
}

void SignalMonitor::end_meter_window() {
    State& s = *state_;
    const float level = to_dbfs(s.meter_sum / double(s.meter_count));
    const float peak = to_dbfs(double(s.meter_peak) * double(s.meter_peak));
    s.meter_sum = 0;
    s.meter_peak = 0;
    s.meter_count = 0;
    const std::lock_guard lock(mutex_);
    published_.level_dbfs = level;
    published_.peak_dbfs = peak;
    published_.clipping = s.fed <= s.clip_until;
    published_.seconds = double(s.fed) / s.rate;
    ++published_.version;
}

void SignalMonitor::end_row() {
    State& s = *state_;
    s.row_position = 0;
    s.fft.transform(s.buffer);
    const std::size_t group = s.buffer.size() / 2 / SPECTRUM_BINS;
    const double scale = 1 / (double(group) * s.spectrum_norm);
    const std::lock_guard lock(mutex_);
    if (published_.waterfall_rows() == WATERFALL_ROWS) {
        published_.waterfall.erase(published_.waterfall.begin(),
                                   published_.waterfall.begin() + SPECTRUM_BINS);
    }
    for (std::size_t b = 0; b < SPECTRUM_BINS; ++b) {
        double power = 0;
        for (std::size_t k = b * group; k < (b + 1) * group; ++k) power += std::norm(s.buffer[k]);
        published_.waterfall.push_back(to_dbfs(power * scale));
    }
    ++published_.version;
}

void SignalMonitor::on_frame(const DemodulatedFrame& frame) {
    const std::lock_guard producer(producer_);
    if (state_) trace_eye(frame);
    const std::lock_guard lock(mutex_);
    ++published_.frames;
    if (frame.quality.fixed_bits > 0) ++published_.fixed_frames;
    if (published_.ebn0.size() == EBN0_MAX_POINTS) published_.ebn0.erase(published_.ebn0.begin());
    published_.ebn0.push_back({state_ ? double(frame.end_sample) / state_->rate : 0,
                               frame.quality.ebn0_db, frame.quality.fixed_bits > 0});
    ++published_.version;
}

// The frame's symbols are those the monitor's own clock sampled between its first and its last
// bit; each gives a trace of the filtered signal from one symbol period before it to one after.
void SignalMonitor::trace_eye(const DemodulatedFrame& frame) {
    const State& s = *state_;
    const double bit = s.samples_per_bit;
    const double last = double(frame.end_sample) + s.filter.delay();
    const double first = last - (double(frame.frame.size() + 2) * 8 - 0.5) * bit;
    const double oldest =
        double(std::max<std::int64_t>(0, s.filtered_count - std::int64_t(s.ring.size())));
    const double newest = double(s.filtered_count - 1);
    std::vector<const ChannelBit*> symbols;
    const std::int64_t stop = std::max<std::int64_t>(0, s.symbol_count - std::int64_t(SYMBOL_RING));
    for (std::int64_t i = s.symbol_count - 1; i >= stop; --i) {
        const ChannelBit& symbol = s.symbol_ring[std::size_t(i) % SYMBOL_RING];
        if (symbol.position < first) break;
        if (symbol.position > last + bit / 2) continue;
        if (symbol.position - bit < oldest || symbol.position + bit + 1 > newest) continue;
        symbols.push_back(&symbol);
        if (symbols.size() == EYE_MAX_TRACES) break;
    }
    if (symbols.empty()) return;
    double centre = 0;
    for (const ChannelBit* symbol : symbols) centre += symbol->audio;
    centre /= double(symbols.size());
    double spread = 0;
    for (const ChannelBit* symbol : symbols) spread += std::abs(symbol->audio - centre);
    spread /= double(symbols.size());
    if (!(spread > 0)) return;

    std::vector<float> eye;
    eye.reserve(symbols.size() * EYE_POINTS);
    for (auto it = symbols.rbegin(); it != symbols.rend(); ++it) {
        for (std::size_t k = 0; k < EYE_POINTS; ++k) {
            const double t = (*it)->position + (2 * double(k) / double(EYE_POINTS - 1) - 1) * bit;
            const auto i = std::int64_t(std::floor(t));
            const double f = t - double(i);
            const double a = s.ring[std::size_t(i) % s.ring.size()];
            const double b = s.ring[std::size_t(i + 1) % s.ring.size()];
            eye.push_back(float((a + f * (b - a) - centre) / spread));
        }
    }
    const std::lock_guard lock(mutex_);
    published_.eye = std::move(eye);
}

SignalSnapshot SignalMonitor::snapshot() const {
    const std::lock_guard lock(mutex_);
    return published_;
}

}  // namespace talvori
