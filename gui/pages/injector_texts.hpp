#pragma once
// What the injector page writes and asks, built without the toolkit: captions, dialog titles and
// texts, the batch summaries. Texts come in English for "en" and Portuguese for every other code.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "bytes.hpp"

namespace talvori {

// The texts that stand alone.
struct InjectorTexts {
    std::string_view cancel;
    std::string_view warning_title;
    std::string_view paste_a_frame;
    std::string_view no_hex_found;
    std::string_view frame_label_prefix;  // before the line number: "Injector:#12"
    std::string_view open_title;
    std::string_view recording_filter;  // the file types follow
    std::string_view all_files_filter;
    std::string_view not_found_title;
    std::string_view decoding_progress;  // %v and %m: the progress bar's value and maximum
    std::string_view reading_progress;   // %p: the progress bar's percentage
    std::string_view read_error_title;
    std::string_view no_frame_title;
    std::string_view batch_title;
};
InjectorTexts injector_texts(std::string_view lang);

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
