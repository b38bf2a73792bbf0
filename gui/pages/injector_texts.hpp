#pragma once
// What the injector page writes that is more than one catalogue text, built without the toolkit:
// the lines and batch summaries that hold numbers, names and times.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "bytes.hpp"

namespace talvori {

// "[-] Line #3: Invalid hex (...)".
std::string invalid_hex_line(std::string_view lang, std::size_t line, std::string_view error);
// The line over the typed frames' reports.
std::string typed_batch_summary(std::string_view lang, int decoded, bool propagate);
// "File not found:" over the path.
std::string file_not_found(std::string_view lang, std::string_view path);
// The file had no beacon: the text over its name.
std::string no_frame_in(std::string_view lang, std::string_view name);
// The first line of the result box after a cancelled load.
std::string load_cancelled(std::string_view lang, std::string_view name, std::size_t decoded);
// Below the reports shown when more frames were decoded than shown.
std::string more_frames_decoded(std::string_view lang, std::size_t more);
// What the input box holds after a load: the file over its first frame in hex.
std::string loaded_file_input(std::string_view lang, std::string_view name, std::size_t frames,
                              std::string_view first_frame_hex);

// What the message after a load says.
struct LoadedBatch {
    std::size_t frames;
    bool has_timestamps;
    std::optional<RxTime> first_ts;
    std::optional<RxTime> last_ts;
    bool propagated;
};
std::string loaded_batch_message(std::string_view lang, const LoadedBatch& batch);

}  // namespace talvori
