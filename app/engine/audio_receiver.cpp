/*
 * Runs a live audio feed as a receiver. Each attempt opens the source, reports it as connected,
 * and demodulates it, turning every frame into a FrameEvent stamped with the feed's clock. An
 * attempt ends when the audio ends, when it fails, or when the stop signal is set. Only a failure
 * with auto-reconnect on leads to a pause and another attempt.
 */
#include "audio_receiver.hpp"

#include <fmt/format.h>

#include "audio_frames.hpp"
#include "pick.hpp"

namespace talvori {
namespace {

std::string text(std::string_view lang, std::string_view en, std::string_view pt,
                 std::string_view label) {
    // The chosen text is used as a runtime format string with one {} for the label.
    return fmt::format(fmt::runtime(pick(lang, en, pt)), label);
}

enum class Ending { ended, failed, stopped };

Ending run_attempt(const AudioFeedSettings& s, const ReceiverCallback& put,
                   const StopSignal& stop) {
    try {
        const std::unique_ptr<AudioSource> source = s.open();
        put(ConnectedEvent{.host = s.label, .port = 0, .proto = std::string(AUDIO_PROTO)});
        put(StatusEvent{text(s.lang, "[+] Listening to {}! Awaiting satellite...",
                             "[+] Ouvindo {}! Aguardando satélite...", s.label)});
        DecodedFrame rec;
        demodulate_source(
            *source,
            [&](const DemodulatedFrame& found) {
                // Each frame is stamped with the clock's milliseconds at the moment it is found,
                // with live origin.
                const RxTime now{std::chrono::milliseconds(s.clock())};
                audio_reception_into(rec, found, s.label, {now, TimeOrigin::live}, s.lang);
                put(FrameEvent{rec});
                // Returning false after a stop ends the read after this frame; the second callback
                // also ends it between blocks.
                return !stop.is_set();
            },
            [&](std::int64_t) { return !stop.is_set(); }, s.monitor);
        // A stop ends quietly, with no end-of-audio line.
        if (stop.is_set()) return Ending::stopped;
        put(StatusEvent{
            text(s.lang, "[*] End of the audio of {}.", "[*] Fim do áudio de {}.", s.label)});
        return Ending::ended;
    } catch (const std::exception& e) {  // AudioError, or a rate the modem cannot take
        // An exception after a stop counts as a stop rather than a failure, so no error line is
        // shown and nothing reconnects.
        if (stop.is_set()) return Ending::stopped;
        put(StatusEvent{fmt::format(
            "{}{}", pick(s.lang, "[-] Audio error: ", "[-] Erro de áudio: "), e.what())});
        return Ending::failed;
    }
}

}  // namespace

void run_audio_receiver(const AudioFeedSettings& settings, const ReceiverCallback& put,
                        const StopSignal& stop) {
    // The reconnect line is formatted once, with the pause truncated to whole seconds, e.g. 2500
    // ms prints 2.
    const std::string reconnecting = fmt::format(
        fmt::runtime(pick(settings.lang, "[*] Opening {} again in {} seconds...",
                          "[*] Abrindo {} de novo em {} segundos...")),
        settings.label,
        std::chrono::duration_cast<std::chrono::seconds>(settings.reconnect_pause).count());
    while (!stop.is_set()) {
        put(StatusEvent{
            text(settings.lang, "[*] Opening {} ...", "[*] Abrindo {} ...", settings.label)});
        const Ending ending = run_attempt(settings, put, stop);
        // Every attempt, however it ended, is followed by a DisconnectedEvent.
        put(DisconnectedEvent{.failed = ending == Ending::failed});
        // An audio that ended or was stopped is not opened again.
        if (ending != Ending::failed || !settings.auto_reconnect) return;
        put(StatusEvent{reconnecting});
        stop.wait_for(settings.reconnect_pause);
    }
}

}  // namespace talvori
