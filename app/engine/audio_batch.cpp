/*
 * Decodes one audio source into a recording batch while streaming a report of it as text. A header
 * gives the file, its rate, its start and whether frames propagate. Each frame the modem finds is
 * stamped from the start and its sample position, decoded into one reused record, reported, and
 * passed to on_frame. Meanwhile the batch tallies the count, the first and last stamps, and the
 * first frame's hex.
 */
#include "audio_batch.hpp"

#include <fmt/format.h>

#include "audio_frames.hpp"
#include "audio_time.hpp"
#include "hex.hpp"
#include "pick.hpp"
#include "time_text.hpp"

namespace talvori {

// A given start wins over one read from the name, even when the name holds a time.
std::optional<RxTime> audio_start(std::string_view base_name, std::optional<RxTime> given) {
    return given ? given : start_time_from_name(base_name);
}

std::optional<RecordingBatch> stream_audio(
    AudioSource& source, const AudioBatchRequest& request,
    const std::function<void(std::string_view)>& on_text, const FrameHandler& on_frame,
    const std::function<bool(std::int64_t read_so_far)>& on_read) {
    const std::string_view lang = request.lang;
    std::string t = fmt::format("📂 [{}]: {} ({} Hz)\n",
                                pick(lang, "LOADED AUDIO FILE", "ARQUIVO DE ÁUDIO CARREGADO"),
                                request.base_name, source.sample_rate());
    t += fmt::format("⏱️ {} {}\n", pick(lang, "Recording start:", "Início da gravação:"),
                     request.start ? format_time_iso_utc(*request.start)
                                   : std::string(pick(lang, "Not present (Using local time)",
                                                      "Não presente (Usando horário local)")));
    t += fmt::format(
        "🔄 {} {}\n",
        pick(lang,
             "Propagate to Dashboard/Plots/Sensors:", "Propagar para Dashboard/Gráficos/Sensores:"),
        request.propagate ? pick(lang, "YES", "SIM")
                          : pick(lang, "NO (Inspection only)", "NÃO (Apenas inspeção aqui)"));
    t += std::string(70, '=');
    on_text(t);

    const std::string label = "AUDIO:" + request.base_name;
    RecordingBatch b;
    DecodedFrame rec;  // one record for every frame: its texts keep their room
    demodulate_source(
        source,
        [&](const DemodulatedFrame& found) {
            // Without a start the stamp has no time, so the frame's time is left to the decoder.
            const AudioStamp stamp =
                recorded_stamp(request.start, found.end_sample, source.sample_rate());
            audio_reception_into(rec, found, label, stamp, lang);
            ++b.frame_count;
            ++b.decoded;
            // Only the first frame fills first_ts and first_frame_hex; last_ts is overwritten by
            // every frame.
            if (b.frame_count == 1) {
                b.first_ts = stamp.time;
                b.first_frame_hex = to_hex(found.frame);
            }
            b.last_ts = stamp.time;
            // Once any frame had a time, has_timestamps stays true; without a start no frame has
            // one.
            b.has_timestamps = b.has_timestamps || stamp.time.has_value();
            on_text(fmt::format("\n\n--- [ FRAME #{} ] ---\n", b.frame_count));
            on_text(rec.formatted_log);
            // Without on_frame the batch runs on; the total is passed as 0 because it is unknown
            // until the end.
            return !on_frame || on_frame(rec, b.frame_count, 0);
        },
        on_read, request.monitor);
    // When nothing was found there is no closing line and no batch, although the header was
    // already sent.
    if (b.frame_count == 0) return std::nullopt;
    on_text(
        fmt::format("\n\n🎯 {} {}",
                    pick(lang, "Frames decoded from the audio:", "Frames decodificados do áudio:"),
                    b.frame_count));
    return b;
}

}  // namespace talvori
