#pragma once
// Signal quality of one frame that the built-in modem demodulated, measured from the audio. It
// belongs to the reception, beside its time and source label; a frame from a link has none.
#include <string>

namespace talvori {

struct FrameQuality {
    double ebn0_db = 0;     // Eb/N0 estimated from the spread of the frame's soft symbols
    double level_dbfs = 0;  // audio level (RMS without DC) around the frame, dB full scale
    double dc_offset = 0;   // mean of its symbols (scrambled: as many 1s as 0s), full scale 1
    int fixed_bits = 0;     // bits the fix flipped, 0 when the frame came as received
    std::string decoder;    // which decoder found it: filter and slicer level

    bool operator==(const FrameQuality&) const = default;
};

}  // namespace talvori
