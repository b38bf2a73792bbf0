#pragma once
// 9600 bps G3RUH demodulator: audio samples in, AX.25 frames out.
//
// Each decoder chain filters the audio (a low-pass variant), recovers the symbol clock and the
// levels (symbol_clock.hpp) and slices the symbols at several levels, one HDLC receiver per
// level (hdlc_receiver.hpp). A candidate frame that no slicer of its chain decodes goes to the
// bit-fix (frame_fixer.hpp). A frame found by several decoders is delivered once, by the first.
// Fed in blocks of any size, it keeps no more than one longest frame per decoder: its memory
// does not grow with the audio's length. The same samples give the same frames.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "bytes.hpp"
#include "frame_fixer.hpp"
#include "frame_quality.hpp"

namespace talvori {

inline constexpr double G3RUH_BAUD_RATE = 9600;
inline constexpr double MIN_MODEM_RATE = 22050;
inline constexpr double MAX_MODEM_RATE = 192000;

struct DemodulatedFrame {
    Bytes frame;                  // AX.25 from the first address to the last byte of information
    std::int64_t end_sample = 0;  // input sample of the frame's last bit (its FCS's last)
    FrameQuality quality;
};

struct FilterVariant {
    double cutoff_baud;        // low-pass cut-off, times the baud rate
    double span_bits;          // filter length in bit periods
    double deemphasis_us = 0;  // a receiver's de-emphasis to undo (its time constant), 0: none
};

// The defaults are the decoders that win frames (see docs/modem.md for how they were chosen).
struct DemodulatorOptions {
    std::vector<FilterVariant> filters = {{0.7, 5.0}, {0.6, 5.0}, {1.0, 3.0}, {0.75, 5.0, 75.0}};
    std::vector<float> slicer_levels = {0.0f};  // the first is 0: the fix works from its bits
    bool fix = true;
    FixLimits fix_limits;
};

// One filter, one slicer, with the fix: the cheapest mode.
DemodulatorOptions single_decoder_options();

class G3ruhDemodulator {
  public:
    // Throws std::invalid_argument for a sample rate outside MIN_MODEM_RATE..MAX_MODEM_RATE.
    explicit G3ruhDemodulator(double sample_rate, DemodulatorOptions options = {});
    ~G3ruhDemodulator();
    G3ruhDemodulator(const G3ruhDemodulator&) = delete;
    G3ruhDemodulator& operator=(const G3ruhDemodulator&) = delete;

    // Takes the next samples (full scale +-1) and appends the frames they completed to out.
    void process(std::span<const float> samples, std::vector<DemodulatedFrame>& out);

    double sample_rate() const { return sample_rate_; }

  private:
    struct Chain;
    void process_block(std::span<const float> block, std::vector<DemodulatedFrame>& out);
    void on_candidate(Chain& chain, std::vector<DemodulatedFrame>& out);
    bool deliver(const Bytes& frame_with_fcs, std::span<const ChannelBit> candidate, int fixed,
                 const Chain& chain, std::size_t slicer, std::vector<DemodulatedFrame>& out);
    bool delivered_near(double position) const;

    double sample_rate_;
    DemodulatorOptions options_;
    std::vector<std::unique_ptr<Chain>> chains_;
    FrameFixer fixer_;
    Bytes scratch_;
    std::vector<float> filtered_;
    std::vector<ChannelBit> symbols_;  // of one chain in one block
    std::int64_t position_ = 0;
    double mean_ = 0;           // the audio's running mean
    double mean_square_ = 0;    // and mean square
    std::vector<float> power_;  // their variance at each sample of the block: the level
    std::size_t block_size_ = 0;
    double meter_gain_;
    struct Recent {
        Bytes frame;
        double position;
    };
    std::vector<Recent> recent_;  // the last frames delivered, for finding duplicates
    std::size_t recent_next_ = 0;
};

}  // namespace talvori
