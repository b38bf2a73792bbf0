/*
 * Demodulates 9600 bps G3RUH audio into AX.25 frames. Each block of samples first updates the
 * level and DC meters, then passes through every Chain in turn: its FIR filter, its symbol clock
 * and one HDLC slicer per level. When any slicer closes a candidate, on_candidate tries a plain
 * decode at each slicer that closed, and only then the bit-fix at level 0. deliver drops a frame
 * whose bytes match one found within 64 bit periods, using a ring of 16 recent frames, and records
 * its quality. position_ counts the samples before the current block, and the clocks and deliver
 * share it.
 */
#include "g3ruh_demodulator.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "fir_filter.hpp"
#include "hdlc_receiver.hpp"
#include "symbol_clock.hpp"

namespace talvori {
namespace {

// Time constant of the audio level and DC meters.
constexpr double METER_SECONDS = 0.05;
// Two finds of the same bytes this close (in bit periods) are one frame.
constexpr double DUPLICATE_BITS = 64;
// The number of recently delivered frames compared against for duplicates, overwritten oldest
// first.
constexpr std::size_t RECENT_FRAMES = 16;

}  // namespace

DemodulatorOptions single_decoder_options() {
    DemodulatorOptions options;
    options.filters.resize(1);
    // One filter of default settings and one slicer at level 0.
    options.slicer_levels = {0.0f};
    return options;
}

struct G3ruhDemodulator::Chain {
    Chain(double sample_rate, const FilterVariant& variant, const std::vector<float>& levels)
        : filter(taps(sample_rate, variant)), clock(sample_rate, G3RUH_BAUD_RATE) {
        // E.g. cutoff 0.6 with 75 us de-emphasis gives "lp0.60de75", and its level-0 slicer
        // "lp0.60de75/+0.00".
        const std::string name =
            variant.deemphasis_us > 0
                ? fmt::format("lp{:.2f}de{:.0f}", variant.cutoff_baud, variant.deemphasis_us)
                : fmt::format("lp{:.2f}", variant.cutoff_baud);
        for (const float level : levels) {
            slicers.emplace_back(level);
            names.push_back(fmt::format("{}/{:+.2f}", name, level));
        }
        // One flag per slicer, rewritten at every symbol.
        closed.resize(levels.size());
    }
    static std::vector<float> taps(double sample_rate, const FilterVariant& variant) {
        std::vector<float> lowpass =
            lowpass_taps(sample_rate, G3RUH_BAUD_RATE, variant.cutoff_baud, variant.span_bits);
        if (variant.deemphasis_us <= 0) return lowpass;
        return undo_deemphasis(lowpass, sample_rate, variant.deemphasis_us);
    }
    FirFilter filter;
    SymbolClock clock;
    std::vector<HdlcReceiver> slicers;
    std::vector<std::string> names;
    std::vector<std::uint8_t> closed;  // which slicers closed a candidate at this symbol
};

G3ruhDemodulator::G3ruhDemodulator(double sample_rate, DemodulatorOptions options)
    : sample_rate_(sample_rate),
      options_(std::move(options)),
      fixer_(options_.fix_limits),
      meter_gain_(1 / (METER_SECONDS * sample_rate)) {
    // The negated test also rejects NaN.
    if (!(sample_rate >= MIN_MODEM_RATE && sample_rate <= MAX_MODEM_RATE)) {
        throw std::invalid_argument(fmt::format("sample rate {} Hz outside {}..{} Hz", sample_rate,
                                                MIN_MODEM_RATE, MAX_MODEM_RATE));
    }
    // The fix and on_candidate use slicer 0 as the level-0 slicer, so 0 is prepended when the list
    // does not start with it, e.g. {0.1} becomes {0, 0.1}.
    if (options_.slicer_levels.empty() || options_.slicer_levels.front() != 0.0f) {
        options_.slicer_levels.insert(options_.slicer_levels.begin(), 0.0f);
    }
    for (const FilterVariant& variant : options_.filters) {
        chains_.push_back(std::make_unique<Chain>(sample_rate, variant, options_.slicer_levels));
    }
    // A position of -1e300 is never within the duplicate window, so empty slots never match.
    recent_.resize(RECENT_FRAMES, Recent{{}, -1e300});
    scratch_.reserve(MAX_FRAME_BYTES);
    filtered_.resize(FirFilter::MAX_BLOCK);
    power_.resize(FirFilter::MAX_BLOCK);
    symbols_.reserve(FirFilter::MAX_BLOCK);
}

G3ruhDemodulator::~G3ruhDemodulator() = default;

void G3ruhDemodulator::process(std::span<const float> samples, std::vector<DemodulatedFrame>& out) {
    while (!samples.empty()) {
        // Blocks are cut to MAX_BLOCK, the size of filtered_, power_ and the filter's line.
        const std::size_t n = std::min(samples.size(), FirFilter::MAX_BLOCK);
        process_block(samples.first(n), out);
        samples = samples.subspan(n);
    }
}

void G3ruhDemodulator::process_block(std::span<const float> block,
                                     std::vector<DemodulatedFrame>& out) {
    for (std::size_t i = 0; i < block.size(); ++i) {
        const double x = block[i];
        mean_ += meter_gain_ * (x - mean_);
        mean_square_ += meter_gain_ * (x * x - mean_square_);
        // Mean square minus squared mean is the power without DC; the floor of 1e-20 keeps its log
        // finite (-200 dBFS).
        power_[i] = static_cast<float>(std::max(1e-20, mean_square_ - mean_ * mean_));
    }
    block_size_ = block.size();
    const std::span<float> filtered = std::span<float>(filtered_).first(block.size());
    for (auto& chain : chains_) {
        // Every chain filters the same block into the same buffer, used up before the next chain
        // overwrites it.
        chain->filter.process(block, filtered);
        symbols_.clear();
        // The clock gets position_, so symbol positions are counted from the start of the stream.
        chain->clock.process(filtered, position_, symbols_);
        for (const ChannelBit& symbol : symbols_) {
            bool any = false;
            for (std::size_t s = 0; s < chain->slicers.size(); ++s) {
                // Every slicer gets every symbol, so all of them keep their state whichever one
                // closes.
                chain->closed[s] = chain->slicers[s].push(symbol);
                any |= chain->closed[s] != 0;
            }
            if (any) on_candidate(*chain, out);
        }
    }
    // Advanced only after all chains, so each sees the same start position for this block.
    position_ += std::int64_t(block.size());
}

void G3ruhDemodulator::on_candidate(Chain& chain, std::vector<DemodulatedFrame>& out) {
    const double delay = chain.filter.delay();
    for (std::size_t i = 0; i < chain.slicers.size(); ++i) {
        if (!chain.closed[i]) continue;
        const std::span<const ChannelBit> candidate = chain.slicers[i].candidate();
        // The first slicer in order that decodes wins; the other candidates closed at this symbol
        // are dropped.
        if (fixer_.decode(candidate, chain.slicers[i].level(), scratch_)) {
            deliver(scratch_, candidate, 0, chain, i, out);
            return;
        }
    }
    if (!options_.fix || !chain.closed[0]) return;
    const std::span<const ChannelBit> candidate = chain.slicers[0].candidate();
    // No fix where a frame of any bytes was already delivered within the window, so the fix spends
    // no tries, and risks no false frame, on a frame already found.
    if (delivered_near(candidate.back().position - delay)) return;
    if (const int fixed = fixer_.fix(candidate, scratch_)) {
        deliver(scratch_, candidate, fixed, chain, 0, out);
    }
}

bool G3ruhDemodulator::delivered_near(double position) const {
    const double window = DUPLICATE_BITS * sample_rate_ / G3RUH_BAUD_RATE;
    return std::any_of(recent_.begin(), recent_.end(),
                       [&](const Recent& r) { return std::abs(r.position - position) < window; });
}

bool G3ruhDemodulator::deliver(const Bytes& frame_with_fcs, std::span<const ChannelBit> candidate,
                               int fixed, const Chain& chain, std::size_t slicer,
                               std::vector<DemodulatedFrame>& out) {
    const ByteView frame = ByteView(frame_with_fcs).first(frame_with_fcs.size() - 2);
    // The position of the last bit less the filter's delay places the frame's end in the input.
    const double position = candidate.back().position - chain.filter.delay();
    const double window = DUPLICATE_BITS * sample_rate_ / G3RUH_BAUD_RATE;
    // A frame counts as a duplicate only with the same bytes and a nearby position.
    for (const Recent& r : recent_) {
        if (std::abs(r.position - position) < window &&
            std::equal(frame.begin(), frame.end(), r.frame.begin(), r.frame.end())) {
            return false;
        }
    }
    // The oldest slot is overwritten.
    Recent& slot = recent_[recent_next_];
    recent_next_ = (recent_next_ + 1) % recent_.size();
    slot.frame.assign(frame.begin(), frame.end());
    slot.position = position;

    DemodulatedFrame f;
    f.frame.assign(frame.begin(), frame.end());
    // Clamped at 0, since subtracting the delay can put an early frame before the first sample.
    f.end_sample = std::max<std::int64_t>(0, std::llround(position));
    const std::span<const ChannelBit> body = candidate.subspan(CHANNEL_HISTORY);
    f.quality.ebn0_db = soft_ebn0_db(body);
    // The level as it was at the frame's last bit, within this block.
    const auto at = std::clamp<std::int64_t>(std::llround(candidate.back().position) - position_, 0,
                                             std::int64_t(block_size_) - 1);
    f.quality.level_dbfs = 10 * std::log10(power_[std::size_t(at)]);
    double sum = 0;
    for (const ChannelBit& b : body) sum += b.audio;
    f.quality.dc_offset = sum / static_cast<double>(body.size());
    f.quality.fixed_bits = fixed;
    f.quality.decoder = chain.names[slicer];
    out.push_back(std::move(f));
    return true;
}

}  // namespace talvori
