/*
 * Builds the page's multi-part messages by taking catalogue texts for the given language with t
 * and joining them with numbers, names and times through fmt::format.
 */
#include "injector_texts.hpp"

#include <fmt/format.h>

#include "catalogue.hpp"
#include "time_text.hpp"

namespace talvori {

std::string invalid_hex_line(std::string_view lang, std::size_t line, std::string_view error) {
    // The format adds only the closing parenthesis after error; any other punctuation comes from
    // the catalogue texts.
    return fmt::format("{}{}{}{})", t(lang, "inject_line"), line, t(lang, "inject_invalid_hex"),
                       error);
}

std::string typed_batch_summary(std::string_view lang, int decoded, bool propagate) {
    // Ends with two line feeds so the caller can append the reports directly; for example, 3
    // decoded without propagate gives the count 3 and the no text.
    return fmt::format("⚡ [{}]: {} {} {}: {}\n\n", t(lang, "inject_batch_heading"), decoded,
                       t(lang, "inject_frame_s_processed"),
                       t(lang, "inject_propagate_to_dashboard"),
                       propagate ? t(lang, "inject_yes") : t(lang, "inject_no"));
}

std::string file_not_found(std::string_view lang, std::string_view path) {
    return fmt::format("{}\n{}", t(lang, "inject_not_found_line"), path);
}

std::string no_frame_in(std::string_view lang, std::string_view name) {
    return fmt::format("{}\n{}", t(lang, "inject_no_frame_with_talvori"), name);
}

std::string load_cancelled(std::string_view lang, std::string_view name, std::size_t decoded) {
    return fmt::format("⛔ [{}]: {} ({} {})", t(lang, "inject_load_cancelled"), name, decoded,
                       t(lang, "inject_frame_s_decoded"));
}

std::string more_frames_decoded(std::string_view lang, std::size_t more) {
    return fmt::format("\n\n➕ {} {}", more, t(lang, "inject_more_frame_s_decoded"));
}

std::string loaded_file_input(std::string_view lang, std::string_view name, std::size_t frames,
                              std::string_view first_frame_hex) {
    // The word "frames" is fixed here, not taken from the catalogue.
    return fmt::format("{} {} ({} frames)\n{}", t(lang, "inject_loaded_file"), name, frames,
                       first_frame_hex);
}

std::string loaded_batch_message(std::string_view lang, const LoadedBatch& batch) {
    std::string info =
        fmt::format("{}{}\n\n", batch.frames, t(lang, "inject_talvori_1_frames_successfully"));
    // Times are shown only when the recording had stamps; an empty first_ts or last_ts shows the
    // no-stamp text instead.
    if (batch.has_timestamps) {
        // Stamps stay in force until the next one, so only frames before the first stamp lack
        // one: the last frame always has it, the first may not.
        const auto stamp = [&](const std::optional<RxTime>& ts) {
            return ts ? format_time_utc(*ts) : std::string(t(lang, "inject_no_time_stamp_before"));
        };
        info += fmt::format("{}\n{}{}\n{}{}\n\n", t(lang, "inject_captured_pass_period"),
                            t(lang, "inject_from"), stamp(batch.first_ts), t(lang, "inject_to"),
                            stamp(batch.last_ts));
    }
    // The closing text is one of two, chosen by whether the frames were propagated.
    info += batch.propagated ? t(lang, "inject_frames_have_been_propagated")
                             : t(lang, "inject_data_has_been_displayed");
    return info;
}

}  // namespace talvori
