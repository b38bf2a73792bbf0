#pragma once
// What an operator watches of the audio while it is demodulated: the level (with clipping), a
// waterfall of the audio band, the eye diagram of the last frame, counters and each frame's
// Eb/N0 over the pass. Fed the same samples as the demodulator and the frames it found in them;
// the window reads a snapshot from another thread.
#include <complex>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <vector>

#include "fft.hpp"
#include "fir_filter.hpp"
#include "g3ruh_demodulator.hpp"
#include "symbol_clock.hpp"

namespace talvori {

// Columns of the spectrum, from 0 Hz to half the sample rate; rows kept in the waterfall.
inline constexpr std::size_t SPECTRUM_BINS = 256;
inline constexpr std::size_t WATERFALL_ROWS = 150;
inline constexpr double WATERFALL_ROW_SECONDS = 0.1;
// Points of one trace of the eye diagram: two symbol periods, the symbol in the middle.
inline constexpr std::size_t EYE_POINTS = 41;
inline constexpr std::size_t EYE_MAX_TRACES = 600;
// Eb/N0 points kept: a pass's beacons many times over.
inline constexpr std::size_t EBN0_MAX_POINTS = 2000;
// Nothing below this level is shown (dBFS).
inline constexpr float SIGNAL_FLOOR_DBFS = -120;

struct EbN0Point {
    double seconds = 0;  // where in the audio the frame ended, from the first sample fed
    double ebn0_db = 0;
    bool fixed = false;  // a bit of it was fixed
};

struct SignalSnapshot {
    bool active = false;  // audio was fed since the monitor was made or reset
    double sample_rate = 0;
    double seconds = 0;                    // audio fed so far
    float level_dbfs = SIGNAL_FLOOR_DBFS;  // RMS of the last tenth of a second
    float peak_dbfs = SIGNAL_FLOOR_DBFS;
    bool clipping = false;  // a sample reached full scale within the last second
    // Rows of SPECTRUM_BINS powers (dBFS), the oldest first, the latest row last.
    std::vector<float> waterfall;
    double row_seconds = 0;  // the audio one row spans
    std::size_t waterfall_rows() const { return waterfall.size() / SPECTRUM_BINS; }
    // The last frame's filtered signal, traces of EYE_POINTS values scaled so that the symbols'
    // levels are near -1 and +1.
    std::vector<float> eye;
    std::size_t eye_traces() const { return eye.size() / EYE_POINTS; }
    std::uint64_t frames = 0;
    std::uint64_t fixed_frames = 0;
    std::vector<EbN0Point> ebn0;
    std::uint64_t version = 0;  // grows with every change, so a reader can skip a repaint
};

class SignalMonitor {
  public:
    SignalMonitor();
    ~SignalMonitor();
    SignalMonitor(const SignalMonitor&) = delete;
    SignalMonitor& operator=(const SignalMonitor&) = delete;

    // The producer's side (a live source's worker, or an audio file's load; one at a time is
    // what makes a picture, two at once only mix theirs): the next samples (full scale +-1) at rate
    // (another rate than before starts afresh), then the frames the demodulator found in them.
    void feed(std::span<const float> samples, double rate);
    void on_frame(const DemodulatedFrame& frame);
    // Back to "no audio source"; from the producer's thread, or while none feeds.
    void reset();

    // Any thread.
    SignalSnapshot snapshot() const;

  private:
    struct State;
    void start(double rate);
    void process_block(std::span<const float> block);
    void end_meter_window();
    void end_row();
    void trace_eye(const DemodulatedFrame& frame);

    std::mutex producer_;           // one producer at a time in state_
    std::unique_ptr<State> state_;  // the producer's
    mutable std::mutex mutex_;
    SignalSnapshot published_;
};

}  // namespace talvori
