/*
 * Decodes a recording's beacon frames into a batch summary and a text report by walking the
 * content twice. stream_recording first counts the frames and notes their time stamps with one
 * RecordingFrames, then writes the header, then walks again with a fresh RecordingFrames. On that
 * second walk it decodes each frame into one reused record and hands the text pieces and the
 * record to the callbacks. decode_recording wraps it, joining the pieces into the batch's text and
 * passing each record to an optional handler that never ends the batch early.
 */
#include "recording_batch.hpp"

#include <fmt/format.h>

#include <charconv>
#include <iterator>

#include "hex.hpp"
#include "pick.hpp"
#include "recording.hpp"

namespace talvori {
namespace {

// Appends the decimal digits of value to text. Twenty chars hold the largest 64-bit value
// (18446744073709551615), so to_chars has room. For example, "KSS:a:#" with 12 becomes
// "KSS:a:#12".
void append_decimal(std::string& text, std::size_t value) {
    char digits[20];
    const auto end = std::to_chars(std::begin(digits), std::end(digits), value).ptr;
    text.append(digits, end);
}

}  // namespace

std::optional<RecordingBatch> decode_recording(
    std::string_view base_name, ByteView content, std::string_view lang, bool propagate,
    const std::function<void(const DecodedFrame&)>& on_frame) {
    std::string text;
    // The pieces gather here and are moved into the batch only when frames were found; with no
    // frame they are dropped along with the absent result.
    auto batch = stream_recording(
        base_name, content, lang, propagate, [&text](std::string_view piece) { text += piece; },
        [&on_frame](const DecodedFrame& record, std::size_t, std::size_t) {
            if (on_frame) on_frame(record);
            // Always true, so every frame of the recording is decoded.
            return true;
        });
    if (batch) batch->text = std::move(text);
    return batch;
}

std::optional<RecordingBatch> stream_recording(std::string_view base_name, ByteView content,
                                               std::string_view lang, bool propagate,
                                               const std::function<void(std::string_view)>& on_text,
                                               const FrameHandler& on_frame,
                                               const WalkHook& on_walk) {
    // A first pass counts the frames and finds the time stamps the header names.
    RecordingFrames scan(content, on_walk);
    const auto first = scan.next();
    // No frame in the content: no batch, and on_text is never called.
    if (!first) return std::nullopt;

    RecordingBatch b;
    b.frame_count = 1;
    b.has_timestamps = first->rx_time.has_value();
    // last_ts is overwritten by every later frame, even with an empty stamp, so it holds a stamp
    // only when the last frame carries one; has_timestamps stays true once any frame had one.
    b.first_ts = b.last_ts = first->rx_time;
    b.first_frame_hex = to_hex(first->frame);
    while (const auto f = scan.next()) {
        ++b.frame_count;
        b.has_timestamps = b.has_timestamps || f->rx_time.has_value();
        b.last_ts = f->rx_time;
    }
    // on_walk ended the count: the result is absent even though frames were found.
    if (scan.stopped()) return std::nullopt;

    std::string t;
    t += fmt::format("📂 [{}]: {} ({} bytes)\n",
                     pick(lang, "LOADED .KSS FILE", "ARQUIVO .KSS CARREGADO"), base_name,
                     content.size());
    t += fmt::format(
        "🎯 {} {}\n",
        pick(lang, "Total Talvori-1 frames detected:", "Total de frames Talvori-1 detectados:"),
        b.frame_count);
    t += fmt::format(
        "⏱️ {} {}\n",
        pick(lang,
             "SoundModem Timestamps (KISS CMD 0x09):", "Timestamps SoundModem (KISS CMD 0x09):"),
        b.has_timestamps
            ? pick(lang, "DETECTED (Real satellite pass timestamps)",
                   "DETECTADOS (Horários reais da passagem do satélite)")
            : pick(lang, "Not present (Using local time)", "Não presentes (Usando horário local)"));
    t += fmt::format("🔄 {} {}\n",
                     pick(lang, "Propagate to Dashboard/Plots/Sensors:",
                          "Propagar para Dashboard/Gráficos/Sensores:"),
                     propagate ? pick(lang, "YES", "SIM")
                               : pick(lang, "NO (Inspection only)", "NÃO (Apenas inspeção aqui)"));
    // The separator ends without a line feed; each frame header supplies two.
    t += std::string(70, '=');
    on_text(t);

    RecordingFrames frames(content, on_walk);
    // Made in place a frame at a time, without a format call or an allocation.
    std::string label = "KSS:";
    label.append(base_name).append(":#");
    // The length of "KSS:<base_name>:#"; each frame cuts the label back to it and appends its
    // number, e.g. base "pass" and frame 3 give "KSS:pass:#3".
    const std::size_t label_stem = label.size();
    std::string header;
    // One record for every frame: its texts keep their room from frame to frame.
    DecodedFrame rec;
    for (std::size_t number = 1; const auto f = frames.next(); ++number) {
        label.resize(label_stem);
        append_decimal(label, number);
        parse_talvori_frame_into(rec, f->frame, label, f->rx_time, lang);
        // Before the recording's first time stamp the clock stands in for it.
        rec.time_origin = f->rx_time ? TimeOrigin::recorded : TimeOrigin::manual;
        // Each frame header begins with a line feed, so an empty line stands before it.
        header.assign("\n\n--- [ FRAME #");
        append_decimal(header, number);
        header += pick(lang, " OF ", " DE ");
        append_decimal(header, b.frame_count);
        header += " ] ---\n";
        on_text(header);
        on_text(rec.formatted_log);
        // Counts the frames handed out; a handler that returns false at frame 5 leaves decoded at
        // 5, with that frame's text already sent.
        ++b.decoded;
        if (on_frame && !on_frame(rec, number, b.frame_count)) break;
    }
    return b;
}

}  // namespace talvori
